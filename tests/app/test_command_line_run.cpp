// Runs the real orva executable with the window-less options, without a display: any SDL video
// start-up would fail there, so a passing run shows that no window was opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/web_runtime_files.h"
#include "io/file_utils.h"
#include "io/project.h"
#include "io/scene_file.h"
#include "scene/primitives.h"
#include "support/glb_inspect.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Every line the program writes on standard error names the program first.
size_t countLines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

class CommandLineRun : public orva::test::TempDirTest {
protected:
    // Runs orva with `args` (already shell-quoted where needed) and no display.
    RunResult run(const std::string& args) {
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME='" + (dir / "data").string() +
                                "' '" ORVA_EXE "' " + args + " </dev/null";
        RunResult r;
        r.exitCode = orva::test::runShell(cmd, &r.out, &r.err);
        return r;
    }

    // A scene file with one cube (no spawn point) and a hidden sphere.
    std::string writeScene(const std::string& name) {
        orva::Scene scene;
        orva::SceneObject* cube = scene.createObject(orva::ObjectType::Mesh, "Crate");
        *cube->mutableMesh() = orva::primitives::makeCube(1.0f);
        orva::SceneObject* hidden = scene.createObject(orva::ObjectType::Mesh, "Hidden Ball");
        *hidden->mutableMesh() = orva::primitives::makeCube(2.0f);
        hidden->transform.position = {0, 0, 40};
        hidden->visible = false;
        const std::string file = path(name);
        std::string error;
        EXPECT_TRUE(orva::io::saveOrvaProject(file, scene, orva::io::ProjectViewState{}, &error)) << error;
        return file;
    }
};

std::string readText(const fs::path& path) {
    std::string text;
    EXPECT_TRUE(orva::io::readFile(path.string(), text)) << path;
    return text;
}

} // namespace

