#pragma once

#include <initializer_list>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/event_feed.h"
#include "app/gl_window.h"
#include "editor/editor.h"
#include "editor/item_recorder.h"
#include "io/image.h"

// Drives the real Editor the way the Application does, without showing anything: a hidden SDL
// window with an OpenGL 3.3 context (under Xvfb in the test script), an ImGui context with the
// editor theme, the SDL3 and OpenGL3 backends, and frames fed with simulated mouse and keyboard
// events. The editor gets the program's services (QR codes, branding, folders) except two fakes:
// file dialogs that always fail and a browser that a test controls (openUrl). Every item ImGui lays out is recorded, so a test clicks menus, buttons and tabs by their
// labels where they really are on screen.
//
//   orva::test::EditorHarness h;
//   ASSERT_TRUE(h.ok()) << h.error();
//   h.frame(2);
//   ASSERT_TRUE(h.clickMenu({"Object", "Add", "Mesh", "Cube"}));
//   EXPECT_EQ(h.editor().windowTitle(), "ORVA 3D Studio - Untitled *");
//
// Coordinates are screen pixels of the window (at any display scale). Input helpers run the
// frames they need, so what they did is visible when they return. ImGui time advances by
// kFrameSeconds per frame. One harness at a time.
namespace orva::test {

struct HarnessOptions {
    int width = 1440;
    int height = 900;
    // The layout file; empty for none (every run starts with the default layout).
    std::string iniPath;
    // Start without the splash, as a screenshot run does.
    bool skipSplash = true;
    // The preferences file the editor reads and writes; empty: the defaults, nothing written.
    std::string preferencesPath = {};
    // The display's scale as the editor sees it (1.5 for a 150 % display): the interface is drawn
    // at this times the "Interface scale" preference, as in the program. The window keeps its
    // size in pixels.
    float displayScale = 1.0f;
    // The recovery folder of auto-save and crash recovery; empty: neither (never the user's own).
    std::string recoveryFolder = {};
    // The user's home and documents folder, where the file browser opens first; empty: the real ones.
    std::string userFolder = {};
};

// The file dialogs of a machine without a dialog backend: every dialog fails at once, so the
// editor's in-app file browser stands in for it.
class FailingFileDialogs final : public FileDialogs {
public:
    void show(Kind kind, int tag, const std::vector<Filter>& filters, const std::string& defaultLocation) override;
    bool poll(Result& out) override;
    bool pending() const override { return false; }
    bool chooseDirectory(std::string& /*path*/) const override { return false; }

private:
    std::vector<Result> results_;
};

// An item drawn in the last frame.
struct UiItem {
    ImGuiID id = 0;
    ImRect rect;        // screen pixels
    std::string label;  // as passed to the widget, "##" suffixes included; empty when it has none
    std::string window; // the name of the window it was drawn in
    bool disabled = false;
    bool checkable = false; // menu items with a tick and check boxes
    bool checked = false;
    bool isWindow = false; // the window itself (labelled with its name), not an item in it
    bool openable = false; // menus and tree nodes
    bool inputable = false; // fields (text, numbers, drags, sliders): the label sits beside the frame
    // The whole item with its label, where that differs from `rect` (a field's label beside its
    // frame, say); else `rect`.
    ImRect totalRect;
    float labelWidth = 0.0f; // the visible part of the label in the item's font, in pixels
};

class EditorHarness {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    explicit EditorHarness(HarnessOptions options = {});
    ~EditorHarness();
    EditorHarness(const EditorHarness&) = delete;
    EditorHarness& operator=(const EditorHarness&) = delete;

    // False when the window, the GL context, the backends or the editor could not be set up.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    Editor& editor() { return *editor_; }
    Document& document() { return editor_->document(); }

