/*
 * Remembers the most recent adjustable Edit Mode command and its parameters, and re-runs it with
 * new ones. run executes a command and then records a fingerprint of the document. adjustable
 * compares the live document with that fingerprint. adjust undoes the recorded step and runs the
 * command again, restoring the old result with redo if the new run fails.
 */
#include "document/last_operation.h"

namespace orva {
namespace {

// Each case forwards only its own fields of `p`; None and any unknown value reach "Nothing to
// repeat."
bool runCommand(Document& doc, AdjustableOp op, const AdjustableParams& p, std::string* error) {
    switch (op) {
    case AdjustableOp::Extrude:
        return doc.extrude(p.distance, error);
    case AdjustableOp::LoopCut:
        return doc.loopCut(p.edge, p.cuts, p.factor, error);
    case AdjustableOp::Inset:
        return doc.insetFaces(p.thickness, p.depth, p.individual, error);
    case AdjustableOp::Bevel:
        return doc.bevelEdges(p.width, p.segments, error);
    case AdjustableOp::Subdivide:
        return doc.subdivideFaces(p.cuts, error);
    case AdjustableOp::MergeByDistance:
        return doc.mergeByDistance(p.distance, error);
    case AdjustableOp::None:
        break;
    }
    if (error)
        *error = "Nothing to repeat.";
    return false;
}

} // namespace

const char* adjustableLabel(AdjustableOp op) {
    switch (op) {
    case AdjustableOp::Extrude:
        return "Extrude";
    case AdjustableOp::LoopCut:
        return "Loop Cut";
    case AdjustableOp::Inset:
        return "Inset";
    case AdjustableOp::Bevel:
        return "Bevel";
    case AdjustableOp::Subdivide:
        return "Subdivide";
    case AdjustableOp::MergeByDistance:
        return "Merge by Distance";
    case AdjustableOp::None:
        break;
    }
    return "";
}

bool LastOperation::run(Document& document, AdjustableOp newOp, const AdjustableParams& newParams, std::string* error) {
    // On failure op, params and the fingerprint stay as they were.
    if (!runCommand(document, newOp, newParams, error))
        return false;
    op = newOp;
    params = newParams;
    remember(document);
    return true;
}

void LastOperation::remember(const Document& document) {
    // Read after the command, so the recorded depth already includes the command's own undo step.
    undoDepth_ = document.undoStack.undoEntries.size();
    const SceneObject* object = document.editObject();
    // Without an edited object the fingerprint is all zeros.
    objectId_ = object ? object->id : 0;
    meshUid_ = object ? object->mesh->uid : 0;
    meshRevision_ = object ? object->mesh->revision : 0;
    selection_ = document.state.vertexSelection;
}

bool LastOperation::adjustable(const Document& document) const {
    if (op == AdjustableOp::None || document.interacting)
        return false;
    const SceneObject* object = document.editObject();
    // Any difference ends adjusting: another object, a new mesh or revision, an extra or missing
    // undo step, a pending redo, another label on top, or a changed selection. A drag in progress
    // also blocks it.
    return object && object->id == objectId_ && object->mesh->uid == meshUid_ &&
           object->mesh->revision == meshRevision_ && document.undoStack.undoEntries.size() == undoDepth_ &&
           document.undoStack.redoEntries.empty() && document.undoStack.undoLabel() == adjustableLabel(op) &&
           document.state.vertexSelection == selection_;
}

bool LastOperation::adjust(Document& document, const AdjustableParams& newParams, std::string* error) {
    if (!adjustable(document)) {
        if (error)
            *error = "The last operation can no longer be adjusted.";
        return false;
    }
    // Undo returns to the state before the command; if undo fails, nothing has changed and the
    // call stops.
    if (!document.undo())
        return false;
    if (!runCommand(document, op, newParams, error)) {
        // Redo brings back the previous result. remember then records it again, so the record
        // stays adjustable with its old parameters.
        document.redo();
        remember(document);
        return false;
    }
    params = newParams;
    remember(document);
    return true;
}

} // namespace orva
