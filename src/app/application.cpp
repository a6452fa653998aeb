/*
 * Runs the editor's desktop window. initialize picks the window size (a size given at launch, a
 * fixed size for screenshots, or the place stored in the preferences checked against the
 * displays), opens the OpenGL window and Dear ImGui, then builds the file dialogs and the editor.
 * run drives frames until the editor asks to quit or a scripted capture is taken; between frames
 * it sleeps until an SDL event, the editor's own next frame or an outside change. While the window
 * is neither maximised nor fullscreen, each frame records its rect in normalRect_, which
 * saveWindowPlace writes to the preferences on exit.
 */
#include "app/application.h"

#include <algorithm>

#include <cstdio>
#include <vector>

#include <SDL3/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl3.h>
#include <imgui.h>

#include "app/branding.h"
#include "app/event_feed.h"
#include "app/file_dialogs.h"
#include "app/platform_services.h"
#include "app/theme.h"
#include "editor/editor.h"
#include "editor/transform_gizmo.h"
#include "io/bmp.h"
#include "io/file_utils.h"
#include "io/preferences.h"
#include "render/gl_functions.h"
#include "version.h"

namespace orva {

Application::Application() = default;

Application::~Application() { shutdown(); }

// Returns each display's usable bounds with the primary display moved to the front; displays whose
// usable bounds SDL cannot report are left out, and a failed display query gives an empty list.
std::vector<ScreenRect> Application::usableDisplayBounds() {
    std::vector<ScreenRect> bounds;
    const SDL_DisplayID primary = SDL_GetPrimaryDisplay();
    int count = 0;
    SDL_DisplayID* displays = SDL_GetDisplays(&count);
    for (int i = 0; displays && i < count; ++i) {
        SDL_Rect r{};
        if (!SDL_GetDisplayUsableBounds(displays[i], &r))
            continue;
        const ScreenRect rect{r.x, r.y, r.w, r.h};
        if (displays[i] == primary)
            bounds.insert(bounds.begin(), rect);
        else
            bounds.push_back(rect);
    }
    SDL_free(displays);
    return bounds;
}

// Stores normalRect_ rather than the current size, so a maximised window keeps the size it
// restores to. Nothing is saved until a frame has filled normalRect_ with a positive width and
// height.
void Application::saveWindowPlace() {
    if (!editor || !glWindow.window() || normalRect_.w <= 0 || normalRect_.h <= 0)
        return;
    io::Preferences& prefs = editor->preferences();
    prefs.windowX = normalRect_.x;
    prefs.windowY = normalRect_.y;
    prefs.windowWidth = normalRect_.w;
    prefs.windowHeight = normalRect_.h;
    prefs.windowMaximized = (SDL_GetWindowFlags(glWindow.window()) & SDL_WINDOW_MAXIMIZED) != 0;
    editor->savePreferences();
}

bool Application::initialize(const LaunchOptions& options, std::string* error) {
    SDL_SetAppMetadata(kAppName, kAppVersion, "studio.orva.editor");
    GlWindowDesc desc;
    desc.title = kAppName;
    // Size comes from one of three sources. A launch size is used only when both width and height
    // are positive; otherwise a screenshot run gets the fixed size; otherwise the stored place is
    // used.
    if (options.windowWidth > 0 && options.windowHeight > 0) {
        desc.width = options.windowWidth;
        desc.height = options.windowHeight;
    } else if (!options.screenshotPath.empty()) {
        // Screenshots come out the same on every machine: 1440 x 900 points.
        desc.width = 1440;
        desc.height = 900;
        desc.scaleToDisplay = true;
    } else {
        // Where the window was when the program last closed, if that is still on a display;
        // otherwise a size that suits the primary display. The editor reads the preferences again
        // and reports a broken file once.
        if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
            if (error)
                *error = std::string("SDL_Init failed: ") + SDL_GetError();
            return false;
        }
        const io::Preferences prefs = io::loadPreferences(io::preferencesPath());
        StoredWindow stored;
        stored.rect = {prefs.windowX, prefs.windowY, prefs.windowWidth, prefs.windowHeight};
        stored.maximized = prefs.windowMaximized;
        const WindowPlacement place = placeWindow(usableDisplayBounds(), stored);
        desc.width = place.rect.w;
        desc.height = place.rect.h;
        desc.positioned = true;
        desc.x = place.rect.x;
        desc.y = place.rect.y;
        desc.maximized = place.maximized;
    }
    desc.resizable = true;
    desc.highPixelDensity = true;
    desc.minWidth = 800;
    desc.minHeight = 500;
    desc.vsync = true;
    if (!glWindow.open(desc, error))
        return false;

