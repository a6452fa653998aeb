/*
 * Turns editor commands into Document calls and reports each outcome on the status line. Mesh
 * operations that return a bool hand their success text or the Document's error text to
 * reportMeshOp. Extrude, merge by distance, loop cut, inset, bevel and subdivide instead pack
 * their arguments into AdjustableParams and run through LastOperation, which keeps them for a
 * later adjustLastOperation. Commands that differ by mode read document_.state.mode at the moment
 * they are called.
 */
#include "editor/document_commands.h"

#include "document/mesh_ops.h"
#include "editor/status_line.h"

namespace orva {

// Any value outside the three cases falls through to an empty hint.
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

// Edit Mode goes through reportMeshOp, so a failure shows the Document's error. In Object Mode,
// deleting nothing sets no message and leaves the previous one in place.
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

// Leaving Edit Mode, or entering it successfully, clears the message. Only a failed entry, when
// enterEditMode returns false, explains itself.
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

// In Object Mode, deselecting replaces the selection with an empty list rather than calling a
// dedicated clear.
void DocumentCommands::selectAll(bool select) {
    if (document_.state.mode == InteractionMode::Edit)
        document_.selectAllComponents(select);
    else if (select)
        document_.selectAllObjects();
    else
        document_.selectObjects({}, SelectOp::Replace);
}

// The count is reported even when it is zero, for example "Duplicated 0 object(s)".
void DocumentCommands::duplicateSelection() {
    const uint32_t count = document_.duplicateSelectedObjects();
    status_.set("Duplicated " + std::to_string(count) + " object(s)");
}

void DocumentCommands::extrude(float distance) {
    AdjustableParams params;
    params.distance = distance;
    runAdjustable(AdjustableOp::Extrude, params, "Extruded");
}

void DocumentCommands::mergeAtCenter() {
    std::string message;
    reportMeshOp(document_.mergeAtCenter(&message), message, "Merged vertices at center");
}

void DocumentCommands::mergeByDistance(float distance) {
    AdjustableParams params;
    params.distance = distance;
    runAdjustable(AdjustableOp::MergeByDistance, params, "Merged vertices by distance");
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

void DocumentCommands::loopCut(Edge edge, int cuts, float factor) {
    AdjustableParams params;
    params.edge = edge;
    params.cuts = cuts;
    params.factor = factor;
    runAdjustable(AdjustableOp::LoopCut, params, "Loop cut");
}

// Only the first of the selected edges is cut.
void DocumentCommands::loopCutSelected(int cuts, const std::string& hoverKeys) {
    const Mesh* mesh = document_.editMesh();
    const std::vector<Edge> edges =
        mesh ? meshops::selectedEdges(*mesh, document_.state.vertexSelection) : std::vector<Edge>{};
    // With no edit mesh this check is skipped, and loopCut runs with a default Edge, leaving the
    // outcome to LastOperation's run.
    if (mesh && edges.empty()) {
        // For hoverKeys "Ctrl+R" this reads "Hover an edge and press Ctrl+R, or select an edge to
        // cut across."
        status_.set(hoverKeys.empty() ? std::string("Select an edge to cut across.")
                                      : "Hover an edge and press " + hoverKeys + ", or select an edge to cut across.");
        return;
    }
    // A factor of 0 is passed because there is no hovered position to take one from.
    loopCut(edges.empty() ? Edge{} : edges.front(), cuts, 0.0f);
}

void DocumentCommands::insetFaces(float thickness, float depth, bool individual) {
    AdjustableParams params;
    params.thickness = thickness;
    params.depth = depth;
    params.individual = individual;
    runAdjustable(AdjustableOp::Inset, params, "Inset faces");
}

void DocumentCommands::bevelEdges(float width, int segments) {
    AdjustableParams params;
    params.width = width;
    params.segments = segments;
    runAdjustable(AdjustableOp::Bevel, params, "Bevelled edges");
}

void DocumentCommands::subdivideFaces(int cuts) {
    AdjustableParams params;
    params.cuts = cuts;
    runAdjustable(AdjustableOp::Subdivide, params, "Subdivided faces");
}

void DocumentCommands::bridgeEdgeLoops() {
    std::string message;
    reportMeshOp(document_.bridgeEdgeLoops(&message), message, "Bridged edge loops");
}

void DocumentCommands::fillFaces() {
    std::string message;
    reportMeshOp(document_.fillFaces(&message), message, "Filled");
}

void DocumentCommands::dissolve() {
    std::string message;
    reportMeshOp(document_.dissolveComponents(&message), message, "Dissolved");
}

void DocumentCommands::selectLoops(bool rings) {
    const Mesh* mesh = document_.editMesh();
    if (!mesh)
        return;
    // The edges are gathered before any loop is selected, so loops added below do not feed back
    // into this list.
    const std::vector<Edge> edges = meshops::selectedEdges(*mesh, document_.state.vertexSelection);
    if (edges.empty()) {
        status_.set("Select an edge first (or Alt+click one).");
        return;
    }
    // SelectOp::Add keeps the existing selection and the loops or rings already added for earlier
    // edges.
    for (const Edge& e : edges)
        rings ? document_.selectEdgeRing(e, SelectOp::Add) : document_.selectEdgeLoop(e, SelectOp::Add);
}

// The hint appears only when selectLinked fails, an edit mesh exists and no vertex is selected. A
// failure in any other situation stays silent.
void DocumentCommands::selectLinked() {
    if (!document_.selectLinked() && document_.editMesh() && document_.selectedVertexCount() == 0)
        status_.set("Select something first, or press L over the mesh.");
}

void DocumentCommands::growSelection(bool grow) {
    if (grow)
        document_.growSelection();
    else
        document_.shrinkSelection();
}

// Only a failure is reported; a successful adjustment leaves the existing message.
void DocumentCommands::adjustLastOperation(const AdjustableParams& params) {
    std::string message;
    if (!last_.adjust(document_, params, &message))
        status_.set(message);
}

// Running through last_ records the operation and its params, so a Tools panel adjustment can
// replace it later.
void DocumentCommands::runAdjustable(AdjustableOp op, const AdjustableParams& params,
                                     const std::string& successMessage) {
    std::string message;
    reportMeshOp(last_.run(document_, op, params, &message), message, successMessage);
}

// An empty error text from a failed operation clears the status line instead of showing a message.
void DocumentCommands::reportMeshOp(bool ok, const std::string& errorText, const std::string& successMessage) {
    status_.set(ok ? successMessage : errorText);
}

} // namespace orva
