// The real orva program killed after an auto-save and started again: the work comes back.
// xdotool presses the keys and reads the window title; the recovery folder is the test's own
// (XDG_STATE_HOME). Needs the display of the test script (Xvfb) and the xdotool package.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "document/document.h"
#include "editor/editor_harness.h"
#include "editor/viewport.h"
#include "io/file_utils.h"
#include "io/recovery_files.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string capture(const std::string& command) { return orva::test::captureShell(command); }

class ProgramRecovery : public orva::test::TempDirTest {
protected:
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        orva::test::TempDirTest::TearDown();
    }

    void start(std::vector<std::string> args) {
        const std::string state = path("state"), data = path("data"), config = path("config"), out = path("out.txt");
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("XDG_STATE_HOME", state.c_str(), 1);
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            std::vector<const char*> argv{ORVA_EXE};
            for (const std::string& a : args)
                argv.push_back(a.c_str());
            argv.push_back(nullptr);
            execv(ORVA_EXE, const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        for (int i = 0; i < 300 && window.empty(); ++i) {
            window = capture("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | tail -n 1");
            if (window.empty())
                std::this_thread::sleep_for(100ms);
        }
        ASSERT_FALSE(window.empty()) << "no window appeared";
        std::system(("xdotool windowfocus --sync " + window + " 2>/dev/null").c_str());
        const std::string geometry = capture("xdotool getwindowgeometry --shell " + window);
        originX = std::atoi(geometry.substr(geometry.find("X=") + 2).c_str());
        originY = std::atoi(geometry.substr(geometry.find("Y=") + 2).c_str());
    }

    std::string title() { return capture("xdotool getwindowname " + window); }

    void key(const char* chord) {
        std::system((std::string("xdotool keydown ") + chord + " sleep 0.1 keyup " + chord).c_str());
    }

    // Presses `chords` in turn, again and again, until the title reads `expected` (bounded).
    bool keysUntilTitle(std::initializer_list<const char*> chords, const std::string& expected) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (title() == expected)
                return true;
            for (const char* chord : chords)
                key(chord);
            std::this_thread::sleep_for(300ms);
        }
        return title() == expected;
    }

    std::vector<std::string> recoveryFiles(const char* extension) {
        std::vector<std::string> files;
        std::error_code ec;
        for (fs::directory_iterator it(dir / "state" / "orva" / "recovery", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == extension)
                files.push_back(it->path().string());
        return files;
    }

    pid_t pid = -1;
    std::string window;
    int originX = 0, originY = 0;
};

// Edit, wait for the auto-save, SIGKILL, start again, Recover, save: the saved scene holds the edit,
// and the clean quit after leaves nothing in the recovery folder.
TEST_F(ProgramRecovery, KilledAfterAnAutosaveTheWorkComesBack) {
    ASSERT_NE(capture("command -v xdotool"), "") << "install xdotool (tools/setup.sh does)";
    dir = fs::canonical(dir);
    const std::string scene = path("Level.orva");
    {
        orva::Document saved;
        std::string error;
        ASSERT_TRUE(saved.save(scene, &error)) << error;
    }
    // Where the viewport is, from the same editor at the same size.
    ImVec2 viewportCentre;
    {
        orva::test::EditorHarness h;
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(2);
        const orva::Viewport& v = *h.editor().viewport();
        viewportCentre = ImVec2(v.panelPos.x + v.panelSize.x * 0.5f, v.panelPos.y + v.panelSize.y * 0.6f);
    }

    start({"--autosave-seconds", "2", scene});
    ASSERT_FALSE(window.empty());
    std::system(("xdotool mousemove " + std::to_string(originX + int(viewportCentre.x)) + " " +
                 std::to_string(originY + int(viewportCentre.y)))
                    .c_str());
    // Over the viewport: A selects everything, Shift+D duplicates it (once the splash has gone).
    ASSERT_TRUE(keysUntilTitle({"a", "shift+d"}, "ORVA 3D Studio - Level.orva *")) << title();

    // The copy appears within a few seconds of the edit.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (recoveryFiles(orva::io::kRecoveryExtension).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(recoveryFiles(orva::io::kRecoveryExtension).size(), 1u) << "no auto-save";
    // Wait until the copy holds the duplicates (a copy of an earlier moment may come first).
    orva::io::RecoveryInfo info;
    orva::io::ProjectData copy;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto files = recoveryFiles(orva::io::kRecoveryExtension);
        if (files.size() == 1 && orva::io::loadRecoveryFile(files[0], info, copy) && copy.scene.objects.size() > 5)
            break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_GT(copy.scene.objects.size(), 5u);
    EXPECT_EQ(info.scenePath, scene);

    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    window.clear();
    ASSERT_EQ(recoveryFiles(".lock").size(), 1u) << "the killed editor's lock stays behind";

    // Started again with nothing to open: the prompt; Enter recovers.
    start({"--autosave-seconds", "2"});
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(keysUntilTitle({"Return"}, "ORVA 3D Studio - Level.orva *")) << title();
    ASSERT_TRUE(keysUntilTitle({"ctrl+s"}, "ORVA 3D Studio - Level.orva")) << title();
    orva::Document reread;
    std::string error;
    ASSERT_TRUE(reread.open(scene, &error)) << error;
    EXPECT_EQ(reread.state.scene.objects.size(), copy.scene.objects.size()) << "the recovered edit was saved";

    key("ctrl+q");
    int status = 0;
    ASSERT_TRUE(orva::test::waitForExit(pid, &status, 30000ms)) << "no clean quit";
    pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(recoveryFiles(orva::io::kRecoveryExtension).empty()) << "the copies go on a clean quit";
    EXPECT_TRUE(recoveryFiles(".lock").empty()) << "and so do the locks";
}

// An import and then no input at all: the copy is written at the auto-save time, by the idle loop
// itself, not when the next event or the import's message on the status bar (ten seconds) wakes
// the editor.
TEST_F(ProgramRecovery, AnEditLeftAloneIsAutoSavedOnTime) {
    ASSERT_NE(capture("command -v xdotool"), "") << "install xdotool (tools/setup.sh does)";
    dir = fs::canonical(dir);
    // The model on the command line is imported without a question: the document changes with no
    // key or click.
    fs::create_directories(dir / "config" / "orva");
    {
        std::string error;
        const std::string prefs = "{\"askImportOptions\": false}\n";
        ASSERT_TRUE(orva::io::writeFileAtomic(path("config/orva/preferences.json"), prefs.data(), prefs.size(), &error))
            << error;
    }
    const std::string model = path("cube.obj");
    fs::copy_file(std::string(ORVA_TEST_DATA_DIR) + "/import/flat_cube.obj", model);

    start({"--autosave-seconds", "2", model});
    ASSERT_FALSE(window.empty());
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (title() != "ORVA 3D Studio - Untitled *" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(title(), "ORVA 3D Studio - Untitled *") << "the import did not change the document";
    const auto changed = std::chrono::steady_clock::now();
    deadline = changed + 30s;
    while (recoveryFiles(orva::io::kRecoveryExtension).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(recoveryFiles(orva::io::kRecoveryExtension).size(), 1u) << "no auto-save without input";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - changed).count();
    std::printf("auto-save copy %.1f s after the edit\n", seconds);
    // Due two seconds after the edit; the status line's message would have woken the loop at ten.
    EXPECT_LT(seconds, 7.0) << "the copy waited for something other than its time";
}

} // namespace
