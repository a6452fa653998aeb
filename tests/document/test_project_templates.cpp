// The ready-made levels: each is a whole game that saves into a project, loads back unchanged and
// builds for the web with a GLB the glTF validator finds clean.
#include "document/project_templates.h"

#include "game/web_build.h"
#include "io/file_utils.h"
#include "io/project.h"
#include "io/scene_file.h"
#include "support/glb_inspect.h"
#include "support/temp_dir.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orva {
namespace {

using json = nlohmann::json;

class ProjectTemplates : public test::TempDirTest {};

TEST_F(ProjectTemplates, CollectTheStarsUsesEveryRoleAndSurvivesSaveLoadAndBuild) {
    size_t count = 0;
    const ProjectTemplate* templates = projectTemplates(&count);
    ASSERT_GE(count, 1u);
    EXPECT_STREQ(templates[0].name, "Collect the Stars");
    const Scene scene = templates[0].makeScene();

    std::set<GameRoleType> roles;
    size_t withRole = 0;
    for (const auto& o : scene.objects) {
        if (o->game.type == GameRoleType::None)
            continue;
        roles.insert(o->game.type);
        ++withRole;
        EXPECT_TRUE(o->visible) << o->name << ": a hidden object stays out of the game";
    }
    // The template is the pickup level: every role from pickup to jump pad; keys, doors, triggers
    // and switches belong to a level of their own.
    EXPECT_EQ(roles.size(), size_t(GameRoleType::JumpPad)) << "every role from Pickup to Jump Pad";
    EXPECT_EQ(scene.gameRules.title, "Collect the Stars");

    // Into a project, as the editor's New Project does, and back.
    io::Project project;
    std::string error;
    ASSERT_TRUE(project.create(path("Stars"), &error)) << error;
    const std::string file = io::pathToUtf8(io::pathFromUtf8(project.root) / io::pathFromUtf8(project.activeScene));
    ASSERT_TRUE(io::saveOrvaProject(file, scene, {}, &error)) << error;
    io::ProjectData loaded;
    std::vector<std::string> warnings;
    ASSERT_TRUE(io::loadOrvaProject(file, loaded, &error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_EQ(loaded.scene.objects.size(), scene.objects.size());
    for (size_t i = 0; i < scene.objects.size(); ++i)
        EXPECT_TRUE(loaded.scene.objects[i]->game == scene.objects[i]->game) << scene.objects[i]->name;
    EXPECT_TRUE(loaded.scene.gameRules == scene.gameRules);

    // The web build: the spawn point is used, the rules reach game.json, every role reaches a node.
    const std::string build = path("Stars/Builds/Main_web");
    game::WebBuildResult result;
    ASSERT_TRUE(game::buildWebGame(loaded.scene, build, {"Main"}, &result, &error)) << error;
    EXPECT_TRUE(result.spawn.found);
    std::string text;
    ASSERT_TRUE(io::readFile(build + "/game.json", text));
    const json game = json::parse(text);
    EXPECT_EQ(game.at("title"), "Collect the Stars");
    EXPECT_EQ(game.at("rules").at("lives"), 3);

    const json reports = test::inspectGlbFiles({build + "/scene.glb"}, &error);
    ASSERT_EQ(reports.size(), 1u) << error;
    const json& v = reports[0].at("validation");
    EXPECT_EQ(v.at("numErrors"), 0) << v.dump(1);
    EXPECT_EQ(v.at("numWarnings"), 0) << v.dump(1);
    ASSERT_FALSE(reports[0].contains("loadError")) << reports[0].at("loadError");
    size_t nodesWithRole = 0;
    std::vector<const json*> pending = {&reports[0].at("scene").at("children")};
    while (!pending.empty()) {
        const json& children = *pending.back();
        pending.pop_back();
        for (const json& child : children) {
            nodesWithRole += child.contains("userData") && child.at("userData").contains("game");
            pending.push_back(&child.at("children"));
        }
    }
    EXPECT_EQ(nodesWithRole, withRole);
}

} // namespace
} // namespace orva
