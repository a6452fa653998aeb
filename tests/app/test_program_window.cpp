// The real program's main window: where it opens, what it remembers, and screenshots of it at a
// chosen size and interface scale. Needs the display of the test script (Xvfb, 1920 x 1200) and
// xdotool; the large screenshot runs in an X server of its own that is big enough for it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/window_placement.h"
#include "io/file_utils.h"
#include "io/image.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

std::string capture(const std::string& command) { return orva::test::captureShell(command); }

class ProgramWindow : public orva::test::TempDirTest {
protected:
    void TearDown() override {
        stop();
        orva::test::TempDirTest::TearDown();
    }

    // Starts the editor with the test's own config folder; returns its window id ("" when none
    // appeared within 30 seconds).
    std::string start() {
        const std::string data = path("data"), config = path("config"), out = path("stdout.txt");
        pid = fork();
        if (pid == 0) {
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            execl(ORVA_EXE, ORVA_EXE, static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 300 && pid > 0; ++i) {
            const std::string id =
                capture("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | tail -n 1");
            if (!id.empty())
                return id;
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    void stop() {
        if (pid > 0) {
            int status = 0;
            orva::test::stopChild(pid, SIGKILL, 5s, &status);
            pid = -1;
        }
    }

    // "x y width height" of the window as X sees it, once it has settled there (up to 10 seconds).
    std::string geometry(const std::string& id, const std::string& want = "") {
        std::string got;
        for (int i = 0; i < 100; ++i) {
            const std::string text = capture("xdotool getwindowgeometry --shell " + id);
            std::smatch m;
            const std::regex re("X=(-?\\d+)\\s+Y=(-?\\d+)\\s+WIDTH=(\\d+)\\s+HEIGHT=(\\d+)");
            if (std::regex_search(text, m, re))
                got = m[1].str() + " " + m[2].str() + " " + m[3].str() + " " + m[4].str();
            if (want.empty() ? !got.empty() : got == want)
                break;
            std::this_thread::sleep_for(100ms);
        }
        return got;
    }

    pid_t pid = -1;
};

} // namespace

// First start: 85 % of the screen (1632 x 1020 on the test script's 1920 x 1200), centred. The user moves and resizes it and quits;
// the next start opens it there again.
TEST_F(ProgramWindow, OpensToFitTheDisplayAndComesBackWhereItWasLeft) {
    if (capture("command -v xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";
    // Without a window manager the usable area is the whole screen.
    int screenW = 0, screenH = 0;
    ASSERT_EQ(std::sscanf(capture("xdotool getdisplaygeometry").c_str(), "%d %d", &screenW, &screenH), 2);
    const orva::ScreenRect fit = orva::placeWindow({{0, 0, screenW, screenH}}, {}).rect;
    const std::string first = std::to_string(fit.x) + " " + std::to_string(fit.y) + " " + std::to_string(fit.w) + " " +
                              std::to_string(fit.h);
    std::string id = start();
    ASSERT_FALSE(id.empty()) << "no window";
    EXPECT_EQ(geometry(id, first), first);
    EXPECT_NEAR(fit.w, 0.85 * screenW, 1.0);

    capture("xdotool windowsize " + id + " 1300 800 windowmove " + id + " 50 60");
    ASSERT_EQ(geometry(id, "50 60 1300 800"), "50 60 1300 800");
    // Ctrl+Q quits (nothing to save); the frames that handle it note the window's place first.
    capture("xdotool key --window " + id + " ctrl+q");
    int status = 0;
    ASSERT_TRUE(orva::test::waitForExit(pid, &status, 30s)) << "the program did not quit";
    pid = -1;
    std::string prefs;
    ASSERT_TRUE(orva::io::readFile(path("config/orva/preferences.json"), prefs));
    EXPECT_NE(prefs.find("\"windowWidth\": 1300"), std::string::npos) << prefs;

    id = start();
    ASSERT_FALSE(id.empty()) << "no window the second time";
    EXPECT_EQ(geometry(id, "50 60 1300 800"), "50 60 1300 800");
}

// Screenshot mode at a chosen window size and interface scale; both pictures stay in the build's
// tests folder (program_1280x720_100.png, program_2560x1440_200.png) for a person to look at.
TEST_F(ProgramWindow, ScreenshotsAtSizeAndScale) {
    struct Case {
        const char* size;
        const char* scale;
        int width, height;
        const char* prefix; // an X server large enough for the window
    };
    const Case cases[] = {
        {"1280x720", "100", 1280, 720, ""},
        {"2560x1440", "200", 2560, 1440, "xvfb-run -a -s '-screen 0 2600x1500x24 -noreset' "},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("program_") + c.size + "_" + c.scale;
        const std::string shot = path(name + ".bmp");
        std::string out, err;
        const int code = orva::test::runShell(std::string(c.prefix) + "env XDG_DATA_HOME='" + path("data") +
                                                  "' XDG_CONFIG_HOME='" + path("config") + "' '" ORVA_EXE
                                                  "' --screenshot '" + shot + "' --frames 3 --size " + c.size +
                                                  " --scale " + c.scale + " </dev/null",
                                              &out, &err);
        ASSERT_EQ(code, 0) << name << ": " << err;
        std::string bytes;
        ASSERT_TRUE(orva::io::readFile(shot, bytes)) << name;
        orva::io::RgbaImage image;
        std::string error;
        ASSERT_TRUE(orva::io::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, &error))
            << name << ": " << error;
        EXPECT_EQ(image.width, c.width) << name;
        EXPECT_EQ(image.height, c.height) << name;
        std::vector<uint8_t> png;
        ASSERT_TRUE(orva::io::encodePng(image, png));
        const std::string kept = std::string(ORVA_TEST_ARTIFACT_DIR) + "/" + name + ".png";
        ASSERT_TRUE(orva::io::writeFileAtomic(kept, png.data(), png.size())) << kept;
    }
}
