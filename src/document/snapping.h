#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/picking.h"
#include "scene/math.h"
#include "scene/scene.h"

// Where a moving object or selection may snap to: the vertices, edge midpoints or face centres of
// the visible meshes, found on screen near the mouse. Pure geometry on const data, so that it can
// be checked without a window.
//
// A drag gathers its candidate points once (nothing it does not move changes while it runs) and
// then asks for the nearest one on every mouse move. Points are world space, metres; screen points
// and radii are the viewport panel's interface points as in picking.h.
namespace orva {

// What a snapping drag aims at. Grid keeps the increments of the gizmo (the translation moves in
// whole steps); the others aim the gizmo's centre at a point of a mesh under the mouse. A value
// outside the list (a cast from a stored number) behaves as Grid.
enum class SnapTarget : int { Grid = 0, Vertex = 1, EdgeMidpoint = 2, FaceCentre = 3 };

// The name shown in the toolbar's menu and the main menu ("Grid Increment", "Vertex",
// "Edge Midpoint", "Face Centre").
const char* snapTargetLabel(SnapTarget target);

// What a drag moves, which must not be a target of its own snapping.
struct SnapExclusion {
    // Object Mode: the moved objects; their descendants move with them and are left out too.
    std::vector<uint32_t> objects;
    // Edit Mode: the edited object, whose moving vertices (non-zero flags, one per vertex of its
    // mesh; missing entries count as still) are left out, and with them every edge and face that
    // touches one. Its still parts remain targets.
    uint32_t editObject = kInvalidObject;
    const std::vector<uint8_t>* movingVertices = nullptr;
};

// Appends to `points` (cleared first) the world positions of `target` on every visible mesh object
// of the scene except what `exclude` names: each vertex, the midpoint of each edge (once per edge),
// or the centre of each face (the mean of its corners). Grid gathers nothing.
void gatherSnapPoints(const Scene& scene, SnapTarget target, const SnapExclusion& exclude,
                      std::vector<glm::vec3>* points);

// Builds `occluders` (cleared first) over the surfaces that hide snap targets during a drag: the
// triangles of every visible mesh object except what `exclude` names, world space. Of the edited
// object only the faces that touch no moving vertex count: the others move with the drag, so they
// hide nothing it aims at. Like the points, gathered once per drag.
void gatherSnapOccluders(const Scene& scene, const SnapExclusion& exclude, TriangleBvh* occluders);

// The index of the point nearest to `mouse` on screen and no farther than `radius`; on a tie (within
// 0.001 squared points) the one nearer the camera wins. Points behind the eye or outside the depth
// range do not count, nor, when `occluders` is given, points hidden behind them (pointVisible in
// picking.h: a point on a surface or its silhouette still counts). None when no point is near enough.
std::optional<uint32_t> nearestSnapPoint(const std::vector<glm::vec3>& points, const PickView& view,
                                         const glm::vec2& mouse, float radius, const TriangleBvh* occluders = nullptr);

} // namespace orva
