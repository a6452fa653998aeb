#pragma once

#include <string>

#include "document/document.h"
#include "document/last_operation.h"

namespace orva {

class StatusLine;

// What the status bar says while Edit Mode waits for a click, for the component type in use.
const char* editModeHint(ComponentType type);

// The editing commands that the menus, the shortcuts and the Tools panel share. They change the
// scene only through Document operations and say what happened on the status line; mesh
// operations never open the error modal.
class DocumentCommands {
public:
    DocumentCommands(Document& document, StatusLine& status) : document_(document), status_(status) {}

    // Edit Mode: deletes the selected components; Object Mode: the selected objects.
    void deleteSelection();
    // Switches mode; the status bar's mode label (and, in Edit Mode, its hint) says the rest, so
    // the message is cleared rather than repeating the mode.
    void toggleEditMode();
    // Edit Mode: every component; Object Mode: every object (or none, clearing the active one).
    void selectAll(bool select);
    void duplicateSelection();

    // The Edit Mode mesh operations and the UV projections, each reported on the status line.
    void extrude(float distance);
    void mergeAtCenter();
    void mergeByDistance(float distance);
    void splitEdges();
    void flipNormals();
    void applyUv(Document::UvOp op, float tileSize);

    // The modelling commands. Extrude, Merge by Distance, Loop Cut, Inset, Bevel and Subdivide are
    // remembered in lastOperation() so the Tools panel can adjust them afterwards.
    void loopCut(Edge edge, int cuts, float factor);
    // Cuts the ring through the first selected edge (the menu's way, without a hovered edge).
    // Without one, the status line says to select an edge or to press `hoverKeys` (the keys of
    // the interactive cut, as the user has them; empty when it has none) over one.
    void loopCutSelected(int cuts, const std::string& hoverKeys);
    void insetFaces(float thickness, float depth, bool individual);
    void bevelEdges(float width, int segments);
    void subdivideFaces(int cuts);
    void bridgeEdgeLoops();
    void fillFaces();
    void dissolve();
    // Selection: the loops or rings through every selected edge, linked, grow and shrink.
    void selectLoops(bool rings);
    void selectLinked();
    void growSelection(bool grow);

    LastOperation& lastOperation() { return last_; }
    // Re-runs the last operation with `params` in place of its undo step.
    void adjustLastOperation(const AdjustableParams& params);

private:
    // `successMessage` when the operation succeeded, else its error text.
    void reportMeshOp(bool ok, const std::string& errorText, const std::string& successMessage);

    void runAdjustable(AdjustableOp op, const AdjustableParams& params, const std::string& successMessage);

    Document& document_;
    StatusLine& status_;
    LastOperation last_;
};

} // namespace orva
