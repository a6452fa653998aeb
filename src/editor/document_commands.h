#pragma once

#include <string>

#include "document/document.h"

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

private:
    // `successMessage` when the operation succeeded, else its error text.
    void reportMeshOp(bool ok, const std::string& errorText, const std::string& successMessage);

    Document& document_;
    StatusLine& status_;
};

} // namespace orva
