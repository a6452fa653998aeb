// Input on slow frames (a large scene on software GL): the platform's events go through the
// program's own feed (app/event_feed.h) while each frame takes half a second of ImGui time, so
// several keys or both presses of a double click arrive between two frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <SDL3/SDL.h>

#include "editor/editor_harness.h"
#include "editor/file_browser.h"
#include "support/temp_dir.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

constexpr float kSlowFrameSeconds = 0.5f; // longer than ImGui's double-click time (0.3 s)

class SlowFrames : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dir = fs::canonical(dir);
        fs::create_directories(dir / "models");
        // The file browser opens here: short paths to type.
        HarnessOptions options;
        options.userFolder = dir.string();
        harness = std::make_unique<EditorHarness>(options);
        h = harness.get();
        ASSERT_TRUE(h->ok()) << h->error();
        h->editor().preferences().askImportOptions = false;
        h->frame(2);
    }

    SDL_Event key(SDL_Keycode code, bool down, SDL_Keymod mod = SDL_KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        e.key.windowID = h->windowId();
        e.key.key = code;
        e.key.scancode = SDL_GetScancodeFromKey(code, nullptr);
        e.key.mod = mod;
        e.key.down = down;
        return e;
    }
    // What a keyboard sends for each character: the key, the character, the key's release.
    void type(const std::string& text) {
        for (char c : text) {
            const SDL_Keycode code = SDL_Keycode(static_cast<unsigned char>(c));
            h->events().push(key(code, true));
            const char chars[2] = {c, 0};
            SDL_Event t{};
            t.type = SDL_EVENT_TEXT_INPUT;
            t.text.windowID = h->windowId();
            t.text.text = chars; // copied by push
            h->events().push(t);
            h->events().push(key(code, false));
        }
    }
    void press(SDL_Keycode code) {
        h->events().push(key(code, true));
        h->events().push(key(code, false));
    }
    void mouse(SDL_EventType type, ImVec2 at, int clicks = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_EVENT_MOUSE_MOTION) {
            e.motion.windowID = h->windowId();
            e.motion.x = at.x;
            e.motion.y = at.y;
        } else {
            e.button.windowID = h->windowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
            e.button.clicks = Uint8(clicks);
            e.button.x = at.x;
            e.button.y = at.y;
        }
        h->events().push(e);
    }
    // Slow frames until everything queued has reached ImGui, and two more for what it caused.
    void drain() {
        h->frameSeconds = kSlowFrameSeconds;
        for (int i = 0; i < 400 && h->events().pending(); ++i)
            h->frame();
        h->frame(2);
        h->frameSeconds = EditorHarness::kFrameSeconds;
    }
    // The built-in file browser of File > Import, in `dir`.
    FileBrowser& browser() {
        EXPECT_TRUE(h->clickMenu({"File", "Import", "Wavefront OBJ (.obj)..."}));
        h->frame(2);
        FileBrowser& b = h->editor().fileBrowser();
        EXPECT_TRUE(b.isOpen());
        return b;
    }

    std::unique_ptr<EditorHarness> harness;
    EditorHarness* h = nullptr;
};

// Both presses of a double click reach frames a second apart: the platform's click count opens the
// folder all the same (ImGui's own count, by frame times, saw two single clicks).
TEST_F(SlowFrames, DoubleClickOpensAFolder) {
    FileBrowser& b = browser();
    ASSERT_EQ(b.folder(), dir.string());
    const UiItem* models = h->find("models");
    ASSERT_NE(models, nullptr);
    const ImVec2 at = models->rect.GetCenter();
    mouse(SDL_EVENT_MOUSE_MOTION, at);
    mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, at, 1);
    mouse(SDL_EVENT_MOUSE_BUTTON_UP, at, 1);
    mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, at, 2);
    mouse(SDL_EVENT_MOUSE_BUTTON_UP, at, 2);
    drain();
    EXPECT_EQ(b.folder(), (dir / "models").string());

}

// A path typed in one go into the path bar, then a folder entered with Enter and a name typed
// straight after it: every character lands, in order, though the bar takes the keyboard back a
// frame or two after the Enter.
TEST_F(SlowFrames, TypedPathReachesTheBarInOrder) {
    FileBrowser& b = browser();
    h->press(ImGuiMod_Ctrl | ImGuiKey_A);
    type("models/files/grid.obj");
    drain();
    EXPECT_EQ(b.pathText(), "models/files/grid.obj");

    h->press(ImGuiMod_Ctrl | ImGuiKey_A);
    type("models");
    press(SDLK_RETURN);
    type("grid.obj");
    drain();
    ASSERT_EQ(b.folder(), (dir / "models").string());
    // What Enter would open now: the bar's text, relative to the folder shown.
    const fs::path bar(b.pathText());
    EXPECT_EQ((bar.is_relative() ? fs::path(b.folder()) / bar : bar).string(), (dir / "models" / "grid.obj").string())
        << "the bar reads " << b.pathText();
}

// Characters exist only while the platform's text input is on. ImGui's backend turns it off
// whenever no field is active, so keys typed while a dialog is still opening, or while a field takes
// the keyboard back, had no characters at all; the program keeps it on.
TEST_F(SlowFrames, TextInputStaysOnWithoutAnActiveField) {
    SDL_Window* window = SDL_GetWindowFromID(h->windowId());
    ASSERT_NE(window, nullptr);
    EventFeed::keepTextInputOn(window);
    FileBrowser& b = browser();
    h->frame(2);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the path bar has the keyboard";
    h->press(ImGuiKey_Escape);
    h->frame(2);
    ASSERT_FALSE(b.isOpen());
    ASSERT_FALSE(ImGui::GetIO().WantTextInput);
    EXPECT_TRUE(SDL_TextInputActive(window));
}

} // namespace
} // namespace orva::test
