#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/document.h"
#include "game/web_build.h"
#include "io/file_utils.h"
#include "io/image.h"
#include "scene/primitives.h"
#include "support/http_client.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using orva::ObjectType;
using orva::Scene;
using orva::SceneObject;
using orva::game::buildWebGame;
using orva::game::findPlayerSpawn;
using orva::game::PlayerSpawn;
using orva::game::WebBuildOptions;
using orva::game::WebBuildResult;

namespace {

// Where each runtime file comes from in the source tree (three.js from the npm package).
struct RuntimeSource {
    const char* path;
    const char* source;
};
const RuntimeSource kRuntimeSources[] = {
    {"index.html", "src/resources/web/index.html"},
    {"orva-player.js", "src/resources/web/orva-player.js"},
    {"js/actions.js", "src/resources/web/js/actions.js"},
    {"js/audio.js", "src/resources/web/js/audio.js"},
    {"js/collision.js", "src/resources/web/js/collision.js"},
    {"js/controller.js", "src/resources/web/js/controller.js"},
    {"js/doors.js", "src/resources/web/js/doors.js"},
    {"js/gamepad.js", "src/resources/web/js/gamepad.js"},
    {"js/hud.js", "src/resources/web/js/hud.js"},
    {"js/hud-keys.js", "src/resources/web/js/hud-keys.js"},
    {"js/input.js", "src/resources/web/js/input.js"},
    {"js/levels.js", "src/resources/web/js/levels.js"},
    {"js/loading.js", "src/resources/web/js/loading.js"},
    {"js/menu.js", "src/resources/web/js/menu.js"},
    {"js/roles.js", "src/resources/web/js/roles.js"},
    {"js/rules.js", "src/resources/web/js/rules.js"},
    {"js/settings.js", "src/resources/web/js/settings.js"},
    {"js/title.js", "src/resources/web/js/title.js"},
    {"js/triggers.js", "src/resources/web/js/triggers.js"},
    {"js/util.js", "src/resources/web/js/util.js"},
    {"assets/orva-icon.png", "src/resources/web/assets/orva-icon.png"},
    {"assets/orva-wordmark.png", "src/resources/web/assets/orva-wordmark.png"},
    {"lib/three.module.min.js", "node_modules/three/build/three.module.min.js"},
    {"lib/loaders/GLTFLoader.js", "node_modules/three/examples/jsm/loaders/GLTFLoader.js"},
    {"lib/utils/BufferGeometryUtils.js", "node_modules/three/examples/jsm/utils/BufferGeometryUtils.js"},
    {"lib/libs/meshopt_decoder.module.js", "node_modules/three/examples/jsm/libs/meshopt_decoder.module.js"},
    {"lib/THREE_LICENSE.txt", "node_modules/three/LICENSE"},
};

std::string sourceFile(const char* relative) {
    std::string bytes;
    EXPECT_TRUE(orva::io::readFile(std::string(ORVA_PROJECT_SOURCE_DIR) + "/" + relative, bytes)) << relative;
    return bytes;
}

std::string readText(const fs::path& path) {
    std::string text;
    EXPECT_TRUE(orva::io::readFile(path.string(), text)) << path;
    return text;
}

SceneObject* addCube(Scene& scene, const char* name, glm::vec3 position = glm::vec3(0.0f)) {
    SceneObject* cube = scene.createObject(ObjectType::Mesh, name);
    *cube->mutableMesh() = orva::primitives::makeCube(1.0f);
    cube->transform.position = position;
    return cube;
}

SceneObject* addSpawn(Scene& scene, const char* name, glm::vec3 position, glm::vec3 rotationDeg = glm::vec3(0.0f)) {
    SceneObject* spawn = scene.createObject(ObjectType::SpawnPoint, name);
    spawn->transform.position = position;
    spawn->transform.rotationEulerDeg = rotationDeg;
    return spawn;
}

// The game's files; the gzip copies beside them are checked apart.
size_t countFiles(const fs::path& folder) {
    size_t n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        n += entry.is_regular_file() && entry.path().extension() != ".gz";
    return n;
}

class WebBuild : public orva::test::TempDirTest {};

} // namespace

