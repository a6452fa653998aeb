// The real orva program used through its window as a person would: xdotool moves the X pointer,
// clicks and presses keys, xwd takes pictures of the window, and the window title is read back.
// Needs the display of the test script (Xvfb) and the xdotool and x11-apps packages.
//
// Where to click comes from the editor harness: the same editor, theme and font at the same window
// size lay the menus out at the same pixels. The harness also renders the expected status bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "editor/editor_harness.h"
#include "editor/viewport.h"
#include "io/file_utils.h"
#include "io/image.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using orva::io::RgbaImage;

// The window's size in pixels, in the harness and in the program (display scale 1 under Xvfb).
constexpr int kWidth = 1440;
constexpr int kHeight = 900;

// Runs a shell command; its standard output without the trailing newline.
std::string capture(const std::string& command) { return orva::test::captureShell(command); }

bool haveTool(const char* name) { return capture(std::string("command -v ") + name + " 2>/dev/null") != ""; }

// Reads an X window dump (xwd's format: a big-endian header, a colour map, then ZPixmap rows of
// 24- or 32-bit pixels) into RGBA.
bool decodeXwd(const std::string& bytes, RgbaImage* image, std::string* error) {
    auto be32 = [&](size_t at) {
        auto u = [&](size_t i) { return uint32_t(uint8_t(bytes[at + i])); };
        return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
    };
    if (bytes.size() < 100) {
        *error = "xwd file too short";
        return false;
    }
    const uint32_t headerSize = be32(0), format = be32(8), width = be32(16), height = be32(20);
    const uint32_t byteOrder = be32(28), bitsPerPixel = be32(44), bytesPerLine = be32(48);
    const uint32_t redMask = be32(56), greenMask = be32(60), blueMask = be32(64), colours = be32(76);
    const size_t pixelsAt = size_t(headerSize) + size_t(colours) * 12;
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) ||
        bytes.size() < pixelsAt + size_t(bytesPerLine) * height) {
        *error = "unexpected xwd layout";
        return false;
    }
    auto shiftOf = [](uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1u)) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    };
    const int redShift = shiftOf(redMask), greenShift = shiftOf(greenMask), blueShift = shiftOf(blueMask);
    image->width = int32_t(width);
    image->height = int32_t(height);
    image->pixels.resize(size_t(width) * height * 4);
    const size_t step = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = pixelsAt + size_t(y) * bytesPerLine + x * step;
            uint32_t v = 0;
            for (size_t i = 0; i < step; ++i) {
                const uint32_t b = uint8_t(bytes[at + i]);
                v |= byteOrder == 0 ? b << (8 * i) : b << (8 * (step - 1 - i));
            }
            uint8_t* p = &image->pixels[(size_t(y) * width + x) * 4];
            p[0] = uint8_t((v & redMask) >> redShift);
            p[1] = uint8_t((v & greenMask) >> greenShift);
            p[2] = uint8_t((v & blueMask) >> blueShift);
            p[3] = 255;
        }
    return true;
}

bool savePng(const RgbaImage& image, const std::string& path) {
    std::vector<uint8_t> png;
    return orva::io::encodePng(image, png) && orva::io::writeFileAtomic(path, png.data(), png.size());
}

// A part of the window as the harness drew it at one step of the scenario: the program has reached
// that step once its window shows the same pixels there.
struct Picture {
    RgbaImage image;
    ImRect rect; // window pixels
};

// What the harness tells the program test: where things are, and how the window must look.
struct Expected {
    std::map<std::string, ImVec2> at; // centres of items, window pixels
    ImVec2 indicator;                 // the centre of the viewport's axis indicator
    float statusBarHeight = 0.0f;
    Picture started;          // the menu bar once the splash has gone
    Picture cubeHovered;      // the Cube item under the pointer, its menus open
    Picture indicatorHovered; // the axis indicator's hover disc
    Picture afterDuplicate;   // the status bar after Shift+D
    Picture prompt;           // the Don't Save button of the quit prompt
};

// Pixels that differ by more than `tolerance` in some channel, over the picture's rectangle.
size_t differingPixels(const RgbaImage& a, const RgbaImage& b, const ImRect& rect, int tolerance) {
    if (a.width != b.width || a.height != b.height)
        return size_t(-1);
    const int x0 = std::max(0, int(rect.Min.x)), x1 = std::min(a.width, int(rect.Max.x));
    const int y0 = std::max(0, int(rect.Min.y)), y1 = std::min(a.height, int(rect.Max.y));
    size_t count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t at = (size_t(y) * a.width + x) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.pixels[at + c]) - int(b.pixels[at + c])) > tolerance) {
                    ++count;
                    break;
                }
        }
    return count;
}

