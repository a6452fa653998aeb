// The web build hands the game's roles and rules to the player: the rules in game.json, the roles
// on the nodes of scene.glb.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "document/document.h"
#include "game/web_build.h"
#include "io/file_utils.h"
#include "scene/primitives.h"
#include "support/temp_dir.h"

namespace orva::game {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string readText(const fs::path& path) {
    std::string text;
    EXPECT_TRUE(io::readFile(path.string(), text)) << path;
    return text;
}

// The names of the nodes in a GLB file and their extras (null where there are none).
json nodeExtras(const fs::path& glb) {
    const std::string bytes = readText(glb);
    json out = json::object();
    if (bytes.size() < 20)
        return out;
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = length << 8 | uint8_t(bytes[size_t(12 + i)]);
    const json gltf = json::parse(bytes.substr(20, length));
    for (const json& node : gltf.at("nodes"))
        out[node.at("name").get<std::string>()] = node.value("extras", json());
    return out;
}

class WebBuildGame : public test::TempDirTest {};

// A unit cube in `scene` with the role `role`.
SceneObject* addRoleCube(Scene& scene, const char* name, GameRoleType role) {
    SceneObject* o = scene.createObject(ObjectType::Mesh, name);
    *o->mutableMesh() = primitives::makeCube(1);
    o->game.type = role;
    return o;
}

TEST_F(WebBuildGame, GameJsonCarriesTheRulesAndTheirTitle) {
    Document document;
    GameRules& rules = document.state.scene.gameRules;
    std::string error;

    // Default rules: today's player values, the default rules, the build's own title.
    ASSERT_TRUE(buildWebGame(document.state.scene, dir.string(), WebBuildOptions{"Level 1"}, nullptr, &error)) << error;
    json game = json::parse(readText(dir / "game.json"));
    EXPECT_EQ(game["title"], "Level 1");
    EXPECT_EQ(game["player"], json({{"eyeHeight", 1.6},
                                    {"gravity", 18.0},
                                    {"height", 1.7},
                                    {"jumpSpeed", 5.5},
                                    {"radius", 0.3},
                                    {"runSpeed", 8.0},
                                    {"stepHeight", 0.35},
                                    {"walkSpeed", 4.5}}));
    EXPECT_EQ(game["rules"],
              json({{"collectAll", true}, {"lives", 0}, {"timeLimit", 0.0}, {"winText", "Level complete!"}}));

    // Changed rules: the values as typed (1.2, not 1.2000000476837158), the rules' own title in
    // game.json and, escaped, in the page.
    rules.title = "Stars & <Moons>";
    rules.walkSpeed = 3.3f;
    rules.runSpeed = 6.1f;
    rules.jumpSpeed = 7.0f;
    rules.gravity = 9.81f;
    rules.eyeHeight = 1.2f;
    rules.lives = 3;
    rules.timeLimit = 92.5f;
    rules.collectAll = false;
    rules.winText = "You made it!";
    ASSERT_TRUE(buildWebGame(document.state.scene, dir.string(), WebBuildOptions{"Level 1"}, nullptr, &error)) << error;
    game = json::parse(readText(dir / "game.json"));
    EXPECT_EQ(game["title"], "Stars & <Moons>");
    EXPECT_NE(readText(dir / "index.html").find("<title>Stars &amp; &lt;Moons&gt;</title>"), std::string::npos);
    EXPECT_EQ(game["player"], json({{"eyeHeight", 1.2},
                                    {"gravity", 9.81},
                                    {"height", 1.7},
                                    {"jumpSpeed", 7.0},
                                    {"radius", 0.3},
                                    {"runSpeed", 6.1},
                                    {"stepHeight", 0.35},
                                    {"walkSpeed", 3.3}}));
    EXPECT_EQ(game["rules"],
              json({{"collectAll", false}, {"lives", 3}, {"timeLimit", 92.5}, {"winText", "You made it!"}}));
}

// "Invisible in game" is the player's business: the object is built. An object hidden in the
// editor (eye closed) stays out of the game, role or not.
TEST_F(WebBuildGame, InvisibleRolesAreBuiltAndHiddenObjectsAreNot) {
    Scene scene;
    const auto addCube = [&](const char* name, GameRoleType role) { return addRoleCube(scene, name, role); };
    addCube("Floor", GameRoleType::None);
    addCube("Hint", GameRoleType::Message)->game.invisible = true;
    addCube("Secret", GameRoleType::Pickup)->visible = false;
    std::string error;
    ASSERT_TRUE(buildWebGame(scene, dir.string(), WebBuildOptions{}, nullptr, &error)) << error;
    const json nodes = nodeExtras(dir / "scene.glb");
    EXPECT_EQ(nodes, json({{"Floor", nullptr}, {"Hint", {{"game", {{"invisible", true}, {"role", "message"}}}}}}));
}

// A trigger's actions travel with its role; an action on a deleted object and a door whose key is
// nowhere are built all the same, and the build names each once among its warnings.
TEST_F(WebBuildGame, ActionsAreBuiltAndMissingTargetsWarnOnce) {
    Scene scene;
    const auto addCube = [&](const char* name, GameRoleType role) { return addRoleCube(scene, name, role); };
    addCube("Floor", GameRoleType::None);
    addCube("Gate", GameRoleType::Door)->game.keyName = "Red Key";
    addCube("Zone", GameRoleType::Trigger)->game.actions = {{GameActionKind::OpenDoor, "Gate"},
                                                             {GameActionKind::Hide, "Bridge", "", 1.0f, 0, 0.5f},
                                                             {GameActionKind::Show, "Bridge"}};
    std::string error;
    WebBuildResult result;
    ASSERT_TRUE(buildWebGame(scene, dir.string(), WebBuildOptions{}, &result, &error)) << error;
    EXPECT_EQ(nodeExtras(dir / "scene.glb")["Zone"]["game"]["actions"],
              json::parse(R"([{"kind": "openDoor", "target": "Gate"}, {"delay": 0.5, "kind": "hide", "target": "Bridge"},
                              {"kind": "show", "target": "Bridge"}])"));
    const std::vector<std::string>& warnings = result.report.warnings;
    const auto count = [&](const std::string& text) { return std::count(warnings.begin(), warnings.end(), text); };
    EXPECT_EQ(count("\"Zone\" has an action on the missing object \"Bridge\"; the action does nothing."), 1);
    EXPECT_EQ(count("Door \"Gate\" needs \"Red Key\", but no key of that name is in the scene: only an action can open it."), 1);
}

} // namespace
} // namespace orva::game
