#pragma once

#include "document/snapping.h"

// Display switches and tool parameters shared by the viewport, the tools panel and the menus.
// The editor owns one for the life of the process; nothing is saved to disk. Not part of undo.
namespace orva {

// What a gizmo drag does. A value outside the list (a cast from a stored number) behaves as Move.
enum class GizmoOperation : int { Move = 0, Rotate = 1, Scale = 2 };

// The gizmo's axes ("Global" in the tools panel is World). Any value other than Local behaves as World.
enum class GizmoOrientation : int { World = 0, Local = 1 };

// What several selected objects rotate and scale about in Object Mode: the mean of their origins
// (the gizmo sits there), or each its own origin. Moving is the same for both, and Edit Mode always
// turns the selected vertices about their mean. Any value other than IndividualOrigins behaves as
// MedianPoint.
enum class PivotPoint : int { MedianPoint = 0, IndividualOrigins = 1 };

struct EditorSettings {
    bool showGrid = true;       // ground grid
    bool showWireframe = false; // wireframe overlay
    bool xray = false;          // Edit Mode: see and pick through the mesh

    GizmoOperation gizmoOperation = GizmoOperation::Move;
    GizmoOrientation gizmoOrientation = GizmoOrientation::World;
    PivotPoint pivotPoint = PivotPoint::MedianPoint;
    bool snap = false;        // snap gizmo drags to the steps below
    float snapMove = 0.25f;   // metres
    float snapRotate = 15.0f; // degrees
    float snapScale = 0.1f;   // added to or taken from the scale factor 1
    // What a snapping move aims at: the move step above, or a vertex, edge midpoint or face centre
    // of a visible mesh under the mouse. Rotation and scale always snap to their steps.
    SnapTarget snapTarget = SnapTarget::Grid;

    float extrudeDistance = 0.5f; // metres
    float mergeDistance = 0.001f; // metres
    float uvTileSize = 1.0f;      // metres per texture repeat for the box and planar projections

    bool compressGlbExport = false; // File > Export > GLB: meshopt-compressed mesh data
    // Modelling tools: the values a new operation starts from.
    int loopCutCount = 1;         // parallel cuts, 1..100
    float insetThickness = 0.1f;  // metres
    float insetDepth = 0.0f;      // metres along the faces' normals
    bool insetIndividual = false; // each face on its own instead of the selection as a region
    float bevelWidth = 0.1f;      // metres
    int bevelSegments = 1;        // 1..8
    int subdivideCuts = 1;        // 1..16
};

} // namespace orva
