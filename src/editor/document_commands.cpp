#include "editor/document_commands.h"

#include "editor/status_line.h"

namespace orva {

const char* editModeHint(ComponentType type) {
    switch (type) {
    case ComponentType::Vertex:
        return "Click vertices to select them, drag the gizmo to move them";
    case ComponentType::Edge:
        return "Click edges to select them, drag the gizmo to move them";
    case ComponentType::Face:
        return "Click faces to select them, drag the gizmo to move them";
    }
    return "";
}

void DocumentCommands::deleteSelection() {
    if (document_.state.mode == InteractionMode::Edit) {
        std::string message;
        reportMeshOp(document_.deleteComponents(&message), message, "Deleted");
        return;
    }
    const uint32_t count = document_.deleteSelectedObjects();
    if (count > 0)
        status_.set("Deleted " + std::to_string(count) + " object(s)");
}

void DocumentCommands::toggleEditMode() {
    if (document_.state.mode == InteractionMode::Edit) {
        document_.exitEditMode();
        status_.set("");
        return;
    }
    if (document_.enterEditMode())
        status_.set("");
    else
        status_.set("Select a mesh object to enter Edit Mode");
}

void DocumentCommands::selectAll(bool select) {
    if (document_.state.mode == InteractionMode::Edit)
        document_.selectAllComponents(select);
    else if (select)
        document_.selectAllObjects();
    else
        document_.selectObjects({}, SelectOp::Replace);
}

void DocumentCommands::duplicateSelection() {
    const uint32_t count = document_.duplicateSelectedObjects();
    status_.set("Duplicated " + std::to_string(count) + " object(s)");
}

void DocumentCommands::extrude(float distance) {
    std::string message;
    reportMeshOp(document_.extrude(distance, &message), message, "Extruded");
}

void DocumentCommands::mergeAtCenter() {
    std::string message;
    reportMeshOp(document_.mergeAtCenter(&message), message, "Merged vertices at center");
}

void DocumentCommands::mergeByDistance(float distance) {
    std::string message;
    reportMeshOp(document_.mergeByDistance(distance, &message), message, "Merged vertices by distance");
}

void DocumentCommands::splitEdges() {
    std::string message;
    reportMeshOp(document_.splitEdges(&message), message, "Split selected edges");
}

void DocumentCommands::flipNormals() {
    std::string message;
    reportMeshOp(document_.flipNormals(&message), message, "Flipped normals");
}

void DocumentCommands::applyUv(Document::UvOp op, float tileSize) {
    std::string message;
    reportMeshOp(document_.applyUv(op, tileSize, &message), message, "UVs updated");
}

void DocumentCommands::reportMeshOp(bool ok, const std::string& errorText, const std::string& successMessage) {
    status_.set(ok ? successMessage : errorText);
}

} // namespace orva
