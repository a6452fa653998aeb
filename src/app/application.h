#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/gl_window.h"
#include "app/launch_options.h"
#include "app/window_placement.h"

namespace orva {

class Editor;
class FileDialogService;

// Owns the window, the OpenGL 3.3 core context, the ImGui context with its SDL3 and OpenGL3
// backends, the native file dialogs and the Editor; runs the frame loop on the main thread.
class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Brings up SDL, the window, the GL context and table, ImGui and the Editor. An interactive
    // run opens the window where it was last closed (or at a size that suits the display); a
    // screenshot run at options.windowWidth x windowHeight, 1440 x 900 by default. On failure
    // fills `error` and returns false; what was created stays until `shutdown`.
    bool initialize(const LaunchOptions& options, std::string* error);
    // Initialises, loops until the editor confirms quitting or the screenshot frame was
    // captured, shuts down. 0 after a normal end (whether or not a screenshot could be
    // written), 1 when initialisation failed.
    int run(const LaunchOptions& options);
    // Reads back the current framebuffer (the whole window, interface included) and writes it
    // to `path` as a 32-bit BMP, whatever the extension. Returns the result of the write.
    bool saveScreenshot(const std::string& path);
    // Releases everything in reverse order of creation; safe to call more than once.
    void shutdown();

    GlWindow glWindow;
    std::unique_ptr<FileDialogService> fileDialogs; // the editor's; outlives it
    std::unique_ptr<Editor> editor;
    std::string iniPath; // ImGui keeps a pointer to these characters

private:
    // The usable bounds of every display, the primary first.
    static std::vector<ScreenRect> usableDisplayBounds();
    // Puts the window's place into the preferences and writes them.
    void saveWindowPlace();

    ScreenRect normalRect_; // the window's last place while neither maximised nor minimised
};

} // namespace orva
