/*
 * Implements GlWindow's life cycle: open sets SDL's GL attributes, sizes and creates the window,
 * creates and binds the context, loads the GL function table and, when asked, ends with
 * startImgui. Every failure returns through fail and leaves what was already created in the
 * members, so the destructor's close releases it. The two backend flags record which backend
 * initialised, so close shuts down only those, in reverse order.
 */
#include "app/gl_window.h"

#include <SDL3/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl3.h>
#include <imgui.h>

#include "render/gl_functions.h"
#include "version.h"

namespace orva {

namespace {

// SDL hands back a function pointer; gl::loadFunctions takes each entry as a plain void*.
void* getGLProc(const char* name) { return reinterpret_cast<void*>(SDL_GL_GetProcAddress(name)); }

// Writes the message only when `error` is non-null and always returns false, so callers can end
// with `return fail(...)`.
bool fail(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    return false;
}

} // namespace

GlWindow::~GlWindow() { close(); }

bool GlWindow::open(const GlWindowDesc& desc, std::string* error) {
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS))
        return fail(error, std::string("SDL_Init failed: ") + SDL_GetError());

    // These attributes are read when the window and context are created, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    scale_ = 1.0f;
    if (desc.scaleToDisplay) {
        scale_ = SDL_GetDisplayContentScale(SDL_GetPrimaryDisplay());
        // The negated comparison also rejects zero, negatives and NaN, falling back to 1.
        if (!(scale_ > 0.0f))
            scale_ = 1.0f;
    }

    SDL_WindowFlags flags = SDL_WINDOW_OPENGL;
    if (desc.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    if (desc.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (desc.highPixelDensity)
        flags |= SDL_WINDOW_HIGH_PIXEL_DENSITY;
    if (desc.maximized)
        flags |= SDL_WINDOW_MAXIMIZED;
    // The size is in points times the scale: width 800 at a content scale of 1.5 opens 1200 wide.
    window_ = SDL_CreateWindow(desc.title, int(float(desc.width) * scale_), int(float(desc.height) * scale_), flags);
    if (!window_)
        return fail(error, std::string("Could not create the window: ") + SDL_GetError());
    if (desc.positioned)
        SDL_SetWindowPosition(window_, desc.x, desc.y);
    if (desc.minWidth > 0 && desc.minHeight > 0)
        SDL_SetWindowMinimumSize(window_, desc.minWidth, desc.minHeight);

    glContext_ = SDL_GL_CreateContext(window_);
    // The window created above stays in window_ and is destroyed by close.
    if (!glContext_)
        return fail(error, std::string("Could not create an OpenGL 3.3 context: ") + SDL_GetError() + "\n" + kAppName +
                               " requires a GPU driver supporting OpenGL 3.3 or newer.");
    SDL_GL_MakeCurrent(window_, glContext_);
    if (desc.vsync)
        SDL_GL_SetSwapInterval(1);
    if (!reloadFunctions(error))
        return false;
    // Short-circuits: without desc.imgui, open succeeds here with no ImGui context.
    return !desc.imgui || startImgui(error);
}

bool GlWindow::reloadFunctions(std::string* error) const {
    const char* missing = nullptr;
    if (!gl::loadFunctions(getGLProc, &missing))
        return fail(error, std::string("Missing OpenGL function: ") + (missing ? missing : "?"));
    return true;
}

bool GlWindow::startImgui(std::string* error) {
    if (!window_ || !glContext_)
        return fail(error, "There is no window for the interface.");
    IMGUI_CHECKVERSION();
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    if (!ImGui_ImplSDL3_InitForOpenGL(window_, glContext_))
        return fail(error, "Failed to initialize the Dear ImGui backends.");
    // Set as soon as each backend succeeds, so a failure in the OpenGL3 one still lets close shut
    // down the SDL3 one.
    sdlBackend_ = true;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
        return fail(error, "Failed to initialize the Dear ImGui backends.");
    glBackend_ = true;
    return true;
}

float GlWindow::displayScale() const {
    if (!window_)
        return 1.0f;
    const float display = SDL_GetWindowDisplayScale(window_);
    const float density = SDL_GetWindowPixelDensity(window_);
    if (!(display > 0.0f) || !(density > 0.0f))
        return 1.0f;
    // Display scale 2.0 with density 2.0 gives 1.0; the same display with density 1.0 gives 2.0.
    return display / density;
}

void GlWindow::makeCurrent() const {
    if (window_ && glContext_)
        SDL_GL_MakeCurrent(window_, glContext_);
    if (imgui_)
        ImGui::SetCurrentContext(imgui_);
}

void GlWindow::close() {
    // The backends release their GL objects, so the context must be current.
    makeCurrent();
    if (glBackend_) {
        ImGui_ImplOpenGL3_Shutdown();
        glBackend_ = false;
    }
    if (sdlBackend_) {
        ImGui_ImplSDL3_Shutdown();
        sdlBackend_ = false;
    }
    // Destroyed only after both backends are shut down, since they belong to this context.
    if (imgui_) {
        ImGui::DestroyContext(imgui_);
        imgui_ = nullptr;
    }
    if (glContext_) {
        SDL_GL_DestroyContext(glContext_);
        glContext_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

} // namespace orva