TEST_F(CommandLineRun, HelpListsEveryOption) {
    const RunResult r = run("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    for (const char* option : {"--screenshot", "--frames", "--scale", "--size", "--build-web", "--package-web", "--export", "--serve", "--lan", "--strict", "--help",
                               "--import-scale", "--import-up"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option << " missing from\n" << r.out;
}

// The default scene has a Spawn Point; a scene file without one gets the suffix of the status line
// and its stem as the title.
TEST_F(CommandLineRun, BuildWebOfTheDefaultSceneAndOfAFile) {
    const std::string out = path("default web");
    RunResult r = run("--build-web '" + out + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Built web game in " + out + "\n");
    EXPECT_EQ(r.err, "");
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        files += entry.is_regular_file() && entry.path().extension() != ".gz"; // gzip copies aside
    size_t runtimeFiles = 0;
    orva::game::webRuntimeFiles(&runtimeFiles);
    EXPECT_EQ(files, runtimeFiles + 2) << "the runtime, game.json and scene.glb";
    EXPECT_EQ(json::parse(readText(fs::path(out) / "game.json"))["title"], "ORVA Game");

    const std::string scene = writeScene("Crate Level.orva");
    const std::string level = path("level");
    r = run("'" + scene + "' --build-web '" + level + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Built web game in " + level + " (no Spawn Point in the scene: using a default start position)\n");
    const json game = json::parse(readText(fs::path(level) / "game.json"));
    EXPECT_EQ(game["title"], "Crate Level");
    // Without a spawn point the player starts on top of the crate, under the centre of what is
    // seen: the hidden ball far away would move that centre off the crate.
    EXPECT_EQ(game["spawn"]["position"], json::array({0.0, 0.5, 0.0})) << "the hidden object does not count";
    EXPECT_NE(readText(fs::path(level) / "index.html").find("<title>Crate Level</title>"), std::string::npos);

    // The built scene holds the visible objects only; the Khronos validator and three.js accept it.
    std::string error;
    const json reports = orva::test::inspectGlbFiles({level + "/scene.glb"}, &error);
    ASSERT_EQ(reports.size(), 1u) << error;
    EXPECT_EQ(reports[0]["validation"]["numErrors"], 0) << reports[0]["validation"].dump(1);
    ASSERT_TRUE(reports[0].contains("scene")) << reports[0].value("loadError", "");
    const json& children = reports[0]["scene"]["children"];
    ASSERT_EQ(children.size(), 1u) << children.dump(1);
    EXPECT_EQ(children[0]["name"], "Crate");
}

// --export takes the whole scene, hidden objects included.
TEST_F(CommandLineRun, ExportGlbAndObj) {
    const std::string scene = writeScene("level.orva");
    const std::string glb = path("out.GLB");
    RunResult r = run("--export '" + glb + "' '" + scene + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Exported " + glb + "\n");
    EXPECT_EQ(r.err, "");
    std::string error;
    const json reports = orva::test::inspectGlbFiles({glb}, &error);
    ASSERT_EQ(reports.size(), 1u) << error;
    EXPECT_EQ(reports[0]["validation"]["numErrors"], 0) << reports[0]["validation"].dump(1);
    ASSERT_TRUE(reports[0].contains("scene")) << reports[0].value("loadError", "");
    EXPECT_EQ(reports[0]["scene"]["children"].size(), 2u);

    const std::string obj = path("out.obj");
    r = run("--export '" + obj + "' '" + scene + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Exported " + obj + "\n");
    const std::string text = readText(obj);
    EXPECT_NE(text.find("o Crate"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("o Hidden_Ball"), std::string::npos) << "hidden objects are exported too";

    // Without an input: the default scene.
    r = run("--export '" + path("default.glb") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(path("default.glb")));

    // A model as input: imported into an empty scene, which makes the program a converter.
    const std::string converted = path("cube.glb");
    r = run("--export '" + converted + "' '" + std::string(ORVA_TEST_DATA_DIR) + "/import/flat_cube.obj'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Exported " + converted + "\n");
    const json cube = orva::test::inspectGlbFiles({converted}, &error);
    ASSERT_EQ(cube.size(), 1u) << error;
    EXPECT_EQ(cube[0]["validation"]["numErrors"], 0) << cube[0]["validation"].dump(1);
    // The model is one group named after the file, holding the cube.
    ASSERT_TRUE(cube[0].contains("scene")) << cube[0].value("loadError", "");
    const json& roots = cube[0]["scene"]["children"];
    ASSERT_EQ(roots.size(), 1u) << roots.dump(1);
    EXPECT_EQ(roots[0]["name"], "flat_cube");
    EXPECT_EQ(roots[0]["children"].size(), 1u) << roots.dump(1);
}

// A Z-up centimetre model converted with the import options comes out Y-up in metres.
TEST_F(CommandLineRun, ExportFromAModelTakesTheImportOptions) {
    ASSERT_TRUE(orva::io::writeFileAtomic(path("tower.obj"), "v 0 0 0\nv 100 0 0\nv 0 0 200\nf 1 2 3\n", 36));
    const RunResult r =
        run("--export '" + path("tower out.obj") + "' --import-scale 0.01 --import-up z '" + path("tower.obj") + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = readText(fs::path(path("tower out.obj")));
    EXPECT_NE(text.find("v 0 2 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("v 1 0 0\n"), std::string::npos) << text;
}

// --package-web: the result line, then the size report with the package's size; zip or page by
// the file name.
TEST_F(CommandLineRun, PackageWebWritesOneFileAndReportsItsSize) {
    for (const char* name : {"Game.zip", "Game.html"}) {
        const std::string out = path(name);
        const RunResult r = run("--package-web '" + out + "'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("Packaged web game as " + out + "\n", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("scene.glb"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Package: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Triangles: "), std::string::npos) << r.out;
        EXPECT_TRUE(fs::is_regular_file(out));
        EXPECT_FALSE(fs::exists(out + ".tmp"));
    }
    EXPECT_EQ(readText(fs::path(path("Game.zip"))).substr(0, 2), "PK");
    EXPECT_EQ(readText(fs::path(path("Game.html"))).substr(0, 15), "<!DOCTYPE html>");
}

// Each bad input: status 1, nothing on standard output, one line on standard error, nothing
// written. A command line that makes no sense is status 2: the line naming the fault, then the
// usage.
TEST_F(CommandLineRun, BadInputIsOneMessageAndStatusOne) {
    const std::string scene = writeScene("level.orva");
    ASSERT_TRUE(orva::io::writeFileAtomic(path("broken.orva"), "{ not json", 10));
    ASSERT_TRUE(orva::io::writeFileAtomic(path("model.fbx"), "x", 1));
    ASSERT_TRUE(orva::io::writeFileAtomic(path("fake.png"), "x", 1));
    fs::create_directories(dir / "NotAProject");
    fs::create_directories(dir / "BadManifest");
    ASSERT_TRUE(orva::io::writeFileAtomic(path("BadManifest/project.json"), "{ oops", 6));
    const std::string missing = path("missing.orva");
    struct Case {
        std::string args;
        std::string message; // the start of the standard-error line
        int exitCode = 1;
    };
    const Case cases[] = {
        {"--build-web '" + path("w1") + "' '" + missing + "'", "ORVA 3D Studio: Could not read \"" + missing + "\": No such file or directory"},
        {"--build-web '" + path("w2") + "' '" + path("broken.orva") + "'", "ORVA 3D Studio: "},
        {"--build-web '" + path("w3") + "' '" + path("model.fbx") + "'",
         "ORVA 3D Studio: Cannot import " + path("model.fbx") + ": "},
        {"--export '" + path("w4.glb") + "' '" + missing + "'", "ORVA 3D Studio: Could not read \"" + missing + "\": No such file or directory"},
        {"--export '" + path("w5.stl") + "' '" + scene + "'",
         "ORVA 3D Studio: Cannot export to " + path("w5.stl") + ": the file name must end in .glb or .obj."},
        {"--export '" + path("no-folder/w6.glb") + "'", "ORVA 3D Studio: Export failed: "},
        {"--serve '" + path("w8") + "'", "ORVA 3D Studio: Cannot serve " + path("w8") + ": it is not a folder."},
        {"--export '" + path("w9.glb") + "' '" + path("fake.png") + "'",
         "ORVA 3D Studio: " + path("fake.png") + " is not a scene or a model."},
        {"--build-web '" + path("w10") + "' '" + path("NotAProject") + "'", "ORVA 3D Studio: "},
        {"--build-web '" + path("w11") + "' '" + path("BadManifest") + "'", "ORVA 3D Studio: "},
        {"--build-web", "ORVA 3D Studio: --build-web needs an output folder.\nUsage: orva", 2},
        {"--lan --serve", "ORVA 3D Studio: --serve needs a folder.\nUsage: orva", 2},
        {"--export '" + path("w12.glb") + "' --build-web", "ORVA 3D Studio: --build-web needs an output folder.\nUsage: orva", 2},
        {"--build-web '" + path("w7") + "' --export '" + path("w7.glb") + "'",
         "ORVA 3D Studio: Use only one of --build-web, --package-web, --export and --serve.\nUsage: orva", 2},
        {"--package-web '" + path("w9.rar") + "'",
         "ORVA 3D Studio: Cannot package to " + path("w9.rar") + ": the file name must end in .zip or .html."},
        {"--package-web '" + path("no-folder/w13.zip") + "'", "ORVA 3D Studio: Web package failed: Could not save "},
        {"--package-web '" + path("w14.zip") + "' '" + missing + "'", "ORVA 3D Studio: Could not read \"" + missing + "\": No such file or directory"},
        {"--export '" + path("w15.glb") + "' --import-scale", "ORVA 3D Studio: --import-scale needs a number", 2},
        {"--export '" + path("w15.glb") + "' --import-up w", "ORVA 3D Studio: --import-up needs y or z", 2},
    };
    for (const Case& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.args << "\n" << r.err;
        if (c.exitCode == 1) {
            EXPECT_EQ(countLines(r.err), 1u) << c.args << "\n" << r.err;
        }
    }
    for (const char* name : {"w1", "w2", "w3", "w4.glb", "w5.stl", "w7", "w7.glb", "w8", "w9.glb", "w9.rar", "w10", "w11",
                             "w12.glb", "no-folder", "w14.zip", "w15.glb"})
        EXPECT_FALSE(fs::exists(path(name))) << name;
}

// A project given as the input stands for its active scene, by folder or by manifest.
TEST_F(CommandLineRun, AProjectAsInputExportsItsActiveScene) {
    orva::io::Project project;
    std::string error;
    ASSERT_TRUE(project.create(path("Game"), &error)) << error;
    writeScene("Game/Scenes/Main.orva");
    for (const std::string& input : {path("Game"), path("Game/project.json")}) {
        const std::string glb = path("out.glb");
        const RunResult r = run("--export '" + glb + "' '" + input + "'");
        ASSERT_EQ(r.exitCode, 0) << input << "\n" << r.err;
        EXPECT_TRUE(fs::is_regular_file(glb));
        fs::remove(glb);
    }
}

// --serve prints its address, answers over HTTP and ends with status 0 on SIGINT.
TEST_F(CommandLineRun, ServeUntilInterrupted) {
    ASSERT_TRUE(orva::io::writeFileAtomic(path("index.html"), "<p>hello</p>", 12));
    const std::string outFile = path("serve.txt");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        const std::string folder = dir.string();
        execl(ORVA_EXE, ORVA_EXE, "--serve", folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string out;
    for (int i = 0; i < 200 && out.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        orva::io::readFile(outFile, out);
    }
    std::smatch match;
    const std::regex line("^Serving (.*) at http://127\\.0\\.0\\.1:([0-9]+)/\n$");
    const bool printed = std::regex_match(out, match, line);
    std::string body;
    if (printed) {
        EXPECT_EQ(match[1].str(), dir.string());
        const int port = std::stoi(match[2].str());
        EXPECT_GE(port, 8080);
        EXPECT_LE(port, 8099);
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        timeval timeout{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // The server keeps connections open for more requests; this one reads to the end.
            const std::string request = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
            send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            char buffer[4096];
            for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
                body.append(buffer, size_t(n));
        }
        close(fd);
    }
    int status = 0;
    if (!orva::test::stopChild(pid, SIGINT, std::chrono::seconds(5), &status))
        FAIL() << "the server did not stop on SIGINT";
    ASSERT_TRUE(printed) << out;
    EXPECT_EQ(body.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << body;
    EXPECT_NE(body.find("<p>hello</p>"), std::string::npos) << body;
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The level check on the command line: each problem one warning line, the build made anyway;
// with --strict the same warnings, then a failure, and nothing written.
TEST_F(CommandLineRun, LevelCheckWarnsAndStrictStopsTheBuild) {
    orva::Scene scene;
    orva::SceneObject* floor = scene.createObject(orva::ObjectType::Mesh, "Floor");
    *floor->mutableMesh() = orva::primitives::makeCube(10.0f);
    floor->transform.position = {0, -5, 0};
    orva::SceneObject* star = scene.createObject(orva::ObjectType::Mesh, "Star");
    *star->mutableMesh() = orva::primitives::makeCube(0.5f);
    star->transform.position = {0, 0.5f, -2};
    star->game.type = orva::GameRoleType::Pickup;
    const std::string file = path("Goalless.orva");
    std::string error;
    ASSERT_TRUE(orva::io::saveOrvaProject(file, scene, orva::io::ProjectViewState{}, &error)) << error;
    const std::string warning = "ORVA 3D Studio: warning: The level has no goal, so it cannot be won.\n";

    const std::string built = path("built");
    RunResult r = run("--build-web '" + built + "' '" + file + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, warning);
    EXPECT_TRUE(fs::exists(fs::path(built) / "game.json"));

    for (const std::string& task : {"--build-web '" + path("strict") + "'", "--package-web '" + path("strict.zip") + "'"}) {
        r = run(task + " '" + file + "' --strict");
        EXPECT_EQ(r.exitCode, 1) << task;
        EXPECT_EQ(r.err, warning + "ORVA 3D Studio: The level check found 1 problem; nothing was built (--strict).\n")
            << task;
        EXPECT_EQ(r.out, "") << task;
    }
    EXPECT_FALSE(fs::exists(path("strict")));
    EXPECT_FALSE(fs::exists(path("strict.zip")));
}
