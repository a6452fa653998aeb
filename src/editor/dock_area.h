#pragma once

#include "editor/dock_layout.h"

// The area between the menu bar and the status bar where the panels are docked: the split tree,
// which panels are open, and the layout's state between frames.
namespace orva {

// Which dockable panels are open; the View menu toggles them, their close buttons clear them.
struct PanelVisibility {
    bool outliner = true;
    bool properties = true;
    bool tools = true;
    bool uvEditor = true;
    bool explorer = true;
    bool messages = false; // the floating Messages window (the session's log)
};

// The dock layout's state between frames beyond the split tree itself.
struct LayoutState {
    bool reset = false;            // rebuild the dock layout next frame
    bool initDone = false;         // the restored layout was inspected on the first frame
    bool uvLayout = false;         // the UV Editing layout is in use
    bool uvLayoutDetected = false; // a restored layout was checked for a separate UV Editor node
    int focusOutlinerFrames = 3;   // frames in which the Outliner still gets focus before it is drawn
    float fontSize = 0.0f;         // the font size the side columns were last sized for (pixels)
};

struct DockArea {
    // The panels' places, kept in "layout.ini".
    ui::DockLayout tree;
    PanelVisibility panels;
    LayoutState layout;
};

// Declares every panel window before the first ImGui frame reads "layout.ini" (a saved layout is
// only taken when it holds exactly these windows) and, with a `context`, the settings handler.
void bindDockWindows(DockArea& dock, ImGuiContext* context);
// Builds the default layout on a first start (or when the saved one is not usable), after View >
// Reset Layout and after the UV Editing toggle, then places the panels over what the menu bar and
// the status bar leave of the main viewport. Call after both bars, before the panels.
void beginDockArea(DockArea& dock);
// After the panels: a restored layout in which the UV Editor has its own node is the UV Editing one.
void endDockArea(DockArea& dock);
// Switches between the default and the UV Editing layout (rebuilt next frame); true when the UV
// Editing layout is the one now.
bool toggleUvLayout(LayoutState& layout);

} // namespace orva