    auto glText = [](GLenum name) {
        const GLubyte* s = gl::glGetString(name);
        return s ? reinterpret_cast<const char*>(s) : "";
    };
    std::printf("%s %s\nOpenGL %s | %s | %s\n", kAppName, kAppVersion, glText(GL_VERSION), glText(GL_RENDERER),
                glText(GL_VENDOR));
    std::fflush(stdout);

    if (!glWindow.startImgui(error))
        return false;
    // The path lives in the member iniPath because ImGui keeps only the char pointer, so the
    // string must outlive ImGui's use of it.
    if (char* pref = SDL_GetPrefPath("ORVA", kAppName)) {
        iniPath = std::string(pref) + "layout.ini";
        SDL_free(pref);
        ImGui::GetIO().IniFilename = iniPath.c_str();
    }
    // A scalePercent of 0 means 100 here, while in the frame loop it means the user's preference.
    setUpEditorInterface(interfaceScale(glWindow.displayScale(), options.scalePercent ? options.scalePercent : 100));

    // Without a decodable icon the window keeps the system's.
    if (SDL_Surface* icon = Branding::loadSurface("icon_256.png")) {
        SDL_SetWindowIcon(glWindow.window(), icon);
        SDL_DestroySurface(icon);
    }

    fileDialogs = std::make_unique<FileDialogService>(glWindow.window());
    editor = std::make_unique<Editor>(platformServices(fileDialogs.get()));
    if (!editor->initialize(error))
        return false;

    SDL_ShowWindow(glWindow.window());
    return true;
}

