#pragma once

#include <functional>

#include <imgui.h>

namespace orva {

class Document;
class DocumentCommands;
class StatusLine;
class WebGameController;
struct EditorSettings;

// What the Tools panel draws and may change.
struct ToolsPanelParts {
    Document& document;         // objects are added to it; its mode decides what the mesh tools do
    EditorSettings& settings;   // gizmo, snap and tool parameters, edited in place
    DocumentCommands& commands; // the mesh, UV and Edit Mode commands the menus share
    WebGameController& web;     // the server's state, its phone code, Open and Stop
    StatusLine& status;
    std::function<void(bool run)> buildWeb; // builds the scene as a web game (and with `run` serves it)
};

// The "Tools" panel: quick buttons for adding objects, the web game, the gizmo and snap settings,
// UV projections and the Edit Mode mesh tools. Docked windows take the dock layout's flags in
// `dockFlags`.
void drawToolsPanel(bool* open, ImGuiWindowFlags dockFlags, ToolsPanelParts& parts);

// The parameters of the last adjustable operation (Extrude, Loop Cut, Inset, Bevel, Subdivide, Merge
// by Distance) as controls in the current window, labels ending in "##lastop"; a change re-runs the
// operation as the same undo step. False, drawing nothing, while no operation can be adjusted.
bool drawLastOperationControls(Document& document, DocumentCommands& commands);

} // namespace orva
