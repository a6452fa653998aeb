// The real program in everyday use: opening a project from the command line, and what it costs
// while nobody touches it.
// Needs a display (the test script provides Xvfb with Mesa's software GL).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "document/document.h"
#include "io/file_utils.h"
#include "io/image.h"
#include "io/project.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class ProgramWorkflow : public orva::test::TempDirTest {
protected:
    // Runs orva with `args` (already shell-quoted); its preference and config folders are the
    // test's own, so the recent-files list it keeps can be read back.
    int run(const std::string& args, std::string* out, std::string* err) {
        const std::string cmd = "XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_CONFIG_HOME='" +
                                (dir / "config").string() + "' '" ORVA_EXE "' " + args + " </dev/null";
        return orva::test::runShell(cmd, out, err);
    }

    std::vector<std::string> recentFiles() {
        std::string text;
        if (!orva::io::readFile((dir / "config" / "orva" / "preferences.json").string(), text))
            return {};
        const nlohmann::json prefs = nlohmann::json::parse(text, nullptr, false);
        if (!prefs.is_object() || !prefs.contains("recentFiles"))
            return {};
        return prefs["recentFiles"].get<std::vector<std::string>>();
    }
};

} // namespace

// `orva FOLDER` and `orva FOLDER/project.json` open the project: it becomes the newest recent
// entry, which the program records only once the project is open in the editor.
TEST_F(ProgramWorkflow, AFolderOrItsManifestOnTheCommandLineOpensTheProject) {
    orva::io::Project project;
    std::string error;
    ASSERT_TRUE(project.create(path("My Game"), &error)) << error;
    orva::Document scene;
    ASSERT_TRUE(scene.save((fs::path(project.root) / project.activeScene).string(), &error)) << error;

    for (const std::string& arg : {path("My Game"), path("My Game/project.json")}) {
        fs::remove_all(dir / "config");
        std::string out, err;
        const int status = run("--screenshot '" + path("shot.bmp") + "' --frames 3 '" + arg + "'", &out, &err);
        ASSERT_EQ(status, 0) << err;
        const std::vector<std::string> recent = recentFiles();
        ASSERT_EQ(recent.size(), 1u) << arg << "\n" << out << err;
        EXPECT_EQ(recent[0], project.root) << arg;
    }
}

// A project whose texture file was deleted builds all the same: the program warns about the missing
// texture when it reads the scene and in the build's size report, and leaves the scene file as it was.
TEST_F(ProgramWorkflow, AMissingTextureIsWarnedAboutInEveryBuild) {
    orva::io::Project project;
    std::string error;
    ASSERT_TRUE(project.create(path("Game"), &error)) << error;
    const std::string sceneFile = (fs::path(project.root) / project.activeScene).string();
    orva::Document scene;
    ASSERT_TRUE(scene.setMaterialTexture(0, orva::io::makeCheckerTexture(8, 2), "wood.png"));
    ASSERT_TRUE(scene.save(sceneFile, &error)) << error;
    for (const auto& entry : fs::directory_iterator(fs::path(project.root) / "Assets" / "Textures"))
        fs::remove(entry.path());
    std::string before;
    ASSERT_TRUE(orva::io::readFile(sceneFile, before));

    for (const char* target : {"--build-web", "--package-web"}) {
        const std::string out = path(std::string(target + 2) + (target[2] == 'p' ? ".zip" : ""));
        std::string stdoutText, stderrText;
        const int status = run(std::string(target) + " '" + out + "' '" + path("Game") + "'", &stdoutText, &stderrText);
        ASSERT_EQ(status, 0) << stderrText;
        EXPECT_NE(stderrText.find("warning: Texture \"wood.png\" is missing (../Assets/Textures/wood_"),
                  std::string::npos)
            << target << "\n" << stderrText;
        // The package's size report (a build prints it on a terminal only) names it too.
        if (target[2] == 'p') {
            EXPECT_NE(stdoutText.find("Texture \"wood.png\" is missing (../Assets/Textures/wood_"), std::string::npos)
                << stdoutText;
        }
    }
    std::string after;
    ASSERT_TRUE(orva::io::readFile(sceneFile, after));
    EXPECT_EQ(after, before);
}

namespace {

// User plus system CPU time of process `pid` so far, in clock ticks; -1 when unreadable.
long long cpuTicks(pid_t pid) {
    std::string stat;
    if (!orva::io::readFile("/proc/" + std::to_string(pid) + "/stat", stat))
        return -1;
    // Fields after the command name (which may hold spaces) start after the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime) != 2)
        return -1;
    return (long long)(utime + stime);
}

} // namespace

// Left alone with the default scene, the editor sleeps: over 10 s it uses at most 2 % of one core
// (it used a whole core and more when it drew every frame). The first seconds (start-up, splash,
// the welcome message) are not measured.
TEST_F(ProgramWorkflow, AnIdleEditorSleeps) {
    const std::string outFile = path("stdout.txt");
    const std::string data = path("data"), config = path("config");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_STATE_HOME", data.c_str(), 1); // its session lock, never in the user's home
        const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        execl(ORVA_EXE, ORVA_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (out.find("OpenGL") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        orva::io::readFile(outFile, out);
    }
    ASSERT_NE(out.find("OpenGL"), std::string::npos) << "no banner: " << out;
    // Past the splash and the welcome message, which leaves the status bar after 10 s with one
    // last frame: wait until a whole second passes without a frame's worth of work (bounded).
    const long long ticksPerSecond = sysconf(_SC_CLK_TCK);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const auto quietDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (long long last = cpuTicks(pid); std::chrono::steady_clock::now() < quietDeadline;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long long now = cpuTicks(pid);
        if (now - last <= ticksPerSecond / 100)
            break;
        last = now;
    }

    const long long before = cpuTicks(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const long long after = cpuTicks(pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int status = 0;
    const bool stopped = orva::test::stopChild(pid, SIGTERM, std::chrono::seconds(20), &status);
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);
    const double share = double(after - before) / double(ticksPerSecond) / seconds * 100.0;
    std::printf("idle CPU: %.2f %% of one core over %.1f s\n", share, seconds);
    EXPECT_LE(share, 2.0) << "an idle editor should sleep";
    EXPECT_TRUE(stopped) << "the program did not quit on request";
}