    // [SECTION] Frames
    // Runs `count` whole frames: backends, ImGui::NewFrame, the gizmo frame, Editor::frame, the
    // test's own interface (afterEditorFrame), ImGui::Render and the draw into the window.
    void frame(int count = 1);
    // Runs frames until no model import is running, or until `seconds` have passed (false then).
    // Imports run on a worker; even a small file may take more than a frame on a loaded machine.
    bool finishImports(double seconds = 120.0);
    // Seconds of ImGui time each frame takes (kFrameSeconds unless a test slows the frames down).
    float frameSeconds = kFrameSeconds;
    // The platform's events, queued as the program's loop queues SDL's: each frame hands them to
    // ImGui by the program's rules (app/event_feed.h). The helpers below feed ImGui directly.
    EventFeed& events() { return feed_; }
    // The window events are addressed to (SDL_Event's windowID).
    SDL_WindowID windowId() const;
    // Extra interface a test draws after the editor each frame (a text field, say).
    std::function<void()> afterEditorFrame;
    // What the editor's "open in the browser" does: no browser ever starts from a test. Unset, the
    // browser cannot be opened; a test sets it to see the addresses and say whether it worked.
    std::function<bool(const std::string& url)> openUrl;
    // What the editor's "Show in File Manager" does: unset, no file manager is there.
    std::function<bool(const std::string& path, std::string* error)> showInFileManager;

    // [SECTION] Mouse and keyboard
    void moveMouse(ImVec2 pos);
    // Moves there, presses and releases (a frame each), then one more frame.
    void click(ImVec2 pos, ImGuiMouseButton button = ImGuiMouseButton_Left);
    // Two clicks in quick succession (well within ImGui's double-click time).
    void doubleClick(ImVec2 pos);
    // Left drag from `from` to `to` in `steps` moves.
    void drag(ImVec2 from, ImVec2 to, int steps = 4);
    // A chord such as ImGuiMod_Ctrl | ImGuiKey_Z: modifiers down, key down, key up, modifiers up.
    void press(ImGuiKeyChord chord);
    // Types ASCII text as key presses with their characters (letters, digits and space).
    void type(std::string_view text);

    // [SECTION] Items of the last frame
    // The last item drawn with this label (the one in the topmost open menu, say); null when none.
    // Windows are not items here, and tabs are found with findTab.
    const UiItem* find(std::string_view label) const;
    // The last item with this label drawn in the window named `window` ("##MainMenuBar", say).
    const UiItem* findIn(std::string_view window, std::string_view label) const;
    // The tab drawn with this label in the last frame (a tab strip of the dock layout, say).
    const UiItem* findTab(std::string_view label) const;
    // Every item with this label, in drawing order (rows of a list drawn with the same "##" label).
    std::vector<const UiItem*> findAll(std::string_view label) const;
    const UiItem* findId(ImGuiID id) const;
    // Clicks the centre of the item (or else of the tab); false when none has that label.
    bool clickItem(std::string_view label);
    // Opens each menu of the path from the main menu bar, then clicks its last item. False (with
    // the menus left as they are) when some label is missing.
    bool clickMenu(std::initializer_list<std::string_view> path);
    // Opens each menu of the path and leaves them open, so a test can read the items.
    bool openMenu(std::initializer_list<std::string_view> path);
    // Closes open menus as a user does: a click on the status bar, where nothing reacts.
    void closeMenus();
    const std::vector<UiItem>& items() const { return lastItems_; }
    ImGuiContext* context() const { return context_; }

    // [SECTION] Windows
    // The rectangle of a window drawn in the last frame; false when it was not drawn.
    bool windowRect(const char* name, ImRect* rect) const;
    ImVec2 windowCentre(const char* name) const;
    // A popup (a modal, say) whose window name contains `name` is open.
    bool isPopupOpen(const char* name) const;
    // The menu opened by the menu item `menuId` is open.
    bool isMenuOpen(ImGuiID menuId) const;

    // [SECTION] Pictures
    // The last frame as drawn into the window: RGBA, top row first, opaque.
    bool readPixels(io::RgbaImage* image);
    // Writes the last frame, as drawn into the window, to a PNG file.
    bool saveScreenshot(const std::string& path, std::string* error = nullptr);

private:
    void setUp(const HarnessOptions& options);
    bool openMenus(const std::string_view* begin, const std::string_view* end);

    bool ok_ = false;
    std::string error_;
    std::string iniPath_; // ImGui keeps a pointer to these characters
    int width_ = 0;
    int height_ = 0;
    float displayScale_ = 1.0f;
    float appliedScale_ = 1.0f; // the interface scale the theme was last applied at
    GlWindow gl_;
    ImGuiContext* context_ = nullptr; // gl_'s
    FailingFileDialogs fileDialogs_;
    std::unique_ptr<Editor> editor_;
    ui::ItemRecorder recorder_;
    EventFeed feed_;
    std::vector<UiItem> items_;     // being recorded this frame
    std::vector<UiItem> lastItems_; // of the last whole frame
};

} // namespace orva::test
