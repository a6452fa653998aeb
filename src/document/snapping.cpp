// Snap targets: gathering the candidate points of the visible meshes once per drag, and the nearest
// of them on screen on every mouse move.
//
// Index of this file:
// [SECTION] Labels
// [SECTION] Gathering
// [SECTION] Occluders
// [SECTION] Nearest on screen

#include "document/snapping.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "scene/scene.h"

namespace orva {

//-----------------------------------------------------------------------------
// [SECTION] Labels
//-----------------------------------------------------------------------------

const char* snapTargetLabel(SnapTarget target) {
    switch (target) {
    case SnapTarget::Vertex:
        return "Vertex";
    case SnapTarget::EdgeMidpoint:
        return "Edge Midpoint";
    case SnapTarget::FaceCentre:
        return "Face Centre";
    default:
        return "Grid Increment";
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Gathering
//-----------------------------------------------------------------------------

namespace {

// True when `id` is one of the moved objects or when scene.isAncestor reports a moved object as
// its ancestor. Each candidate object checks every moved object in turn.
bool excludedObject(const Scene& scene, const SnapExclusion& exclude, uint32_t id) {
    for (uint32_t moved : exclude.objects)
        if (moved == id || scene.isAncestor(moved, id))
            return true;
    return false;
}

// One mesh's points, world space. `moving` is null when nothing of this mesh moves.
void gatherMesh(const Mesh& mesh, const glm::mat4& world, SnapTarget target, const std::vector<uint8_t>* moving,
                std::vector<glm::vec3>& points, std::vector<Edge>& edges) {
    const size_t vertexCount = mesh.vertices.size();
    // A null flag list means nothing of this mesh moves. A vertex past the end of the flags counts
    // as still, so a short list leaves the extra vertices as targets.
    const auto isMoving = [&](uint32_t v) { return moving && v < moving->size() && (*moving)[v] != 0; };
    const auto toWorld = [&](const glm::vec3& p) { return glm::vec3(world * glm::vec4(p, 1.0f)); };

    switch (target) {
    case SnapTarget::Vertex:
        for (uint32_t v = 0; v < vertexCount; ++v)
            if (!isMoving(v))
                points.push_back(toWorld(mesh.vertices[v].position));
        break;
    case SnapTarget::EdgeMidpoint:
        mesh.collectEdges(edges);
        for (const Edge& e : edges)
            if (e.a < vertexCount && e.b < vertexCount && !isMoving(e.a) && !isMoving(e.b))
                points.push_back(toWorld((mesh.vertices[e.a].position + mesh.vertices[e.b].position) * 0.5f));
        break;
    case SnapTarget::FaceCentre:
        for (const Face& face : mesh.faces) {
            // An empty face is skipped before the mean, which would otherwise divide by zero.
            if (face.indices.empty())
                continue;
            glm::vec3 sum(0.0f);
            bool usable = true;
            for (uint32_t v : face.indices) {
                // One bad or moving corner drops the whole face's centre. For example, a quad with
                // one moving corner contributes no point at all.
                if (v >= vertexCount || isMoving(v)) {
                    usable = false;
                    break;
                }
                sum += mesh.vertices[v].position;
            }
            if (usable)
                points.push_back(toWorld(sum / float(face.indices.size())));
        }
        break;
    default:
        break;
    }
}

} // namespace

void gatherSnapPoints(const Scene& scene, SnapTarget target, const SnapExclusion& exclude,
                      std::vector<glm::vec3>* points) {
    if (!points)
        return;
    points->clear();
    // Grid and any value outside the list return here with `points` already emptied.
    if (target != SnapTarget::Vertex && target != SnapTarget::EdgeMidpoint && target != SnapTarget::FaceCentre)
        return;
    std::vector<Edge> edges; // reused across meshes
    for (const auto& object : scene.objects) {
        if (!object || !object->visible || !object->mesh || excludedObject(scene, exclude, object->id))
            continue;
        // Only the edited object's mesh gets the moving flags; every other mesh passes null and
        // offers all its parts.
        const std::vector<uint8_t>* moving = object->id == exclude.editObject ? exclude.movingVertices : nullptr;
        gatherMesh(*object->mesh, scene.worldMatrix(object->id), target, moving, *points, edges);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Occluders
//-----------------------------------------------------------------------------

void gatherSnapOccluders(const Scene& scene, const SnapExclusion& exclude, TriangleBvh* occluders) {
    if (!occluders)
        return;
    occluders->clear();
    std::vector<glm::vec3> positions;
    std::vector<std::array<uint32_t, 3>> triangles;
    for (const auto& object : scene.objects) {
        if (!object || !object->visible || !object->mesh || excludedObject(scene, exclude, object->id))
            continue;
        const Mesh& mesh = *object->mesh;
        const std::vector<uint8_t>* moving = object->id == exclude.editObject ? exclude.movingVertices : nullptr;
        const auto isMoving = [&](uint32_t v) { return moving && v < moving->size() && (*moving)[v] != 0; };
        const glm::mat4 world = scene.worldMatrix(object->id);
        // The offset of this mesh's first vertex in the shared `positions`, added to each of its
        // triangle indices.
        const uint32_t base = uint32_t(positions.size());
        const uint32_t vertexCount = uint32_t(mesh.vertices.size());
        positions.reserve(positions.size() + vertexCount);
        // Every vertex is appended, moving ones too, so that `base + index` stays aligned with the
        // mesh. Only their faces are left out below.
        for (const Vertex& v : mesh.vertices)
            positions.push_back(glm::vec3(world * glm::vec4(v.position, 1.0f)));
        triangles.reserve(triangles.size() + mesh.faces.size() * 2);
        for (uint32_t f = 0; f < uint32_t(mesh.faces.size()); ++f) {
            const FaceIndices& idx = mesh.faces[f].indices;
            // A face with fewer than three corners, or with any corner out of range or moving,
            // adds no triangles.
            if (idx.size() < 3 ||
                std::any_of(idx.begin(), idx.end(), [&](uint32_t v) { return v >= vertexCount || isMoving(v); }))
                continue;
            for (const std::array<uint32_t, 3>& t : mesh.triangulateFace(f))
                triangles.push_back({base + idx[t[0]], base + idx[t[1]], base + idx[t[2]]});
        }
    }
    occluders->build(positions, triangles);
}

//-----------------------------------------------------------------------------
// [SECTION] Nearest on screen
//-----------------------------------------------------------------------------

std::optional<uint32_t> nearestSnapPoint(const std::vector<glm::vec3>& points, const PickView& view,
                                         const glm::vec2& mouse, float radius, const TriangleBvh* occluders) {
    // `!(radius > 0)` rejects a NaN radius as well as zero and negatives.
    if (points.empty() || !(radius > 0.0f) || !std::isfinite(mouse.x) || !std::isfinite(mouse.y))
        return std::nullopt;
    // The same projection as PickView::project with the matrices multiplied once, since this runs
    // over every candidate on every mouse move.
    const glm::mat4 viewProj = view.proj * view.view;
    const float radius2 = radius * radius;
    constexpr float kTie = 1e-3f;
    std::optional<uint32_t> best;
    // Starting the best distance at radius² admits only points within the radius: the first winner
    // must pass `distance2 <= bestDistance2`.
    float bestDistance2 = radius2, bestDepth = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec4 clip = viewProj * glm::vec4(points[i], 1.0f);
        // A point at or behind the eye, or one with a NaN w, fails this test and does not project.
        if (!(clip.w > 1e-6f))
            continue;
        const float inv = 1.0f / clip.w;
        const float depth = clip.z * inv;
        // Points outside the NDC depth range [-1, 1] (before the near plane or past the far one)
        // are skipped, and so are NaN depths.
        if (!(std::fabs(depth) <= 1.0f))
            continue;
        // NDC y grows upwards and panel y downwards, hence the sign flip. NDC (0, 0) lands at the
        // panel's centre, size / 2.
        const glm::vec2 screen((clip.x * inv * 0.5f + 0.5f) * view.size.x, (-clip.y * inv * 0.5f + 0.5f) * view.size.y);
        const glm::vec2 d = screen - mouse;
        const float distance2 = d.x * d.x + d.y * d.y;
        if (distance2 > bestDistance2 + kTie)
            continue;
        const bool tie = best && std::fabs(distance2 - bestDistance2) <= kTie;
        // Within the tie window the point with the smaller NDC depth, nearer the camera, wins;
        // otherwise it must be no farther than the best.
        if (!(tie ? depth < bestDepth : distance2 <= bestDistance2))
            continue;
        // Only a point that would win pays for the ray against the surfaces.
        if (occluders && !pointVisible(view, *occluders, points[i]))
            continue;
        best = uint32_t(i);
        // On a tie, the smaller distance is kept so that chained ties cannot creep outwards.
        // Trace: best 4.0, a nearer point at 4.0008 wins and keeps 4.0. A later point at 4.0016 is
        // then not a tie and loses.
        bestDistance2 = tie ? std::min(distance2, bestDistance2) : distance2;
        bestDepth = depth;
    }
    return best;
}

} // namespace orva
