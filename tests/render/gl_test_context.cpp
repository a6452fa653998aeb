#include "gl_test_context.h"

#include "app/gl_window.h"

namespace orva::test {

bool ensureGlContext(std::string* error) {
    // Kept for the whole process: every GL test draws in it.
    static GlWindow* window = nullptr;
    if (!window) {
        auto* opened = new GlWindow;
        GlWindowDesc desc;
        desc.title = "orva gl tests";
        if (!opened->open(desc, error)) {
            delete opened;
            return false;
        }
        window = opened;
    }
    window->makeCurrent();
    return window->reloadFunctions(error);
}

} // namespace orva::test
