// The panels' life: made once the GL context exists, freed while it is still current.

#include "editor/editor_panels.h"

#include "editor/inspector.h"
#include "editor/outliner.h"
#include "editor/uv_editor.h"
#include "editor/viewport.h"

namespace orva {

EditorPanels::EditorPanels() = default;
EditorPanels::~EditorPanels() = default;

bool createEditorPanels(EditorPanels& panels, Document& document, EditorSettings& settings, std::string* error) {
    panels.released = false;
    if (!panels.renderer.initialize(error))
        return false;
    panels.viewport = std::make_unique<Viewport>(document, panels.renderer, settings);
    panels.outliner = std::make_unique<Outliner>(document);
    panels.inspector = std::make_unique<Inspector>(document, panels.renderer);
    panels.uvEditor = std::make_unique<UvEditor>(document, panels.renderer);
    return true;
}

void releaseEditorPanels(EditorPanels& panels, const std::function<void(BrandImages&)>& releaseBranding) {
    if (panels.released)
        return;
    panels.released = true;
    // The panels hold references to the renderer: they go first.
    panels.viewport.reset();
    panels.outliner.reset();
    panels.inspector.reset();
    panels.uvEditor.reset();
    if (releaseBranding)
        releaseBranding(panels.branding);
    panels.renderer.shutdown();
}

} // namespace orva
