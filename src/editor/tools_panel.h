#pragma once

#include <imgui.h>

namespace orva {

class CommandRegistry;
class Document;
class DocumentCommands;
class WebGameController;
struct EditorSettings;

// What the Tools panel draws and may change.
struct ToolsPanelParts {
    Document& document;         // its mode decides which sections are live; the last operation is adjusted on it
    EditorSettings& settings;   // snap steps and tool parameters, edited in place
    DocumentCommands& commands; // adjusts the last operation
    WebGameController& web;     // the server's addresses, its phone code and the size report
    CommandRegistry& commandTable; // every button runs a command of the table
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