// Runs the scenario in the harness first, recording where each click lands and how the window
// looks after each step.
bool expectedFromHarness(Expected* e, std::string* error) {
    orva::test::EditorHarness h;
    if (!h.ok()) {
        *error = h.error();
        return false;
    }
    h.frame(2);
    e->statusBarHeight = ImGui::GetFrameHeight();
    const float width = float(kWidth), height = float(kHeight);
    const auto picture = [&](Picture* p, ImRect rect) {
        h.readPixels(&p->image);
        p->rect = rect;
    };
    picture(&e->started, ImRect(0.0f, 0.0f, width, e->statusBarHeight));
    if (!h.openMenu({"Object", "Add", "Mesh"})) {
        *error = "could not open Object > Add > Mesh";
        return false;
    }
    const orva::test::UiItem* items[] = {h.findIn("##MainMenuBar", "Object"), h.find("Add"), h.find("Mesh")};
    for (const orva::test::UiItem* item : items) {
        if (!item) {
            *error = "a menu of Object > Add > Mesh is missing";
            return false;
        }
        e->at[item->label] = item->rect.GetCenter();
    }
    const orva::test::UiItem* cube = h.find("Cube");
    if (!cube) {
        *error = "no Cube item";
        return false;
    }
    e->at["Cube"] = cube->rect.GetCenter();
    const ImRect cubeRect = cube->rect;
    h.moveMouse(cubeRect.GetCenter());
    picture(&e->cubeHovered, cubeRect);
    h.click(cubeRect.GetCenter());

    // The axis indicator draws a disc while the pointer is near it: the sign that the program has
    // seen the pointer over the viewport, which its viewport shortcuts need.
    const orva::Viewport& viewport = *h.editor().viewport();
    e->indicator = ImVec2(viewport.panelPos.x + viewport.panelSize.x - 56.0f, viewport.panelPos.y + 90.0f);
    h.moveMouse(e->indicator);
    picture(&e->indicatorHovered,
            ImRect(e->indicator.x - 48.0f, e->indicator.y - 48.0f, e->indicator.x + 48.0f, e->indicator.y + 48.0f));
    h.press(ImGuiMod_Shift | ImGuiKey_D);
    picture(&e->afterDuplicate, ImRect(0.0f, height - e->statusBarHeight, width, height));
    h.press(ImGuiMod_Ctrl | ImGuiKey_Q);
    const orva::test::UiItem* dontSave = h.find("Don't Save");
    if (!dontSave) {
        *error = "no Don't Save button";
        return false;
    }
    e->at["Don't Save"] = dontSave->rect.GetCenter();
    picture(&e->prompt, dontSave->rect);
    return true;
}