// The table is the fixed runtime, in writing order, and every entry is the source file's bytes.
TEST(WebRuntimeFiles, TableHoldsTheSourceFilesByteForByte) {
    size_t count = 0;
    const orva::game::RuntimeFile* files = orva::game::webRuntimeFiles(&count);
    ASSERT_EQ(count, std::size(kRuntimeSources));
    for (size_t i = 0; i < count; ++i) {
        EXPECT_STREQ(files[i].path, kRuntimeSources[i].path);
        const std::string expected = sourceFile(kRuntimeSources[i].source);
        ASSERT_EQ(files[i].size, expected.size()) << files[i].path;
        EXPECT_EQ(std::memcmp(files[i].data, expected.data(), expected.size()), 0) << files[i].path;
    }
}

// The default scene: the runtime, game.json and scene.glb, runtime files identical to their sources (the page with its title
// filled in), and a game.json whose spawn is the scene's Spawn Point.
TEST_F(WebBuild, DefaultSceneBuildsTheRuntimeManifestAndScene) {
    orva::Document document;
    const fs::path out = dir / "nested" / "Game_web";
    WebBuildResult result;
    std::string error;
    ASSERT_TRUE(buildWebGame(document.state.scene, out.string(), WebBuildOptions{"Plain Title"}, &result, &error))
        << error;
    const size_t expectedFiles = std::size(kRuntimeSources) + 2;
    EXPECT_EQ(result.filesWritten, static_cast<int>(expectedFiles));
    EXPECT_EQ(countFiles(out), expectedFiles);
    EXPECT_EQ(result.outputDir, out.string());
    EXPECT_EQ(result.indexPath, (out / "index.html").string());
    EXPECT_TRUE(result.spawn.found);

    for (const RuntimeSource& file : kRuntimeSources) {
        std::string expected = sourceFile(file.source);
        if (std::string(file.path) == "index.html") {
            for (size_t at; (at = expected.find("{{TITLE}}")) != std::string::npos;)
                expected.replace(at, 9, "Plain Title");
        }
        EXPECT_TRUE(readText(out / file.path) == expected) << file.path << " differs from " << file.source;
    }

    std::string glb = readText(out / "scene.glb");
    EXPECT_EQ(glb.substr(0, 4), "glTF");

    const std::string text = readText(out / "game.json");
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(text.substr(0, 17), "{\n  \"generator\": ") << "two-blank indentation";
    const json game = json::parse(text);
    EXPECT_EQ(game["generator"], "ORVA 3D Studio 0.1.0");
    EXPECT_EQ(game["scene"], "scene.glb");
    EXPECT_EQ(game["title"], "Plain Title");
    const json player = {{"eyeHeight", 1.6}, {"gravity", 18.0}, {"height", 1.7},      {"jumpSpeed", 5.5},
                         {"radius", 0.3},    {"runSpeed", 8.0}, {"stepHeight", 0.35}, {"walkSpeed", 4.5}};
    EXPECT_EQ(game["player"], player);
    const json& spawn = game["spawn"];
    ASSERT_EQ(spawn["position"].size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(spawn["position"][i].get<double>(), double(result.spawn.position[i]));
    EXPECT_EQ(spawn["yawDeg"].get<double>(), double(result.spawn.yawDeg));
    EXPECT_EQ(spawn["pitchDeg"].get<double>(), double(result.spawn.pitchDeg));

    // A second build into the same folder replaces every file and leaves no temporary file.
    ASSERT_TRUE(buildWebGame(document.state.scene, out.string(), WebBuildOptions{"Second"}, &result, &error)) << error;
    EXPECT_EQ(countFiles(out), expectedFiles);
    EXPECT_EQ(json::parse(readText(out / "game.json"))["title"], "Second");
}

// The level id keeps best times apart between games of one title: the same level built again
// keeps its id, another title or a changed level gets another.
TEST_F(WebBuild, LevelIdFollowsTheLevel) {
    orva::Document document;
    Scene& scene = document.state.scene;
    auto levelId = [&](const char* title) {
        std::string error;
        EXPECT_TRUE(buildWebGame(scene, (dir / "game").string(), WebBuildOptions{title}, nullptr, &error)) << error;
        return json::parse(readText(dir / "game" / "game.json")).value("levelId", std::string());
    };
    const std::string first = levelId("Twins");
    EXPECT_EQ(first.size(), 16u) << first;
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_EQ(levelId("Twins"), first) << "a rebuild of the same level";
    EXPECT_NE(levelId("Other"), first) << "another title";
    addCube(scene, "Extra", {3, 0, 0});
    EXPECT_NE(levelId("Twins"), first) << "another level under the same title";
}

// What a build killed part-way leaves beside its folder: the half-written new build, or (killed
// between its two renames) the earlier build set aside with the user's own file in it and no
// folder. The next build clears the first and brings the user's file back; the explorer hides both.
TEST_F(WebBuild, TheNextBuildTidiesWhatAKilledBuildLeft) {
    Scene scene;
    addCube(scene, "Cube");
    const fs::path out = dir / "Game_web";
    std::string error;
    ASSERT_TRUE(buildWebGame(scene, out.string(), {}, nullptr, &error)) << error;
    ASSERT_TRUE(orva::io::writeFileAtomic((out / "notes.txt").string(), "mine", 4));
    fs::rename(out, dir / ".Game_web.old");
    fs::create_directories(dir / ".Game_web.building" / "lib");
    ASSERT_TRUE(orva::io::writeFileAtomic((dir / ".Game_web.building" / "index.html").string(), "<ht", 3));

    ASSERT_TRUE(buildWebGame(scene, out.string(), {}, nullptr, &error)) << error;
    EXPECT_EQ(readText(out / "notes.txt"), "mine");
    EXPECT_TRUE(fs::exists(out / "index.html"));
    EXPECT_FALSE(fs::exists(dir / ".Game_web.old"));
    EXPECT_FALSE(fs::exists(dir / ".Game_web.building"));

    const struct {
        const char* name;
        bool work;
    } names[] = {{".Game_web.building", true}, {".Game_web.old", true}, {"Game_web.old", false},
                 {".old", false},              {"..old", false},        {".Game_web", false}};
    for (const auto& n : names)
        EXPECT_EQ(orva::game::isWebBuildWorkFolder(n.name), n.work) << n.name;
}

// Beside each file a server sends compressed lies its gzip copy, so the server compresses nothing
// while a player waits; images get none. The size report lists the game's files only, with their
// copies' sizes as the compressed column.
TEST_F(WebBuild, WritesAGzipCopyBesideEachTextFileAndTheScene) {
    orva::Document document;
    const fs::path out = dir / "Game_web";
    WebBuildResult result;
    std::string error;
    ASSERT_TRUE(buildWebGame(document.state.scene, out.string(), WebBuildOptions{"Zipped"}, &result, &error)) << error;

    for (const orva::game::SizeReportFile& file : result.report.files) {
        SCOPED_TRACE(file.path);
        EXPECT_NE(fs::path(file.path).extension(), ".gz") << "a copy is no game file";
        const fs::path copy = out / (file.path + ".gz");
        const std::string ext = fs::path(file.path).extension().string();
        if (ext == ".png") {
            EXPECT_FALSE(fs::exists(copy));
            continue;
        }
        ASSERT_TRUE(fs::exists(copy)) << "every text file, and this scene, gets smaller in gzip";
        const std::string zipped = readText(copy);
        EXPECT_TRUE(orva::test::gunzip(zipped) == readText(out / file.path)) << "the copy holds other bytes";
        EXPECT_EQ(file.compressed, zipped.size());
        EXPECT_LE(fs::last_write_time(out / file.path), fs::last_write_time(copy)) << "the server takes an older copy for stale";
    }

    // The next build's scene is a noise image that gzip cannot shrink: the earlier scene.glb.gz must
    // not stay beside the new scene.glb, while a file of the user's and its own copy do.
    for (const char* name : {"notes.txt", "notes.txt.gz"})
        ASSERT_TRUE(orva::io::writeFileAtomic((out / name).string(), name, std::strlen(name)));
    Scene noisy;
    SceneObject* plane = noisy.createObject(ObjectType::Mesh, "Plane");
    *plane->mutableMesh() = orva::primitives::makeCube(1.0f);
    orva::io::RgbaImage image{256, 256, std::vector<uint8_t>(256 * 256 * 4)};
    uint32_t state = 7;
    for (uint8_t& byte : image.pixels)
        byte = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    std::vector<uint8_t> png;
    ASSERT_TRUE(orva::io::encodePng(image, png));
    noisy.textures.push_back(orva::Texture{"Noise", orva::io::textureFromEncoded(png), ""});
    noisy.materials.push_back(orva::Material{});
    noisy.materials.back().baseColorTexture = 0;
    plane->material = int32_t(noisy.materials.size() - 1);
    WebBuildOptions plain{"Noise"};
    plain.compress = false; // the PNG goes in as it is
    ASSERT_TRUE(buildWebGame(noisy, out.string(), plain, &result, &error)) << error;
    EXPECT_GT(fs::file_size(out / "scene.glb"), 256u * 256 * 4);
    EXPECT_FALSE(fs::exists(out / "scene.glb.gz"));
    EXPECT_TRUE(fs::exists(out / "index.html.gz"));
    EXPECT_TRUE(fs::exists(out / "notes.txt"));
    EXPECT_TRUE(fs::exists(out / "notes.txt.gz"));
}

// The page shows the title in its title element and in the overlay heading, each special
// character as an entity; game.json keeps it as typed. A title holding the placeholder text is
// inserted once, not expanded again.
TEST_F(WebBuild, TitleIsEscapedInBothPlacesOfThePage) {
    Scene scene;
    addCube(scene, "Cube");
    const std::string title = "Tom's \"<Best>\" Game & Co {{TITLE}}";
    const std::string escaped = "Tom&#39;s &quot;&lt;Best&gt;&quot; Game &amp; Co {{TITLE}}";
    std::string error;
    ASSERT_TRUE(buildWebGame(scene, dir.string(), WebBuildOptions{title}, nullptr, &error)) << error;
    const std::string page = readText(dir / "index.html");
    EXPECT_NE(page.find("<title>" + escaped + "</title>"), std::string::npos) << page.substr(0, 400);
    EXPECT_NE(page.find("<h1>" + escaped + "</h1>"), std::string::npos);
    size_t placeholders = 0;
    for (size_t at = page.find("{{TITLE}}"); at != std::string::npos; at = page.find("{{TITLE}}", at + 1))
        ++placeholders;
    EXPECT_EQ(placeholders, 2u) << "only the two copies from the title remain";
    EXPECT_EQ(json::parse(readText(dir / "game.json"))["title"], title);
}

// A title that is not valid UTF-8 (a file name in a foreign encoding) must not fail the build.
TEST_F(WebBuild, InvalidUtf8TitleStillBuilds) {
    Scene scene;
    addCube(scene, "Cube");
    std::string error;
    ASSERT_TRUE(buildWebGame(scene, dir.string(), WebBuildOptions{"Caf\xe9"}, nullptr, &error)) << error;
    EXPECT_EQ(json::parse(readText(dir / "game.json"))["title"], "Caf\xef\xbf\xbd");
    EXPECT_NE(readText(dir / "index.html").find("<title>Caf\xe9</title>"), std::string::npos);
}

TEST(WebBuildSpawn, Rules) {
    struct Case {
        const char* what;
        void (*setup)(Scene&);
        glm::vec3 position;
        float yawDeg;
        float pitchDeg;
        const char* name; // nullptr: no spawn point found
    };
    const Case cases[] = {
        {"empty scene: the default", [](Scene&) {}, {0, 0, 5}, 0, 0, nullptr},
        // Without a spawn point the player stands on the level, under the centre of its bounds.
        {"unit cube: on top of it", [](Scene& s) { addCube(s, "Cube"); }, {0, 0.5f, 0}, 0, 0, nullptr},
        {"cube moved: box in world space",
         [](Scene& s) {
             addCube(s, "Cube", {4, 2, -6});
         },
         {4, 2.5f, -6},
         0,
         0,
         nullptr},
        {"hidden cube does not count",
         [](Scene& s) {
             addCube(s, "Cube");
             addCube(s, "Far", {0, 0, 50})->visible = false;
         },
         {0, 0.5f, 0},
         0,
         0,
         nullptr},
        {"a 15 m plane: on it, not beyond it",
         [](Scene& s) {
             *addCube(s, "Ground")->mutableMesh() = orva::primitives::makePlane(15.0f);
         },
         {0, 0, 0},
         0,
         0,
         nullptr},
        {"a pickup over the floor's centre is no ground",
         [](Scene& s) {
             *addCube(s, "Ground")->mutableMesh() = orva::primitives::makePlane(15.0f);
             addCube(s, "Coin", {0, 1, 0})->game.type = orva::GameRoleType::Pickup;
         },
         {0, 0, 0},
         0,
         0,
         nullptr},
        {"only walls: in front of them",
         [](Scene& s) {
             SceneObject* wall = addCube(s, "Wall");
             *wall->mutableMesh() = orva::primitives::makePlane(2.0f);
             wall->transform.rotationEulerDeg = {90, 0, 0};
         },
         {0, 1.5f, 3.0f},
         0,
         0,
         nullptr},
        {"unrotated spawn faces -Z",
         [](Scene& s) {
             addSpawn(s, "Start", {1, 0, 2});
         },
         {1, 0, 2},
         0,
         0,
         "Start"},
        {"90 degrees about +Y faces -X",
         [](Scene& s) {
             addSpawn(s, "Start", {0, 0, 0}, {0, 90, 0});
         },
         {0, 0, 0},
         90,
         0,
         "Start"},
        {"tilted up 30 degrees about +X",
         [](Scene& s) {
             addSpawn(s, "Start", {0, 0, 0}, {30, 0, 0});
         },
         {0, 0, 0},
         0,
         30,
         "Start"},
        {"first visible wins, hidden ignored",
         [](Scene& s) {
             addCube(s, "Cube");
             addSpawn(s, "Hidden", {9, 9, 9})->visible = false;
             addSpawn(s, "First", {1, 0, 0});
             addSpawn(s, "Second", {2, 0, 0});
         },
         {1, 0, 0},
         0,
         0,
         "First"},
        {"child of a moved parent: world position",
         [](Scene& s) {
             SceneObject* parent = addCube(s, "Parent", {10, 0, 0});
             parent->transform.rotationEulerDeg = {0, 90, 0};
             s.setParent(addSpawn(s, "Child", {0, 1, 0})->id, parent->id, false);
         },
         {10, 1, 0},
         90,
         0,
         "Child"},
        {"zero scale: yaw and pitch 0",
         [](Scene& s) {
             addSpawn(s, "Flat", {3, 0, 0}, {0, 45, 0})->transform.scale = glm::vec3(0.0f);
         },
         {3, 0, 0},
         0,
         0,
         "Flat"},
    };
    for (const Case& c : cases) {
        Scene scene;
        c.setup(scene);
        const PlayerSpawn spawn = findPlayerSpawn(scene);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(spawn.position[i], c.position[i], 1e-5f) << c.what << " axis " << i;
        EXPECT_NEAR(spawn.yawDeg, c.yawDeg, 1e-3f) << c.what;
        EXPECT_NEAR(spawn.pitchDeg, c.pitchDeg, 1e-3f) << c.what;
        EXPECT_EQ(spawn.found, c.name != nullptr) << c.what;
        EXPECT_EQ(spawn.objectName, c.name ? c.name : "") << c.what;
    }
}

// Where the centre of the bounds offers no ground, the player starts on the largest floor instead,
// clear of what is in the way. Which face of that floor is an implementation detail; the test
// checks the player stands on the right floor.
TEST(WebBuildSpawn, CentreWithoutGroundFallsBackToTheLargestFloor) {
    struct Case {
        const char* what;
        void (*setup)(Scene&);
        glm::vec3 lo, hi; // the box the feet must be in
    };
    const Case cases[] = {
        // Big spans x -10..-2, Small 7..9: the bounds' centre, x = -0.5, is over the gap.
        {"a gap at the centre: on the larger floor",
         [](Scene& s) {
             *addCube(s, "Big", {-6, 0, 0})->mutableMesh() = orva::primitives::makePlane(8.0f);
             *addCube(s, "Small", {8, 0, 0})->mutableMesh() = orva::primitives::makePlane(2.0f);
         },
         {-10, 0, -4},
         {-2, 0, 4}},
        // The hazard covers the floor's centre; its own top is never ground.
        {"a hazard at the centre: beside it",
         [](Scene& s) {
             *addCube(s, "Ground")->mutableMesh() = orva::primitives::makePlane(10.0f);
             addCube(s, "Lava", {0, 0.5f, 0})->game.type = orva::GameRoleType::Hazard;
         },
         {-5, 0, -5},
         {5, 0, 5}},
    };
    for (const Case& c : cases) {
        Scene scene;
        c.setup(scene);
        const PlayerSpawn spawn = findPlayerSpawn(scene);
        const glm::vec3 p = spawn.position;
        EXPECT_FALSE(spawn.found) << c.what;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(p[i], c.lo[i] - 1e-5f) << c.what << " axis " << i;
            EXPECT_LE(p[i], c.hi[i] + 1e-5f) << c.what << " axis " << i;
        }
        EXPECT_FALSE(std::abs(p.x) <= 0.8f && std::abs(p.z) <= 0.8f) << c.what << ": inside the hazard's reach at "
                                                                    << p.x << ", " << p.z;
    }
}

