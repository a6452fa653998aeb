#pragma once

#include <string>

struct SDL_Window;
struct SDL_GLContextState;
struct ImGuiContext;

// One SDL window with an OpenGL 3.3 core context and, when asked, a Dear ImGui context with its SDL3
// and OpenGL3 backends: what the application, the interface tests and the renderer benchmarks all
// need before they draw anything.
namespace orva {

struct GlWindowDesc {
    const char* title = "ORVA";
    // Window size in points before the display scale (see scaleToDisplay).
    int width = 64;
    int height = 64;
    // Multiplies the size by the primary display's content scale (1 when it cannot be read).
    bool scaleToDisplay = false;
    // Opens at (x, y) in screen points; otherwise where the system puts it.
    bool positioned = false;
    int x = 0;
    int y = 0;
    // Opens maximised (the size is then the one it returns to).
    bool maximized = false;
    // A hidden window stays hidden until the owner shows it (SDL_ShowWindow).
    bool hidden = true;
    bool resizable = false;
    bool highPixelDensity = false;
    // The smallest size the user may resize to; 0 for SDL's default.
    int minWidth = 0;
    int minHeight = 0;
    // Swaps wait for the display's refresh.
    bool vsync = false;
    // Also creates the ImGui context and its backends (startImgui) as the last step of open.
    bool imgui = false;
};

class GlWindow {
public:
    GlWindow() = default;
    // Closes what is still open.
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Initialises SDL's video and events, creates the window and its OpenGL 3.3 core context (double
    // buffered, 24-bit depth, 8-bit stencil), makes the context current and loads the GL function
    // table. On failure fills `error` with one sentence and returns false; what was created stays
    // until close. SDL itself stays initialised after close: SDL_Quit belongs to the program's end.
    bool open(const GlWindowDesc& desc, std::string* error);
    // Creates the ImGui context (current from then on) and initialises the SDL3 and OpenGL3 backends
    // for this window. Needs an open window. False with `error` filled when a backend fails; the
    // context then stays until close.
    bool startImgui(std::string* error);
    // Releases in reverse order of creation: the backends, the ImGui context (which writes its ini
    // file when it has one), the GL context, the window. Safe to call more than once.
    void close();

    // Makes this window's GL context current (and its ImGui context, when it has one).
    void makeCurrent() const;
    // Loads the GL function table again from the current context.
    bool reloadFunctions(std::string* error) const;

    SDL_Window* window() const { return window_; }
    SDL_GLContextState* glContext() const { return glContext_; }
    // Null until startImgui has created it.
    ImGuiContext* imgui() const { return imgui_; }
    // The display's content scale used for the size (1 unless scaleToDisplay).
    float scale() const { return scale_; }
    // The scale the interface needs on the display the window is on now, in window points: SDL's
    // display scale divided by the pixel density the window already has (a high-density window on
    // a 200 % display has twice the pixels per point, so its text needs no more points). 1 when
    // unknown.
    float displayScale() const;

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContextState* glContext_ = nullptr;
    ImGuiContext* imgui_ = nullptr;
    bool sdlBackend_ = false;
    bool glBackend_ = false;
    float scale_ = 1.0f;
};

} // namespace orva
