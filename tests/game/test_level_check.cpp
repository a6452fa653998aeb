// The level check on small hand-made levels: a 20 m floor with its top at y = 0, and the one
// object each case is about.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/level_check.h"
#include "scene/primitives.h"

namespace orva::game {
namespace {

// A box of `size` whose bottom centre is at `base` (world space, metres).
SceneObject* addBox(Scene& scene, const char* name, glm::vec3 base, glm::vec3 size, GameRoleType role = GameRoleType::None) {
    SceneObject* o = scene.createObject(ObjectType::Mesh, name);
    *o->mutableMesh() = primitives::makeCube(1.0f);
    // The cube is lifted by half its height so its bottom sits at base: the floor's base y = -1
    // and height 1 give position y = -0.5, so it spans -1 to 0.
    o->transform.position = base + glm::vec3(0.0f, size.y * 0.5f, 0.0f);
    o->transform.scale = size;
    o->game.type = role;
    return o;
}

// The floor is 20 m wide, so its top covers x and z from -10 to 10 at y = 0. It has no game role,
// so on its own it adds no goal or pickup to any case.
Scene floorLevel() {
    Scene scene;
    addBox(scene, "Floor", {0, -1, 0}, {20, 1, 20});
    return scene;
}

// Each problem line ends in a newline, so a level without problems gives "", which the expected
// strings use for a correct level.
std::string lines(const std::vector<LevelProblem>& problems) {
    std::string out;
    for (const LevelProblem& p : problems)
        out += levelProblemLine(p) + "\n";
    return out;
}

TEST(LevelCheck, FindsWhatMakesALevelUnwinnableOrBroken) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> build;
        const char* expected; // every line, in rule order
    };
    const Case cases[] = {
        {"a walk-through without roles is not a game", [](Scene&) {}, ""},
        {"a goal on the floor and a pickup within a jump",
         [](Scene& s) {
             addBox(s, "Goal", {0, 0, -5}, {1, 2, 1}, GameRoleType::Goal);
             addBox(s, "Star", {3, 2.4f, 0}, {0.5f, 0.5f, 0.5f}, GameRoleType::Pickup); // 2.4 < 0.84 + 1.7
         },
         ""},
        {"pickups but no goal",
         [](Scene& s) { addBox(s, "Star", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, GameRoleType::Pickup); },
         "The level has no goal, so it cannot be won.\n"},
        {"only a hazard, with collect all and no pickups",
         [](Scene& s) { addBox(s, "Lava", {0, 0, 0}, {1, 1, 1}, GameRoleType::Hazard); },
         "The level has no goal and no pickups to collect, so it cannot be won.\n"},
        {"a goal without a mesh",
         [](Scene& s) { s.createObject(ObjectType::Mesh, "Flag")->game.type = GameRoleType::Goal; },
         "\"Flag\": This goal has no mesh, so the player cannot touch it.\n"},
        {"a hidden goal is not exported: the level has none",
         [](Scene& s) {
             // Only visibility changes here; the goal keeps its mesh, which leaves the hidden flag
             // alone to make the goal count as absent.
             addBox(s, "Goal", {0, 0, -5}, {1, 2, 1}, GameRoleType::Goal)->visible = false;
             addBox(s, "Star", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, GameRoleType::Pickup);
         },
         "The level has no goal, so it cannot be won.\n"},
        {"a goal and a pickup out of reach; a surface above them does not help",
         [](Scene& s) {
             // The goal's bottom is 2.6 m above the floor top, and its top is at 3.6 m. The roof
             // at 10 m is higher than both objects, so it gives neither of them a surface to jump
             // from.
             addBox(s, "Goal", {0, 2.6f, -5}, {1, 1, 1}, GameRoleType::Goal);
             addBox(s, "Star", {3, 7, 0}, {0.5f, 0.5f, 0.5f}, GameRoleType::Pickup); // 3.4 m above the goal's top
             addBox(s, "Roof", {3, 10, 0}, {4, 0.2f, 4});
         },
         "\"Goal\": This goal is higher above every surface than the player can jump.\n"
         "\"Star\": This pickup is higher above every surface than the player can jump.\n"},
        {"a ledge within a jump brings the goal within reach",
         [](Scene& s) {
             // The goal floats 4 m above the floor, but the ledge's top at 2 m is only 2 m below
             // it. That makes the goal reachable by climbing the ledge first.
             addBox(s, "Goal", {0, 4, -5}, {1, 1, 1}, GameRoleType::Goal);
             addBox(s, "Ledge", {2, 0, -5}, {2, 2, 2});
         },
         ""},
        {"a jump pad may lift the player anywhere",
         [](Scene& s) {
             // The goal is 8 m up with no surface close enough beneath it; only the jump pad's
             // role keeps the level from being reported.
             addBox(s, "Goal", {0, 8, -5}, {1, 1, 1}, GameRoleType::Goal);
             addBox(s, "Pad", {0, 0, 0}, {1, 0.2f, 1}, GameRoleType::JumpPad);
         },
         ""},
        {"a spawn point beside the floor",
         [](Scene& s) {
             addBox(s, "Goal", {0, 0, -5}, {1, 2, 1}, GameRoleType::Goal);
             // x = 15 lies past the floor's edge at x = 10, so nothing is below the spawn point.
             s.createObject(ObjectType::SpawnPoint, "Start")->transform.position = {15, 0, 0};
         },
         "\"Start\": This spawn point is not above any surface: the player would fall.\n"},
        {"a spawn point on the floor, a little below its top",
         [](Scene& s) {
             addBox(s, "Goal", {0, 0, -5}, {1, 2, 1}, GameRoleType::Goal);
             // The spawn point is 0.2 m below the floor's top, yet the expected output is empty,
             // so a start slightly inside a surface still counts as standing on it.
             s.createObject(ObjectType::SpawnPoint, "Start")->transform.position = {2, -0.2f, 2};
         },
         ""},
        {"a missing texture, named once however many objects use it",
         [](Scene& s) {
             addBox(s, "Goal", {0, 0, -5}, {1, 2, 1}, GameRoleType::Goal);
             // The texture has no loaded image, only a path. Both walls use material 0 through its
             // baseColorTexture 0, yet the expected output names the texture just once.
             s.textures.push_back(Texture{"Bricks", nullptr, "../Assets/Textures/bricks.png"});
             s.materials.push_back(Material{});
             s.materials.back().baseColorTexture = 0;
             addBox(s, "Wall", {5, 0, 0}, {1, 3, 6})->material = 0;
             addBox(s, "Wall 2", {-5, 0, 0}, {1, 3, 6})->material = 0;
         },
         "Texture \"Bricks\" is missing (../Assets/Textures/bricks.png): its materials show their color only; "
         "relink it in Properties.\n"},
    };
    for (const Case& c : cases) {
        // Each case builds on a fresh floor level, so objects added by one case never reach the
        // next.
        Scene scene = floorLevel();
        c.build(scene);
        EXPECT_EQ(lines(checkLevel(scene)), c.expected) << c.name;
    }
}

// Several levels: each line names its level; one level alone is not named.
TEST(LevelCheck, GameLinesNameTheirLevelWhenThereAreSeveral) {
    Scene broken = floorLevel();
    addBox(broken, "Star", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, GameRoleType::Pickup);
    // The fine level is the bare floor, which reports nothing, like the walk-through case. With
    // two levels, only the broken one's line appears, prefixed with its name.
    const Scene fine = floorLevel();
    EXPECT_EQ(checkGameLevels({{"Cave", &broken}}), std::vector<std::string>{"The level has no goal, so it cannot be won."});
    EXPECT_EQ(checkGameLevels({{"Hill", &fine}, {"Cave", &broken}}),
              std::vector<std::string>{"Cave: The level has no goal, so it cannot be won."});
}

} // namespace
} // namespace orva::game
