#pragma once

#include "document/document.h"

#include <cstdint>
#include <string>
#include <vector>

// "Adjust last operation": the parameters of the most recent adjustable Edit Mode command, and a way
// to run it again with new ones from the state before it, replacing its undo step so that the
// history keeps one step however often the values change. The record is only valid while the
// document still shows that command's result: any later change (another command, an undo, a
// selection change, another object) ends it.
namespace orva {

enum class AdjustableOp : int { None = 0, Extrude, LoopCut, Inset, Bevel, Subdivide, MergeByDistance };

// The parameters of every adjustable command; each command reads only its own.
struct AdjustableParams {
    float distance = 0.5f;   // Extrude: metres along the normal; Merge by Distance: threshold in metres
    Edge edge;               // Loop Cut: the edge whose ring is cut
    int cuts = 1;            // Loop Cut (1..100), Subdivide (1..16)
    float factor = 0.0f;     // Loop Cut slide, -1..1
    float thickness = 0.1f;  // Inset, metres
    float depth = 0.0f;      // Inset, metres
    bool individual = false; // Inset: each face on its own
    float width = 0.1f;      // Bevel, metres
    int segments = 1;        // Bevel, 1..8
};

// The undo label each command records ("Extrude", "Loop Cut", "Inset", "Bevel", "Subdivide",
// "Merge by Distance"); empty for None.
const char* adjustableLabel(AdjustableOp op);

class LastOperation {
public:
    AdjustableOp op = AdjustableOp::None;
    AdjustableParams params;

    // Runs the command through the document; on success remembers it for adjusting. On failure the
    // record is left as it was and `error` says why.
    bool run(Document& document, AdjustableOp op, const AdjustableParams& params, std::string* error = nullptr);
    // True when there is a record and the document still shows its result.
    bool adjustable(const Document& document) const;
    // Undoes the recorded step and runs the command again with `newParams`, as one step in its place.
    // When the new run fails, the previous result is restored (redo), `error` says why and the
    // record keeps the old parameters. False also when the record is no longer adjustable.
    bool adjust(Document& document, const AdjustableParams& newParams, std::string* error = nullptr);
    void clear() { op = AdjustableOp::None; }

private:
    // What the document looked like right after the recorded run.
    size_t undoDepth_ = 0;
    uint32_t objectId_ = 0;
    uint64_t meshUid_ = 0;
    uint64_t meshRevision_ = 0;
    std::vector<uint8_t> selection_;

    void remember(const Document& document);
};

} // namespace orva