class ProgramUi : public orva::test::TempDirTest {
protected:
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        orva::test::TempDirTest::TearDown();
    }

    void start() {
        const std::string data = path("data"), out = path("stdout.txt");
        // The window opens where the harness draws: 1440 x 900 at the screen's corner, as the
        // preferences of a last run left it.
        const std::string config = path("config");
        std::filesystem::create_directories(config + "/orva");
        const std::string prefs = R"({"windowX": 0, "windowY": 0, "windowWidth": 1440, "windowHeight": 900})";
        ASSERT_TRUE(orva::io::writeFileAtomic(config + "/orva/preferences.json", prefs.data(), prefs.size()));
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            setenv("XDG_STATE_HOME", data.c_str(), 1); // its session lock, never in the user's home
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            execl(ORVA_EXE, ORVA_EXE, static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // The program's window: the visible one of our child process.
    std::string waitForWindow() {
        for (int i = 0; i < 300; ++i) {
            const std::string id =
                capture("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | tail -n 1");
            if (!id.empty())
                return id;
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    std::string title() { return capture("xdotool getwindowname " + window); }

    bool waitForTitle(const std::string& expected) {
        for (int i = 0; i < 100; ++i) {
            if (title() == expected)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // The X server delivers the pointer move before the click, and ImGui takes them in that order.
    void clickAt(ImVec2 p) {
        moveTo(p);
        std::system("xdotool click 1");
    }
    void moveTo(ImVec2 p) {
        // Without --sync: it waits for a motion event, and there is none when the pointer is already there.
        const std::string cmd =
            "xdotool mousemove " + std::to_string(int(originX + p.x)) + " " + std::to_string(int(originY + p.y));
        std::system(cmd.c_str());
    }
    // Holds the chord for a tenth of a second, as a hand does, within one xdotool run, so that a busy
    // machine cannot stretch the hold into the key's auto-repeat.
    void key(const char* chord) {
        std::system((std::string("xdotool keydown ") + chord + " sleep 0.1 keyup " + chord).c_str());
    }

    // Takes pictures of the window until the picture's rectangle shows what the harness drew there
    // (fewer than 20 pixels differ by more than `tolerance`), for at most 20 seconds: the program
    // draws a change on one of its next frames, and on a loaded machine a frame can take a while.
    // The last picture is kept as program_ui_<name>.png, and on a mismatch the harness's beside it as
    // program_ui_<name>_expected.png; the number of differing pixels is returned.
    size_t waitForPicture(const std::string& name, const Picture& expected, int tolerance = 8) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        size_t differing = size_t(-1);
        RgbaImage image;
        std::string error;
        for (;;) {
            if (!snapshot(name, &image, &error)) {
                ADD_FAILURE() << error;
                return differing;
            }
            differing = differingPixels(image, expected.image, expected.rect, tolerance);
            if (differing < 20u || std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(50ms);
        }
        savePng(image, std::string(ORVA_TEST_ARTIFACT_DIR) + "/program_ui_" + name + ".png");
        if (differing >= 20u)
            savePng(expected.image, std::string(ORVA_TEST_ARTIFACT_DIR) + "/program_ui_" + name + "_expected.png");
        return differing;
    }

    bool snapshot(const std::string& name, RgbaImage* image, std::string* error) {
        const std::string xwd = path(name + ".xwd");
        if (std::system(("xwd -silent -id " + window + " -out '" + xwd + "'").c_str()) != 0) {
            *error = "xwd failed";
            return false;
        }
        std::string bytes;
        return orva::io::readFile(xwd, bytes, error) && decodeXwd(bytes, image, error);
    }

    bool exited(int* status, std::chrono::milliseconds within) {
        if (!orva::test::waitForExit(pid, status, within))
            return false;
        pid = -1;
        return true;
    }

    pid_t pid = -1;
    std::string window;
    int originX = 0, originY = 0;
};

TEST_F(ProgramUi, AddACubeThroughTheMenusThenQuitPastThePrompt) {
    ASSERT_TRUE(haveTool("xdotool") && haveTool("xwd")) << "install xdotool and x11-apps (tools/setup.sh does)";
    Expected e;
    std::string error;
    ASSERT_TRUE(expectedFromHarness(&e, &error)) << error;

    start();
    window = waitForWindow();
    ASSERT_FALSE(window.empty()) << "no window appeared";
    // "X=0\nY=0\nWIDTH=1440\n..." into a map.
    std::map<std::string, int> geometry;
    const std::string lines = capture("xdotool getwindowgeometry --shell " + window) + "\n";
    for (size_t at = 0, end = 0; (end = lines.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string entry = lines.substr(at, end - at);
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            geometry[entry.substr(0, eq)] = std::atoi(entry.c_str() + eq + 1);
    }
    originX = geometry["X"];
    originY = geometry["Y"];
    ASSERT_EQ(geometry["WIDTH"], kWidth);
    ASSERT_EQ(geometry["HEIGHT"], kHeight);
    EXPECT_TRUE(waitForTitle("ORVA 3D Studio - Untitled")) << title();
    std::system(("xdotool windowfocus --sync " + window).c_str());
    // The start-up splash veils the window for 2.1 s and takes the first click: wait until the menu
    // bar shows through it unveiled. The fading veil stays visible (more than 2 levels) until less than
    // 25 ms before the splash ends, and the click is sent after that picture has been read and
    // compared, so it reaches a frame without the splash.
    EXPECT_LT(waitForPicture("started", e.started, 2), 20u) << "the splash still covers the menu bar";

    // Object > Add > Mesh, a picture with the menus open and Cube under the pointer, then Cube.
    clickAt(e.at["Object"]);
    clickAt(e.at["Add"]);
    clickAt(e.at["Mesh"]);
    moveTo(e.at["Cube"]);
    EXPECT_LT(waitForPicture("menus", e.cubeHovered), 20u) << "Object > Add > Mesh > Cube is not shown hovered";
    clickAt(e.at["Cube"]);
    EXPECT_TRUE(waitForTitle("ORVA 3D Studio - Untitled *")) << title();

    // Shift+D over the viewport: the status bar then reads as the harness drew it (the mode,
    // "Duplicated 1 object(s)" and the statistics of seven objects). The viewport takes its
    // shortcuts only when the pointer was over it in the frame before the keys, so the keys wait for
    // the frame that shows the pointer there (the hover disc of the axis indicator).
    moveTo(e.indicator);
    EXPECT_LT(waitForPicture("over_viewport", e.indicatorHovered), 20u) << "no hover disc on the axis indicator";
    key("shift+d");
    EXPECT_LT(waitForPicture("after", e.afterDuplicate), 20u)
        << "the status bar differs from the harness's (see program_ui_after.png and program_ui_after_expected.png)";

    // Ctrl+Q with unsaved changes asks first; "Don't Save" quits.
    key("ctrl+q");
    EXPECT_LT(waitForPicture("prompt", e.prompt), 20u) << "no quit prompt";
    int status = 0;
    EXPECT_FALSE(exited(&status, 0ms)) << "quit without asking";
    clickAt(e.at["Don't Save"]);
    ASSERT_TRUE(exited(&status, 10000ms)) << "still running after Don't Save";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