// Nothing visible: refused with the message, and nothing is written, so an earlier build in the
// folder stays as it was.
TEST_F(WebBuild, HiddenOnlySceneIsRefused) {
    Scene scene;
    addCube(scene, "Cube")->visible = false;
    addSpawn(scene, "Start", {0, 0, 0})->visible = false;
    const fs::path out = dir / "game";
    std::string error;
    WebBuildResult result;
    result.filesWritten = -7;
    EXPECT_FALSE(buildWebGame(scene, out.string(), {}, &result, &error));
    EXPECT_EQ(error, "The scene has no visible objects to build.");
    EXPECT_EQ(result.filesWritten, -7) << "the result is left alone on failure";
    EXPECT_FALSE(fs::exists(out));

    Scene empty;
    EXPECT_FALSE(buildWebGame(empty, out.string(), {}, nullptr, &error));
    EXPECT_EQ(error, "The scene has no visible objects to build.");
}

// A file where the folder should be: the folder message, with the system's reason.
TEST_F(WebBuild, FolderThatCannotBeCreated) {
    Scene scene;
    addCube(scene, "Cube");
    ASSERT_TRUE(orva::io::writeFileAtomic(path("taken"), "x", 1));
    const std::string folder = path("taken");
    std::string error;
    EXPECT_FALSE(buildWebGame(scene, folder, {}, nullptr, &error));
    EXPECT_EQ(error, "Could not create the build folder \"" + folder + "\": Not a directory");
    EXPECT_EQ(readText(folder), "x");

    const std::string below = path("taken/sub");
    EXPECT_FALSE(buildWebGame(scene, below, {}, nullptr, &error));
    EXPECT_EQ(error, "Could not create the build folder \"" + below + "\": Not a directory");
}

// A runtime sub-folder blocked by a file: the write's own message ends the build.
TEST_F(WebBuild, FailedWriteEndsTheBuild) {
    Scene scene;
    addCube(scene, "Cube");
    ASSERT_TRUE(orva::io::writeFileAtomic(path("lib"), "x", 1));
    std::string error;
    EXPECT_FALSE(buildWebGame(scene, dir.string(), {}, nullptr, &error));
    EXPECT_NE(error.find("lib"), std::string::npos) << error;
    EXPECT_EQ(readText(path("lib")), "x") << "the file in the way stays";
    EXPECT_FALSE(fs::exists(dir / "index.html")) << "a failed build writes nothing into the folder";
    EXPECT_FALSE(fs::exists(dir / "game.json"));
}
