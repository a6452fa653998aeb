#include "document/project_templates.h"

#include "scene/primitives.h"

#include <iterator>
#include <string>
#include <utility>

namespace orva {

namespace {

// A box of the given size (metres) centred on its origin: the cube's vertices scaled, so that
// the objects keep unit scale and their children are not stretched.
Mesh box(glm::vec3 size) {
    Mesh mesh = primitives::makeCube(1.0f);
    for (Vertex& v : mesh.vertices)
        v.position *= size;
    ++mesh.revision;
    return mesh;
}

int addMaterial(Scene& scene, const char* name, glm::vec4 color, float metallic = 0.0f, float roughness = 0.8f) {
    Material m;
    m.name = name;
    m.baseColor = color;
    m.metallic = metallic;
    m.roughness = roughness;
    scene.materials.push_back(std::move(m));
    return int(scene.materials.size()) - 1;
}

SceneObject* addMesh(Scene& scene, const char* name, Mesh mesh, glm::vec3 position, int material,
                     GameRoleType role = GameRoleType::None) {
    SceneObject* object = scene.createObject(ObjectType::Mesh, name);
    object->mesh = std::make_shared<Mesh>(std::move(mesh));
    object->transform.position = position;
    object->material = material;
    object->game.type = role;
    return object;
}

const ProjectTemplate kTemplates[] = {
    {"Collect the Stars",
     "A small level that uses every game role: collect five stars, cross the lava on stepping stones and a moving "
     "platform, bounce off a jump pad and reach the flag.",
     makeCollectTheStarsScene, glm::vec3(0.0f, 0.0f, -16.0f), 42.0f},
};

} // namespace

const ProjectTemplate* projectTemplates(size_t* count) {
    *count = std::size(kTemplates);
    return kTemplates;
}

Scene makeCollectTheStarsScene() {
    Scene scene;
    const int grass = addMaterial(scene, "Grass", {0.36f, 0.62f, 0.3f, 1.0f});
    const int stone = addMaterial(scene, "Stone", {0.56f, 0.56f, 0.6f, 1.0f});
    const int star = addMaterial(scene, "Star", {1.0f, 0.84f, 0.2f, 1.0f}, 0.3f, 0.3f);
    const int lava = addMaterial(scene, "Lava", {0.95f, 0.32f, 0.06f, 1.0f}, 0.0f, 0.5f);
    const int checkpoint = addMaterial(scene, "Checkpoint", {0.25f, 0.55f, 1.0f, 1.0f});
    const int pad = addMaterial(scene, "Jump Pad", {0.72f, 0.36f, 0.95f, 1.0f});
    const int wood = addMaterial(scene, "Wood", {0.62f, 0.43f, 0.25f, 1.0f});
    const int gold = addMaterial(scene, "Gold", {1.0f, 0.78f, 0.3f, 1.0f}, 0.8f, 0.3f);
    const int sign = addMaterial(scene, "Sign", {0.9f, 0.9f, 0.9f, 0.35f});

    // The player starts on the first ground, facing the level (-Z), inside the welcome message.
    SceneObject* spawn = scene.createObject(ObjectType::SpawnPoint, "Spawn Point");
    spawn->transform.position = glm::vec3(0.0f, 0.0f, 3.0f);
    SceneObject* welcome =
        addMesh(scene, "Welcome", box({6.0f, 3.0f, 4.0f}), {0.0f, 1.5f, 2.5f}, sign, GameRoleType::Message);
    welcome->game.invisible = true;
    welcome->game.text = "Collect all five stars, then touch the golden flag. WASD or arrows to move, Space to "
                         "jump, Shift to run. Don't fall into the lava!";

    // Ground tops sit at y = 0 unless said otherwise; gaps between them fall to the lava.
    addMesh(scene, "Start Ground", box({10.0f, 1.0f, 10.0f}), {0.0f, -0.5f, 0.0f}, grass);
    addMesh(scene, "Stepping Stone", box({1.6f, 0.5f, 1.6f}), {-1.0f, -0.25f, -7.0f}, stone);
    addMesh(scene, "Stepping Stone", box({1.6f, 0.5f, 1.6f}), {1.0f, 0.25f, -9.5f}, stone); // top at 0.5
    addMesh(scene, "Island", box({8.0f, 1.0f, 8.0f}), {0.0f, -0.5f, -16.0f}, grass);
    addMesh(scene, "Ledge", box({3.0f, 0.5f, 3.0f}), {3.0f, 3.75f, -18.0f}, stone); // top at 4
    addMesh(scene, "Last Platform", box({8.0f, 1.0f, 8.0f}), {0.0f, -0.5f, -32.0f}, grass);

    // One lava sheet under everything: any fall costs a life and respawns the player.
    addMesh(scene, "Lava", box({60.0f, 0.5f, 70.0f}), {0.0f, -3.0f, -15.0f}, lava, GameRoleType::Hazard);

    // Five stars: two at the start, one over a stepping stone, one on the ledge, one at the end.
    const glm::vec3 stars[] = {
        {-3.0f, 1.0f, -1.0f}, {3.0f, 1.0f, -3.0f}, {1.0f, 1.6f, -9.5f}, {3.0f, 5.0f, -18.0f}, {-2.5f, 1.0f, -31.0f},
    };
    for (const glm::vec3& at : stars)
        addMesh(scene, "Star", primitives::makeUVSphere(0.35f, 16, 8), at, star, GameRoleType::Pickup);

    // Reaching the island saves the way back: the player respawns here, facing on (-Z).
    addMesh(scene, "Checkpoint", box({2.0f, 0.1f, 2.0f}), {0.0f, 0.05f, -13.2f}, checkpoint, GameRoleType::Checkpoint);

    // Up to the ledge: 14 m/s under the default gravity of 18 m/s² rises about 5.4 m.
    addMesh(scene, "Jump Pad", box({1.2f, 0.2f, 1.2f}), {3.0f, 0.1f, -14.5f}, pad, GameRoleType::JumpPad)->game.speed =
        14.0f;

    // Across the second gap: a platform sliding 5 m towards the last platform and back.
    GameRole& ferry =
        addMesh(scene, "Moving Platform", box({2.5f, 0.4f, 2.5f}), {0.0f, -0.2f, -21.5f}, wood, GameRoleType::Mover)
            ->game;
    ferry.offset = glm::vec3(0.0f, 0.0f, -5.0f);
    ferry.period = 6.0f;

    // The goal: a pole with a flag as its child; the role on the pole covers both.
    SceneObject* pole =
        addMesh(scene, "Goal", box({0.15f, 3.0f, 0.15f}), {0.0f, 1.5f, -34.0f}, gold, GameRoleType::Goal);
    SceneObject* flag = addMesh(scene, "Flag", box({1.0f, 0.6f, 0.05f}), {0.5f, 1.1f, 0.0f}, gold);
    scene.setParent(flag->id, pole->id, false);

    GameRules& rules = scene.gameRules;
    rules.title = "Collect the Stars";
    rules.lives = 3;
    rules.winText = "All stars collected. Well done!";
    return scene;
}

} // namespace orva