int Application::run(const LaunchOptions& options) {
    std::string error;
    if (!initialize(options, &error)) {
        std::fprintf(stderr, "%s: %s\n", kAppName, error.c_str());
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kAppName, error.c_str(), nullptr);
        shutdown();
        return 1;
    }
    // Order matters: the splash is skipped before a file from the command line is opened, and only
    // interactive runs start a session.
    if (!options.screenshotPath.empty())
        editor->skipSplash();
    if (!options.path.empty())
        editor->handleDroppedFile(options.path);
    // Auto-save and crash recovery belong to the user's sessions, not to scripted runs.
    if (options.screenshotPath.empty())
        editor->startSession(options.autosaveSeconds);

    int frame = 0;
    std::string lastTitle;
    SDL_Window* window = glWindow.window();
    const SDL_WindowID windowId = SDL_GetWindowID(window);
    // Frames are drawn while the user works and for a moment after the last event (hover effects,
    // tooltips, popups settle); then the loop sleeps until an event, the editor's next frame of its
    // own, or an outside change seen by a check every kIdleCheckMs. A scripted run draws every frame.
    constexpr Uint64 kBusyAfterInputMs = 1000;
    constexpr int kBusyAfterInputFrames = 6; // on a slow renderer a second may hold only a few frames
    constexpr Uint64 kIdleCheckMs = 250;
    const bool scripted = !options.screenshotPath.empty();
    // The display's scale (which changes when the window moves to another display, and the event
    // of that change wakes this loop) and the user's "Interface scale" take effect on the next frame.
    float appliedScale = 0.0f; // applied by the first frame, when the preferences are known
    // busyUntil and busyFrames keep frames coming after input; the loop may sleep only once both
    // the second has passed and six frames have been drawn.
    Uint64 busyUntil = 0;
    int busyFrames = 0;
    Uint64 lastFrameTicks = 0;
    double editorWait = 0.0;
    EventFeed feed;
    EventFeed::keepTextInputOn(window);
    for (;;) {
        bool input = false;
        auto seen = [&](const SDL_Event& e) {
            input = true;
            if (e.type == SDL_EVENT_DROP_FILE && e.drop.data)
                editor->handleDroppedFile(e.drop.data);
            else if (e.type == SDL_EVENT_QUIT)
                editor->requestQuit();
            else if (e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED && e.window.windowID == windowId)
                editor->requestQuit();
        };
        // Example: with editorWait 0.5 the deadline is 500 ms after the last frame, waited in
        // slices of at most 250 ms with an outside-change check after each. An editorWait of 0
        // makes the deadline already past, so there is no wait. Waits are capped at an hour.
        if (!scripted && !feed.pending() && SDL_GetTicks() >= busyUntil && busyFrames <= 0) {
            const double waitMs = std::min(editorWait, 3600.0) * 1000.0;
            const Uint64 due = lastFrameTicks + Uint64(waitMs);
            for (;;) {
                const Uint64 now = SDL_GetTicks();
                if (now >= due)
                    break;
                const Sint32 wait = Sint32(std::min<Uint64>(due - now, kIdleCheckMs));
                SDL_Event event{};
                if (SDL_WaitEventTimeout(&event, wait)) {
                    // The waking event goes into the feed so that deliver below hands it to the
                    // editor instead of dropping it.
                    feed.push(event);
                    break;
                }
                if (editor->outsideChanged())
                    break;
            }
        }
        feed.pumpPlatform();
        feed.deliver(editor->keyboardSettling(), seen);
        // Any delivered event restarts both busy counters.
        if (input) {
            busyUntil = SDL_GetTicks() + kBusyAfterInputMs;
            busyFrames = kBusyAfterInputFrames;
        }
        // A minimised window builds no frames, and they do not count towards the capture.
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) {
            SDL_Delay(16);
            continue;
        }

        updateInterfaceScale(glWindow.displayScale(),
                             options.scalePercent ? options.scalePercent : editor->preferences().interfaceScalePercent,
                             appliedScale);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        ImGui::NewFrame();
        feed.afterNewFrame();
        TransformGizmo::beginFrame();
        editor->frame();
        ImGui::Render();

        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window, &w, &h);
        gl::glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::glViewport(0, 0, w, h);
        gl::glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
        gl::glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        ++frame;
        // The capture reads the buffer just drawn, before the swap presents it.
        const bool capture = !options.screenshotPath.empty() && frame == options.frames;
        if (capture)
            saveScreenshot(options.screenshotPath);
        SDL_GL_SwapWindow(window);

        std::string title = editor->windowTitle();
        if (title != lastTitle) {
            SDL_SetWindowTitle(window, title.c_str());
            lastTitle = std::move(title);
        }
        // Only a window that is neither maximised nor fullscreen updates normalRect_, so the
        // stored rect is the last one the user sized.
        if (!scripted && !(SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN))) {
            SDL_GetWindowPosition(window, &normalRect_.x, &normalRect_.y);
            SDL_GetWindowSize(window, &normalRect_.w, &normalRect_.h);
        }
        if (capture || editor->shouldQuit)
            break;
        editorWait = editor->secondsUntilNextFrame();
        // busyFrames may go below zero; the sleep test only asks for <= 0.
        --busyFrames;
        lastFrameTicks = SDL_GetTicks();
    }
    if (!scripted)
        saveWindowPlace();
    shutdown();
    return 0;
}

bool Application::saveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(glWindow.window(), &w, &h);
    // A negative size counts as zero, and an empty buffer skips the read. A pack alignment of 1
    // makes the rows fill the buffer without padding.
    std::vector<uint8_t> pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0) * 4, 0);
    if (!pixels.empty()) {
        gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl::glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    const std::vector<uint8_t> bmp = io::encodeBmp32(pixels.data(), w, h);
    std::string error;
    if (!io::writeFileAtomic(path, bmp.data(), bmp.size(), &error)) {
        std::fprintf(stderr, "Screenshot failed: %s\n", error.c_str());
        return false;
    }
    std::printf("Screenshot written to %s\n", path.c_str());
    std::fflush(stdout);
    return true;
}

// Called from run's exit paths and again by the destructor; after the first call editor is null,
// so its shutdown runs only once.
void Application::shutdown() {
    if (editor) {
        editor->shutdown();
        editor.reset();
    }
    glWindow.close();
    SDL_Quit();
}

} // namespace orva
