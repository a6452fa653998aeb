#pragma once

#include <functional>
#include <memory>
#include <string>

#include "editor/brand_images.h"
#include "editor/explorer.h"
#include "render/renderer.h"

namespace orva {

class Document;
class Inspector;
class Outliner;
class UvEditor;
class Viewport;
struct EditorSettings;

// The panels and what they draw with. createEditorPanels makes the renderer and the panels that
// keep references to it and to the document; releaseEditorPanels frees them, with the branding
// textures, while the GL context is still current. The Explorer is a function; only its state
// between frames lives here.
struct EditorPanels {
    EditorPanels();
    ~EditorPanels();
    EditorPanels(const EditorPanels&) = delete;
    EditorPanels& operator=(const EditorPanels&) = delete;

    Renderer renderer; // the viewport renderer, shared by the panels that draw the scene
    // Null before createEditorPanels and after releaseEditorPanels.
    std::unique_ptr<Viewport> viewport;
    std::unique_ptr<Outliner> outliner;
    std::unique_ptr<Inspector> inspector;
    std::unique_ptr<UvEditor> uvEditor;
    ExplorerState explorer;
    BrandImages branding; // icon, wordmark and splash textures; empty when they did not load
    bool released = false; // releaseEditorPanels has run since the last create
};

// Sets up the renderer, then the panels over `document`. False with the renderer's message in
// `error` when the renderer cannot be set up (no panel is made then).
bool createEditorPanels(EditorPanels& panels, Document& document, EditorSettings& settings, std::string* error);
// Frees the panels, then the branding textures (through `releaseBranding`, which may be empty),
// then the renderer's GL resources. Safe to call twice.
void releaseEditorPanels(EditorPanels& panels, const std::function<void(BrandImages&)>& releaseBranding);

} // namespace orva
