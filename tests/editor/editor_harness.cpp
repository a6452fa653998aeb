/*
 * Runs the real Editor in an SDL window with an OpenGL-backed ImGui context so tests can click,
 * type and look at what was drawn. The constructor opens the window, sets ImGui up at the
 * requested display scale, gives the editor services that keep it away from the user's files and
 * the desktop, and hooks a recorder that notes each item ImGui adds, with its rect, label and
 * status. Every input helper queues ImGui events and then runs frames, so a press and its release
 * land in different frames. Lookups read only the items of the last completed frame plus the
 * context's popup stack and tab bars, and the picture helpers read the window's default
 * framebuffer back as an image. FailingFileDialogs answers every dialog request with a failure,
 * handed out in request order.
 */
#include "editor/editor_harness.h"

#include <algorithm>
#include <chrono>

#include <SDL3/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl3.h>

#include "app/platform_services.h"
#include "app/theme.h"
#include "editor/transform_gizmo.h"
#include "io/file_utils.h"
#include "io/image.h"
#include "render/gl_functions.h"

namespace orva::test {

namespace {

// Only letters, digits and space get a key; upper and lower case map to the same key with no
// Shift, and anything else is sent as a character alone.
ImGuiKey keyForChar(char c) {
    if (c >= 'a' && c <= 'z')
        return ImGuiKey(ImGuiKey_A + (c - 'a'));
    if (c >= 'A' && c <= 'Z')
        return ImGuiKey(ImGuiKey_A + (c - 'A'));
    if (c >= '0' && c <= '9')
        return ImGuiKey(ImGuiKey_0 + (c - '0'));
    if (c == ' ')
        return ImGuiKey_Space;
    return ImGuiKey_None;
}

// One key event for each modifier bit set in the chord; the key itself is sent by the caller.
void modifierKeys(ImGuiKeyChord chord, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    if (chord & ImGuiMod_Ctrl)
        io.AddKeyEvent(ImGuiMod_Ctrl, down);
    if (chord & ImGuiMod_Shift)
        io.AddKeyEvent(ImGuiMod_Shift, down);
    if (chord & ImGuiMod_Alt)
        io.AddKeyEvent(ImGuiMod_Alt, down);
    if (chord & ImGuiMod_Super)
        io.AddKeyEvent(ImGuiMod_Super, down);
}

} // namespace

EditorHarness::EditorHarness(HarnessOptions options) {
    setUp(options);
    if (!ok_)
        return;
    // Record every item; a frame's list becomes the "last frame" list when the next one starts.
    recorder_.itemAdded = [this](ImGuiID id, const ImRect& rect, const ImGuiLastItemData* data) {
        // An id already recorded this frame gets its rects updated instead of a second entry; the
        // search runs from the newest entry backwards.
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        for (auto it = items_.rbegin(); it != items_.rend(); ++it)
            if (it->id == id) {
                it->rect = rect;
                it->totalRect = data ? data->Rect : rect;
                return;
            }
        UiItem item;
        item.id = id;
        item.rect = rect;
        item.totalRect = data ? data->Rect : rect;
        // Taken from the window being built when the item is added; an item whose id equals that
        // window's id is the window itself, which the label lookups skip.
        item.window = g.CurrentWindow ? g.CurrentWindow->Name : "";
        item.isWindow = g.CurrentWindow && g.CurrentWindow->ID == id;
        item.disabled = data && (data->ItemFlags & ImGuiItemFlags_Disabled);
        items_.push_back(std::move(item));
    };
    // Status only fills in an item already added this frame; an id that was never added is
    // dropped.
    recorder_.itemInfo = [this](ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
        for (auto it = items_.rbegin(); it != items_.rend(); ++it)
            if (it->id == id) {
                it->label = label ? label : "";
                it->checkable = flags & ImGuiItemStatusFlags_Checkable;
                it->checked = flags & ImGuiItemStatusFlags_Checked;
                it->openable = flags & ImGuiItemStatusFlags_Openable;
                it->inputable = flags & ImGuiItemStatusFlags_Inputable;
                // The width of the visible text only, since CalcTextSize with true stops at a
                // "##".
                it->labelWidth = label ? ImGui::CalcTextSize(label, nullptr, true).x : 0.0f;
                return;
            }
    };
    // From here the context reports its items to recorder_; the destructor unhooks it before the
    // context goes away.
    ui::setItemRecorder(context_, &recorder_);
}

void EditorHarness::setUp(const HarnessOptions& options) {
    width_ = options.width;
    height_ = options.height;
    GlWindowDesc desc;
    desc.title = "orva editor harness";
    desc.width = width_;
    desc.height = height_;
    desc.imgui = true;
    // On any early return ok_ stays false and error_ holds the reason; ok_ is set only when every
    // step succeeded.
    if (!gl_.open(desc, &error_))
        return;

    // As the Application sets ImGui up, at the display scale the test asks for.
    context_ = gl_.imgui();
    iniPath_ = options.iniPath;
    // An empty path makes ImGui neither load nor save a layout; iniPath_ is a member so the
    // pointer stays valid while the context lives.
    ImGui::GetIO().IniFilename = iniPath_.empty() ? nullptr : iniPath_.c_str();
    displayScale_ = options.displayScale;
    setUpEditorInterface(displayScale_);
    // frame() passes this value back to updateInterfaceScale every frame, together with the
    // preferred interface scale.
    appliedScale_ = displayScale_;

    AppServices services = platformServices(&fileDialogs_);
    // Returns false when the test has set no openUrl hook.
    services.openUrl = [this](const std::string& url) { return openUrl && openUrl(url); };
    services.showInFileManager = [this](const std::string& path, std::string* error) {
        if (showInFileManager)
            return showInFileManager(path, error);
        if (error)
            *error = "Show in File Manager is not available: no file manager in tests.";
        return false;
    };
    // Never the user's own preferences: a test gives a file of its own, or runs on the defaults.
    services.preferencesFile = [path = options.preferencesPath] { return path; };
    services.recoveryFolder = [path = options.recoveryFolder] { return path; };
    if (!options.userFolder.empty())
        services.userFolder = [path = options.userFolder](UserFolder) { return path; };
    editor_ = std::make_unique<Editor>(std::move(services));
    if (!editor_->initialize(&error_))
        return;
    if (options.skipSplash)
        editor_->skipSplash();
    ok_ = true;
}

EditorHarness::~EditorHarness() {
    // Made current first, so the editor's shutdown runs against this window's GL context.
    gl_.makeCurrent();
    if (editor_) {
        editor_->shutdown();
        editor_.reset();
    }
    if (context_)
        ui::setItemRecorder(context_, nullptr);
    // Closing the context is also when ImGui writes the layout file, if iniPath_ named one.
    gl_.close(); // the ImGui context writes the layout file
    // SDL stays initialised: other tests of the process keep their own window.
}

void FailingFileDialogs::show(Kind /*kind*/, int tag, const std::vector<Filter>& /*filters*/,
                              const std::string& /*defaultLocation*/) {
    // Every request fails at once; the result carries the caller's tag so the editor can match it
    // to its request.
    Result result;
    result.tag = tag;
    result.failed = true;
    result.error = "no file dialog backend in tests";
    results_.push_back(std::move(result));
}

bool FailingFileDialogs::poll(Result& out) {
    if (results_.empty())
        return false;
    // Results come out oldest first.
    out = std::move(results_.front());
    results_.erase(results_.begin());
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Frames
//-----------------------------------------------------------------------------

bool EditorHarness::finishImports(double seconds) {
    // Frames keep running until no import is left; past the deadline it returns false with the
    // import still running.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (editor_->importRunning()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        frame();
    }
    return true;
}

SDL_WindowID EditorHarness::windowId() const { return SDL_GetWindowID(gl_.window()); }

void EditorHarness::frame(int count) {
    // A harness that failed to set up runs no frames, so calls on it do nothing.
    if (!ok_)
        return;
    gl_.makeCurrent();
    for (int i = 0; i < count; ++i) {
        // Items are gathered afresh each frame and swapped into lastItems_ after rendering, so
        // lookups always see one complete frame.
        items_.clear();
        updateInterfaceScale(displayScale_, editor_->preferences().interfaceScalePercent, appliedScale_);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        // A steady clock: double clicks, hover delays and status ageing do not depend on how busy
        // the machine is.
        ImGui::GetIO().DeltaTime = frameSeconds;
        feed_.deliver(editor_->keyboardSettling(), nullptr);
        ImGui::NewFrame();
        feed_.afterNewFrame();
        TransformGizmo::beginFrame();
        editor_->frame();
        if (afterEditorFrame)
            afterEditorFrame();
        ImGui::Render();
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(gl_.window(), &w, &h);
        // Drawn into the window's default framebuffer at its pixel size, the same buffer
        // readPixels reads.
        gl::glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::glViewport(0, 0, w, h);
        gl::glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
        gl::glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        lastItems_.swap(items_);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Mouse and keyboard
//-----------------------------------------------------------------------------

void EditorHarness::moveMouse(ImVec2 pos) {
    ImGui::SetCurrentContext(context_);
    // The move gets a frame of its own, so hover is settled before any button event.
    ImGui::GetIO().AddMousePosEvent(pos.x, pos.y);
    frame();
}

void EditorHarness::click(ImVec2 pos, ImGuiMouseButton button) {
    moveMouse(pos);
    // Press and release fall in separate frames; the extra frame after the release lets what the
    // click opened or changed be drawn and recorded.
    ImGui::GetIO().AddMouseButtonEvent(button, true);
    frame();
    ImGui::GetIO().AddMouseButtonEvent(button, false);
    frame();
    frame();
}

void EditorHarness::doubleClick(ImVec2 pos) {
    moveMouse(pos);
    // Two press-release pairs only frames apart; with the fixed frame time the gap between them is
    // the same on every machine.
    for (int i = 0; i < 2; ++i) {
        ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
        frame();
        ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
        frame();
    }
    frame();
}

void EditorHarness::drag(ImVec2 from, ImVec2 to, int steps) {
    moveMouse(from);
    ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
    frame();
    // Each step moves the mouse by an equal share and runs one frame; with steps 0 or less the
    // button is released where it went down.
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        moveMouse(ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
    }
    ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    frame();
    frame();
}

void EditorHarness::press(ImGuiKeyChord chord) {
    ImGui::SetCurrentContext(context_);
    // The key is the chord with its modifier bits cleared; modifiers go down a frame before the
    // key and up a frame after it, so shortcuts see them held.
    const ImGuiKey key = ImGuiKey(chord & ~ImGuiMod_Mask_);
    if (chord & ImGuiMod_Mask_) {
        modifierKeys(chord, true);
        frame();
    }
    ImGui::GetIO().AddKeyEvent(key, true);
    frame();
    ImGui::GetIO().AddKeyEvent(key, false);
    frame();
    if (chord & ImGuiMod_Mask_) {
        modifierKeys(chord, false);
        frame();
    }
}

void EditorHarness::type(std::string_view text) {
    ImGui::SetCurrentContext(context_);
    for (char c : text) {
        const ImGuiKey key = keyForChar(c);
        ImGuiIO& io = ImGui::GetIO();
        if (key != ImGuiKey_None)
            io.AddKeyEvent(key, true);
        // The cast keeps bytes above 127 from turning negative; a multibyte character arrives as
        // several single bytes.
        io.AddInputCharacter(static_cast<unsigned char>(c));
        frame();
        if (key != ImGuiKey_None)
            io.AddKeyEvent(key, false);
        frame();
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Items of the last frame
//-----------------------------------------------------------------------------

// Menus nest: of several items with the label, the one in the deepest open popup wins (the
// "Mesh" of Object > Add rather than the menu bar's), then the last one drawn.
const UiItem* EditorHarness::find(std::string_view label) const {
    // Items outside any open popup have depth 0; an item in popup i of the open stack gets depth i
    // + 1, and >= lets a later item of equal depth win.
    const UiItem* best = nullptr;
    int bestDepth = -1;
    for (const UiItem& item : lastItems_) {
        if (item.isWindow || item.label != label)
            continue;
        int depth = 0;
        for (int i = 0; i < context_->OpenPopupStack.Size; ++i) {
            const ImGuiWindow* popup = context_->OpenPopupStack[i].Window;
            if (popup && item.window == popup->Name)
                depth = i + 1;
        }
        if (depth >= bestDepth) {
            best = &item;
            bestDepth = depth;
        }
    }
    return best;
}

const UiItem* EditorHarness::findIn(std::string_view window, std::string_view label) const {
    // Searched from the newest item, so the last one drawn with that label wins.
    for (auto it = lastItems_.rbegin(); it != lastItems_.rend(); ++it)
        if (!it->isWindow && it->window == window && it->label == label)
            return &*it;
    return nullptr;
}

const UiItem* EditorHarness::findTab(std::string_view label) const {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    // Tab names come from the context's tab bars; the match is then looked up among the last
    // frame's items. Within a bar the last matching tab wins, and the first bar with a match ends
    // the search.
    ImGuiID id = 0;
    for (int n = 0; n < context_->TabBars.GetMapSize() && !id; ++n) {
        ImGuiTabBar* bar = context_->TabBars.TryGetMapData(n);
        if (!bar)
            continue;
        for (ImGuiTabItem& tab : bar->Tabs)
            if (label == ImGui::TabBarGetTabName(bar, &tab))
                id = tab.ID;
    }
    // The caller's current context is restored, as windowRect and isPopupOpen also do.
    ImGui::SetCurrentContext(previous);
    return id ? findId(id) : nullptr;
}

std::vector<const UiItem*> EditorHarness::findAll(std::string_view label) const {
    std::vector<const UiItem*> found;
    for (const UiItem& item : lastItems_)
        if (!item.isWindow && item.label == label)
            found.push_back(&item);
    return found;
}

const UiItem* EditorHarness::findId(ImGuiID id) const {
    for (auto it = lastItems_.rbegin(); it != lastItems_.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

bool EditorHarness::clickItem(std::string_view label) {
    const UiItem* item = find(label);
    // Tabs are the fallback when no item carries the label.
    if (!item)
        item = findTab(label);
    if (!item)
        return false;
    click(item->rect.GetCenter());
    return true;
}

bool EditorHarness::openMenus(const std::string_view* begin, const std::string_view* end) {
    for (const std::string_view* label = begin; label != end; ++label) {
        // The path starts in the main menu bar, whatever the panels call their own items.
        const UiItem* item = label == begin ? findIn("##MainMenuBar", *label) : find(*label);
        if (!item)
            return false;
        // A click on the title of a menu that is already open would close it.
        if (!isMenuOpen(item->id))
            click(item->rect.GetCenter());
    }
    return true;
}

bool EditorHarness::openMenu(std::initializer_list<std::string_view> path) {
    return openMenus(path.begin(), path.end());
}

bool EditorHarness::clickMenu(std::initializer_list<std::string_view> path) {
    // An empty path fails; every label but the last is opened as a menu and the last one is
    // clicked.
    if (path.size() == 0 || !openMenus(path.begin(), path.end() - 1))
        return false;
    return clickItem(*(path.end() - 1));
}

bool EditorHarness::isMenuOpen(ImGuiID menuId) const {
    for (const ImGuiPopupData& popup : context_->OpenPopupStack)
        if (popup.PopupId == menuId)
            return true;
    return false;
}

void EditorHarness::closeMenus() { click(ImVec2(float(width_) * 0.5f, float(height_) - 4.0f)); }

//-----------------------------------------------------------------------------
// [SECTION] Windows
//-----------------------------------------------------------------------------

bool EditorHarness::windowRect(const char* name, ImRect* rect) const {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    ImGuiWindow* window = ImGui::FindWindowByName(name);
    // Active means ImGui drew the window in the current or last frame; a window not drawn leaves
    // rect untouched.
    const bool drawn = window && window->Active;
    if (drawn && rect)
        *rect = window->Rect();
    ImGui::SetCurrentContext(previous);
    return drawn;
}

ImVec2 EditorHarness::windowCentre(const char* name) const {
    ImRect rect;
    // For a window not drawn the rect stays default-constructed, so the centre is (0, 0).
    windowRect(name, &rect);
    return rect.GetCenter();
}

bool EditorHarness::isPopupOpen(const char* name) const {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    const ImGuiContext& g = *context_;
    bool open = false;
    for (const ImGuiPopupData& popup : g.OpenPopupStack)
        if (popup.Window && std::string_view(popup.Window->Name).find(name) != std::string_view::npos)
            open = true;
    ImGui::SetCurrentContext(previous);
    return open;
}

//-----------------------------------------------------------------------------
// [SECTION] Pictures
//-----------------------------------------------------------------------------

bool EditorHarness::readPixels(io::RgbaImage* image) {
    if (!ok_ || !image)
        return false;
    gl_.makeCurrent();
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(gl_.window(), &w, &h);
    // Four bytes per pixel, with pack alignment 1 so rows are packed with no padding.
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    gl::glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL rows run bottom-up; an image's top-down. Opaque, as the window shows it.
    image->width = w;
    image->height = h;
    image->pixels.resize(rows.size());
    const size_t row = size_t(w) * 4;
    // Image row y takes GL row h - 1 - y; for h = 3, row 0 comes from GL row 2.
    for (int y = 0; y < h; ++y)
        std::copy_n(rows.data() + size_t(h - 1 - y) * row, row, image->pixels.data() + size_t(y) * row);
    for (size_t i = 3; i < image->pixels.size(); i += 4)
        image->pixels[i] = 255;
    return true;
}

bool EditorHarness::saveScreenshot(const std::string& path, std::string* error) {
    io::RgbaImage image;
    std::vector<uint8_t> png;
    // A failure to read and a failure to encode give the same message.
    if (!readPixels(&image) || !io::encodePng(image, png)) {
        if (error)
            *error = "could not read or encode the window's pixels";
        return false;
    }
    return io::writeFileAtomic(path, png.data(), png.size(), error);
}

} // namespace orva::test
