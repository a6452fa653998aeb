// Games of several levels: the files of the build (each level's GLB, textures stored once, the
// level list in game.json) and the levels read from a project's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "game/project_levels.h"
#include "game/shared_textures.h"
#include "game/web_build.h"
#include "io/file_utils.h"
#include "io/image.h"
#include "io/model_import.h"
#include "io/project.h"
#include "io/scene_file.h"
#include "scene/primitives.h"
#include "support/temp_dir.h"

namespace orva::game {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A textured floor cube; levels made from the same checker share its image.
Scene texturedLevel(const char* name, int checkerCells) {
    Scene scene;
    SceneObject* floor = scene.createObject(ObjectType::Mesh, name);
    *floor->mutableMesh() = primitives::makeCube(2.0f);
    floor->material = scene.ensureDefaultMaterial();
    scene.textures.push_back(Texture{"Checker", io::makeCheckerTexture(64, checkerCells), ""});
    scene.materials[0].baseColorTexture = 0;
    return scene;
}

const WebBuildFile* fileAt(const std::vector<WebBuildFile>& files, const std::string& path) {
    for (const WebBuildFile& file : files)
        if (file.path == path)
            return &file;
    return nullptr;
}

json glbJson(const std::vector<uint8_t>& glb) {
    const uint32_t length = uint32_t(glb[12]) | uint32_t(glb[13]) << 8 | uint32_t(glb[14]) << 16 | uint32_t(glb[15]) << 24;
    return json::parse(glb.begin() + 20, glb.begin() + 20 + length);
}

std::vector<std::string> texturePaths(const std::vector<WebBuildFile>& files) {
    std::vector<std::string> out;
    for (const WebBuildFile& file : files)
        if (file.path.rfind("textures/", 0) == 0)
            out.push_back(file.path);
    return out;
}

// Three levels, two with the same image: two texture files, each level's GLB naming its own, no
// image bytes left in any GLB, and the list in game.json in play order.
TEST(GameLevels, TexturesAreStoredOnceAndEachLevelIsListed) {
    for (const bool compress : {true, false}) {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        const Scene a = texturedLevel("A", 4), b = texturedLevel("B", 4), c = texturedLevel("C", 8);
        WebBuildOptions options;
        options.compress = compress;
        std::vector<WebBuildFile> files;
        std::string error;
        ASSERT_TRUE(makeGameFiles({{"Start", &a}, {"Middle", &b}, {"End", &c}}, options, files, nullptr, &error))
            << error;
        const std::vector<std::string> textures = texturePaths(files);
        ASSERT_EQ(textures.size(), 2u) << "A and B share their image";
        EXPECT_EQ(fileAt(files, "scene.glb"), nullptr);

        std::vector<std::string> uris;
        for (int i = 1; i <= 3; ++i) {
            const WebBuildFile* glb = fileAt(files, "levels/" + std::to_string(i) + ".glb");
            ASSERT_NE(glb, nullptr) << i;
            const json gltf = glbJson(glb->bytes);
            ASSERT_EQ(gltf.at("images").size(), 1u);
            EXPECT_FALSE(gltf["images"][0].contains("bufferView"));
            uris.push_back(gltf["images"][0].at("uri").get<std::string>());
            // Every remaining view lies inside the binary chunk, which holds no image any more.
            const size_t binLength = gltf.at("buffers")[0].at("byteLength").get<size_t>();
            for (const json& view : gltf.at("bufferViews")) {
                const json& region = view.contains("extensions") ? view["extensions"]["EXT_meshopt_compression"] : view;
                if (region.value("buffer", 0) == 0) {
                    EXPECT_LE(region.value("byteOffset", size_t(0)) + region.at("byteLength").get<size_t>(), binLength);
                }
            }
        }
        EXPECT_EQ(uris[0], uris[1]);
        EXPECT_NE(uris[0], uris[2]);
        EXPECT_TRUE(std::find(textures.begin(), textures.end(), uris[2].substr(3)) != textures.end()) << uris[2];

        const WebBuildFile* manifest = fileAt(files, "game.json");
        ASSERT_NE(manifest, nullptr);
        const json game = json::parse(manifest->bytes.begin(), manifest->bytes.end());
        ASSERT_EQ(game.at("levels").size(), 3u);
        EXPECT_EQ(game["levels"][2].at("name"), "End");
        EXPECT_EQ(game["levels"][2].at("scene"), "levels/3.glb");
        EXPECT_EQ(game.at("scene"), "levels/1.glb") << "the top level is the first level's";
        EXPECT_FALSE(game.contains("name"));
    }
}

// The plain build's GLB, its images moved out, reads back through the model importer with the
// same geometry and its texture found beside it.
class GameLevelsOnDisk : public test::TempDirTest {};

TEST_F(GameLevelsOnDisk, AGlbWithItsImagesMovedOutStillLoads) {
    const Scene scene = texturedLevel("Floor", 4);
    WebBuildOptions options;
    options.compress = false;
    std::vector<WebBuildFile> files;
    std::string error;
    ASSERT_TRUE(makeWebBuildFiles(scene, options, files, nullptr, &error)) << error;
    std::vector<uint8_t> glb = fileAt(files, "scene.glb")->bytes;
    const size_t before = glb.size();
    std::vector<WebBuildFile> textures;
    ASSERT_TRUE(moveGlbImagesOut(glb, "../", textures, &error)) << error;
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_LE(glb.size() + textures[0].bytes.size(), before);

    fs::create_directories(dir / "levels");
    fs::create_directories(dir / "textures");
    ASSERT_TRUE(io::writeFileAtomic((dir / "levels/1.glb").string(), glb.data(), glb.size()));
    ASSERT_TRUE(io::writeFileAtomic((dir / textures[0].path).string(), textures[0].bytes.data(),
                                    textures[0].bytes.size()));
    Scene loaded;
    io::ImportResult result;
    ASSERT_TRUE(io::importModel(loaded, (dir / "levels/1.glb").string(), &result, &error)) << error;
    EXPECT_EQ(result.meshObjectCount, 1);
    EXPECT_EQ(result.textureCount, 1);
}

// Bytes that are not a GLB of ours are refused as a whole: nothing changes, no file is added.
TEST(GameLevels, MoveImagesOutRefusesWhatIsNotAGlb) {
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        std::vector<uint8_t>(40, 0),
        {'g', 'l', 'T', 'F', 2, 0, 0, 0, 20, 0, 0, 0, 99, 0, 0, 0, 'J', 'S', 'O', 'N'}, // chunk past the end
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        std::vector<uint8_t> glb = bytes;
        std::vector<WebBuildFile> textures{{"textures/kept.png", {1, 2, 3}}};
        std::string error;
        EXPECT_FALSE(moveGlbImagesOut(glb, "../", textures, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(glb, bytes);
        EXPECT_EQ(textures.size(), 1u);
    }
}

// One level builds exactly as the scene alone.
TEST(GameLevels, OneLevelIsTheSingleSceneBuild) {
    const Scene scene = texturedLevel("Floor", 4);
    std::vector<WebBuildFile> single, game;
    std::string error;
    ASSERT_TRUE(makeWebBuildFiles(scene, {}, single, nullptr, &error)) << error;
    ASSERT_TRUE(makeGameFiles({{"Main", &scene}}, {}, game, nullptr, &error)) << error;
    ASSERT_EQ(single.size(), game.size());
    for (size_t i = 0; i < single.size(); ++i) {
        EXPECT_EQ(single[i].path, game[i].path);
        EXPECT_TRUE(single[i].bytes == game[i].bytes) << single[i].path;
    }
    EXPECT_FALSE(makeGameFiles({}, {}, game, nullptr, &error));
    EXPECT_EQ(error, "The game has no levels to build.");
}

// The list's scenes in order, the open one as the editor holds it; a deleted scene is one warning
// and is skipped; a list of only deleted scenes is an error; no list is the open scene alone.
TEST_F(GameLevelsOnDisk, ListedScenesLoadInOrderAndMissingOnesAreSkipped) {
    io::Project project;
    std::string error, cavePath, lostPath;
    ASSERT_TRUE(project.create((dir / "game").string(), &error)) << error;
    const Scene saved = texturedLevel("Saved floor", 4);
    ASSERT_TRUE(io::saveOrvaProject(io::pathToUtf8(fs::path(project.root) / "Scenes/Main.orva"), saved, {}, &error))
        << error;
    ASSERT_TRUE(project.addScene("Cave", cavePath, &error)) << error;
    ASSERT_TRUE(io::saveOrvaProject(cavePath, texturedLevel("Cave floor", 8), {}, &error)) << error;
    ASSERT_TRUE(project.addScene("Lost", lostPath, &error)) << error; // listed, never written
    const Scene open = texturedLevel("Edited floor", 2);

    std::vector<std::string> warnings;
    ProjectLevels levels;
    ASSERT_TRUE(loadProjectLevels(project, "Scenes/Main.orva", open, levels, warnings, &error)) << error;
    ASSERT_EQ(levels.levels.size(), 1u) << "no list: the open scene alone";
    EXPECT_EQ(levels.levels[0].scene, &open);
    EXPECT_EQ(levels.levels[0].name, "Main");

    ASSERT_TRUE(project.setLevels({"Scenes/Cave.orva", "Scenes/Lost.orva", "Scenes/Main.orva"}, &error)) << error;
    ASSERT_TRUE(loadProjectLevels(project, "Scenes/Main.orva", open, levels, warnings, &error)) << error;
    ASSERT_EQ(levels.levels.size(), 2u);
    EXPECT_EQ(levels.levels[0].name, "Cave");
    EXPECT_EQ(levels.levels[0].scene->objects.front()->name, "Cave floor");
    EXPECT_EQ(levels.levels[1].scene, &open);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Level \"Lost\": the scene Scenes/Lost.orva is missing; the level is skipped.");

    ASSERT_TRUE(project.setLevels({"Scenes/Lost.orva"}, &error)) << error;
    warnings.clear();
    EXPECT_FALSE(loadProjectLevels(project, "Scenes/Main.orva", open, levels, warnings, &error));
    EXPECT_EQ(error, "None of the project's levels could be loaded.");
    EXPECT_EQ(warnings.size(), 1u);
}

} // namespace
} // namespace orva::game
