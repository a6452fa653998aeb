/*
 * Computes and edits the per-corner texture coordinates of a Mesh. Projections (box, planar,
 * cylinder, sphere, per-face reset) write new UVs for chosen faces, and fitToUnit and transform
 * move whole faces. The corner tools handle selection sets, UV islands, picking, moving and
 * welding. Face lists first pass through projectionTargets or visibleFaces, which drop faces that
 * don't exist; an empty list stands for every usable face. Corners are (face, corner) pairs, and
 * selection lists are kept sorted and free of repeats by normalize, which contains, combine and
 * fullySelectedFaces rely on. The writers bump mesh.revision once after their loop.
 */
#include "document/uv_ops.h"

#include <algorithm>
#include <cmath>
#include <utility>

// [SECTION] Helpers
// [SECTION] Projections
// [SECTION] Corner lists
// [SECTION] Islands
// [SECTION] Picking
// [SECTION] Moving corners

namespace orva::uv {
namespace {

// Per-axis tolerance for treating two UVs as one point. sharedPoint, island and weld all compare
// with it, so corners within 1e-5 in u and in v count as coincident.
constexpr float kSamePoint = 1e-5f;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kPi = 3.14159265359f;

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

bool samePoint(const glm::vec2& a, const glm::vec2& b) {
    // A box test on each axis, not a distance: (0, 0) and (1e-5, 1e-5) match although they lie
    // about 1.4e-5 apart.
    return std::abs(a.x - b.x) <= kSamePoint && std::abs(a.y - b.y) <= kSamePoint;
}

bool isValidCorner(const Mesh& mesh, const Corner& c) {
    // A corner counts only when its face exists, that face has UVs and the corner index lies
    // inside the face's index list. Every reader of uvOf in this file checks this first.
    return c.face < mesh.faces.size() && mesh.faces[c.face].hasUVs() && c.corner < mesh.faces[c.face].indices.size();
}

// No bounds check of its own; callers pass only corners that passed isValidCorner.
const glm::vec2& uvOf(const Mesh& mesh, const Corner& c) { return mesh.faces[c.face].uvs[c.corner]; }

bool isNormalized(const std::vector<Corner>& corners) {
    // True when each neighbouring pair is strictly increasing, which means sorted with no repeats,
    // the form normalize produces. Empty and one-element lists count as normalized.
    return std::adjacent_find(corners.begin(), corners.end(),
                              [](const Corner& a, const Corner& b) { return !(a < b); }) == corners.end();
}

// u' = a cos - b sin, v' = a sin + b cos.
glm::vec2 rotate(const glm::vec2& v, float cosA, float sinA) {
    // Turns counter-clockwise for positive angles: rotating (1, 0) with cos 0 and sin 1 (90°)
    // gives (0, 1).
    return {v.x * cosA - v.y * sinA, v.x * sinA + v.y * cosA};
}

// The faces a projection writes: an empty list means all; faces that do not exist, repeat an earlier
// entry or name a missing vertex are left out (repeating a face would transform its UVs twice).
std::vector<uint32_t> projectionTargets(const Mesh& mesh, const std::vector<uint32_t>& faces) {
    // Faces that index a vertex past the end are skipped, so the projections can read positions
    // without checks.
    const size_t vertexCount = mesh.vertices.size();
    auto usable = [&](uint32_t f) {
        for (uint32_t v : mesh.faces[f].indices)
            if (v >= vertexCount)
                return false;
        return true;
    };
    std::vector<uint32_t> targets;
    if (faces.empty()) {
        targets.reserve(mesh.faces.size());
        for (size_t f = 0; f < mesh.faces.size(); ++f)
            if (usable(uint32_t(f)))
                targets.push_back(uint32_t(f));
        return targets;
    }
    // The caller's order is kept, and `taken` flags each face at its first appearance; a list {3,
    // 1, 3} yields {3, 1}.
    std::vector<uint8_t> taken(mesh.faces.size(), 0);
    for (uint32_t f : faces) {
        if (f >= mesh.faces.size() || taken[f] || !usable(f))
            continue;
        taken[f] = 1;
        targets.push_back(f);
    }
    return targets;
}

void ensureUvs(Face& face) {
    // A face that already has UVs keeps them. A new set starts at (0, 0) for each corner and has
    // one entry per index.
    if (!face.hasUVs())
        face.uvs.assign(face.indices.size(), glm::vec2(0.0f));
}

// The reciprocal of the tile size, with the size floored at 1e-6 so that zero or negative sizes
// give 1e6 instead of a division by zero. A tile size of 2 gives 0.5, so two units of position
// span one unit of UV.
float tileFactor(float tileSize) { return 1.0f / (tileSize >= 1e-6f ? tileSize : 1e-6f); }

// Returns -1, 0 or 1. A zero scale axis gives 0, which zeroes that normal component before boxUv
// reads it.
float signOf(float s) { return s > 0.0f ? 1.0f : (s < 0.0f ? -1.0f : 0.0f); }

// The box rule: the dominant axis of n picks the plane, its sign the reading direction.
glm::vec2 boxUv(const glm::vec3& n, const glm::vec3& p) {
    // Ties go to x over y and z, and to y over z: n = (0.6, 0.6, 0.2) takes the x plane, and for n
    // = (0, 0, -1) the face reads (-p.x, p.y).
    const glm::vec3 a = glm::abs(n);
    if (a.x >= a.y && a.x >= a.z)
        return {n.x >= 0.0f ? -p.z : p.z, p.y};
    if (a.y >= a.z)
        return {p.x, n.y >= 0.0f ? -p.z : p.z};
    return {n.z >= 0.0f ? p.x : -p.x, p.y};
}

// Centre of the bounds of the vertices the targets use; the origin when they use none.
glm::vec3 usedCenter(const Mesh& mesh, const std::vector<uint32_t>& targets, float* yMin, float* yMax) {
    // The bounds start inverted so that the first vertex sets both ends.
    glm::vec3 lo(1e30f), hi(-1e30f);
    bool any = false;
    for (uint32_t f : targets)
        for (uint32_t v : mesh.faces[f].indices) {
            lo = glm::min(lo, mesh.vertices[v].position);
            hi = glm::max(hi, mesh.vertices[v].position);
            any = true;
        }
    // With no vertices the centre is the origin and both y limits are 0, which projectCylinder's
    // height floor then handles.
    if (!any)
        lo = hi = glm::vec3(0.0f);
    *yMin = lo.y;
    *yMax = hi.y;
    return (lo + hi) * 0.5f;
}

// A face whose u values span more than half the texture crossed the back seam: its low side moves
// past u = 1 instead of stretching back across the texture.
void fixSeam(Face& face) {
    // A face without UVs has nothing to move.
    if (face.uvs.empty())
        return;
    float lo = face.uvs[0].x, hi = face.uvs[0].x;
    for (const glm::vec2& uv : face.uvs) {
        lo = std::min(lo, uv.x);
        hi = std::max(hi, uv.x);
    }
    // Example: u values 0.95 and 0.05 span 0.9, so 0.05 becomes 1.05 and the face spans only 0.1
    // across u = 1.
    if (hi - lo <= 0.5f)
        return;
    for (glm::vec2& uv : face.uvs)
        if (uv.x < 0.5f)
            uv.x += 1.0f;
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Projections
//-----------------------------------------------------------------------------

void projectBox(Mesh& mesh, const std::vector<uint32_t>& faces, float tileSize, const glm::vec3& scale) {
    const float t = tileFactor(tileSize);
    // Each negative scale axis flips the matching normal component, so boxUv's plane side follows
    // the mirrored geometry. Positions are scaled before projection, so the UVs track the scaled
    // size.
    const glm::vec3 mirror(signOf(scale.x), signOf(scale.y), signOf(scale.z));
    for (uint32_t f : projectionTargets(mesh, faces)) {
        // The normal is read before the face reference is taken; boxUv needs both it and the
        // scaled position of each corner.
        const glm::vec3 n = mesh.faceNormal(f) * mirror;
        Face& face = mesh.faces[f];
        ensureUvs(face);
        for (size_t i = 0; i < face.indices.size(); ++i)
            face.uvs[i] = boxUv(n, mesh.vertices[face.indices[i]].position * scale) * t;
    }
    ++mesh.revision;
}

void projectPlanar(Mesh& mesh, const std::vector<uint32_t>& faces, Axis axis, float tileSize, const glm::vec3& scale) {
    // An Axis value other than X, Y or Z leaves both the UVs and the revision untouched.
    if (axis != Axis::X && axis != Axis::Y && axis != Axis::Z)
        return;
    const float t = tileFactor(tileSize);
    for (uint32_t f : projectionTargets(mesh, faces)) {
        Face& face = mesh.faces[f];
        ensureUvs(face);
        for (size_t i = 0; i < face.indices.size(); ++i) {
            const glm::vec3 p = mesh.vertices[face.indices[i]].position * scale;
            // X reads (-z, y), Y reads (x, -z) and Z reads (x, y), the same planes that boxUv uses
            // for positive-facing normals.
            const glm::vec2 uv = axis == Axis::X   ? glm::vec2(-p.z, p.y)
                                 : axis == Axis::Y ? glm::vec2(p.x, -p.z)
                                                   : glm::vec2(p.x, p.y);
            face.uvs[i] = uv * t;
        }
    }
    ++mesh.revision;
}

void projectCylinder(Mesh& mesh, const std::vector<uint32_t>& faces) {
    const std::vector<uint32_t> targets = projectionTargets(mesh, faces);
    // The centre and the y range are taken over all targets together, so the whole selection wraps
    // around a single cylinder.
    float yMin = 0.0f, yMax = 0.0f;
    const glm::vec3 c = usedCenter(mesh, targets, &yMin, &yMax);
    // The floor keeps a flat selection at v = 0 instead of dividing by zero.
    const float height = std::max(yMax - yMin, 1e-6f);
    for (uint32_t f : targets) {
        Face& face = mesh.faces[f];
        ensureUvs(face);
        for (size_t i = 0; i < face.indices.size(); ++i) {
            const glm::vec3& p = mesh.vertices[face.indices[i]].position;
            // atan2 lies in [-π, π], so dividing by 2π and adding 0.5 maps the angle around the
            // vertical axis to [0, 1]; a point straight along +z from the centre gets u = 0.5. v
            // runs from 0 at the lowest target vertex to 1 at the highest.
            face.uvs[i] = {std::atan2(p.x - c.x, p.z - c.z) / kTwoPi + 0.5f, (p.y - yMin) / height};
        }
        // Runs after all corners of the face are written, so the seam test sees the face's full u
        // range.
        fixSeam(face);
    }
    ++mesh.revision;
}

void projectSphere(Mesh& mesh, const std::vector<uint32_t>& faces) {
    const std::vector<uint32_t> targets = projectionTargets(mesh, faces);
    float yMin = 0.0f, yMax = 0.0f;
    const glm::vec3 c = usedCenter(mesh, targets, &yMin, &yMax);
    for (uint32_t f : targets) {
        Face& face = mesh.faces[f];
        ensureUvs(face);
        for (size_t i = 0; i < face.indices.size(); ++i) {
            glm::vec3 d = mesh.vertices[face.indices[i]].position - c;
            const float length = glm::length(d);
            // A vertex exactly at the centre is given the straight-up direction, which maps to v =
            // asin(1)/π + 0.5 = 1 instead of dividing by zero.
            d = length > 1e-8f ? d / length : glm::vec3(0.0f, 1.0f, 0.0f);
            // u follows the longitude as in the cylinder. v maps latitude: asin lies in [-π/2,
            // π/2], so dividing by π and adding 0.5 gives [0, 1]. The clamp absorbs rounding just
            // past ±1.
            face.uvs[i] = {std::atan2(d.x, d.z) / kTwoPi + 0.5f, std::asin(std::clamp(d.y, -1.0f, 1.0f)) / kPi + 0.5f};
        }
        fixSeam(face);
    }
    ++mesh.revision;
}

void resetPerFace(Mesh& mesh, const std::vector<uint32_t>& faces) {
    for (uint32_t f : projectionTargets(mesh, faces)) {
        const glm::vec3 n = mesh.faceNormal(f);
        Face& face = mesh.faces[f];
        ensureUvs(face);
        const size_t count = face.indices.size();
        // Any quad gets the unit square in corner order, whatever its shape.
        if (count == 4) {
            face.uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
            continue;
        }
        // An empty face has no corners to place.
        if (count == 0)
            continue;
        // Other faces are box-projected without scale or tile size, then moved so that their
        // bounds start at (0, 0).
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (size_t i = 0; i < count; ++i) {
            face.uvs[i] = boxUv(n, mesh.vertices[face.indices[i]].position);
            lo = glm::min(lo, face.uvs[i]);
            hi = glm::max(hi, face.uvs[i]);
        }
        // One factor for both axes keeps the face's shape.
        const float s = std::max(std::max(hi.x - lo.x, 1e-6f), std::max(hi.y - lo.y, 1e-6f));
        // Example: a face spanning 2 by 1 gets s = 2 and ends up spanning 1 by 0.5, still touching
        // u = 0 and v = 0.
        for (glm::vec2& uv : face.uvs)
            uv = (uv - lo) / s;
    }
    ++mesh.revision;
}

namespace {

// Gives every target face UVs (ensureUvs) and returns the box around all of their UVs in `lo`, `hi`.
void ensureUvsAndBounds(Mesh& mesh, const std::vector<uint32_t>& targets, glm::vec2& lo, glm::vec2& hi) {
    // With no targets the bounds stay inverted; the callers then have no UVs to move, so the
    // values are never used.
    lo = glm::vec2(1e30f);
    hi = glm::vec2(-1e30f);
    for (uint32_t f : targets) {
        ensureUvs(mesh.faces[f]);
        for (const glm::vec2& uv : mesh.faces[f].uvs) {
            lo = glm::min(lo, uv);
            hi = glm::max(hi, uv);
        }
    }
}

} // namespace

void fitToUnit(Mesh& mesh, const std::vector<uint32_t>& faces) {
    const std::vector<uint32_t> targets = projectionTargets(mesh, faces);
    glm::vec2 lo, hi;
    ensureUvsAndBounds(mesh, targets, lo, hi);
    // Each axis is scaled on its own, so shape is not kept: bounds of 2 by 1 become 1 by 1. A
    // zero-width axis is floored at 1e-6 to avoid dividing by zero.
    const glm::vec2 size = glm::max(hi - lo, glm::vec2(1e-6f));
    for (uint32_t f : targets)
        for (glm::vec2& uv : mesh.faces[f].uvs)
            uv = (uv - lo) / size;
    ++mesh.revision;
}

void transform(Mesh& mesh, const std::vector<uint32_t>& faces, const glm::vec2& translate, const glm::vec2& scale,
               float angleDegrees) {
    const std::vector<uint32_t> targets = projectionTargets(mesh, faces);
    glm::vec2 lo, hi;
    ensureUvsAndBounds(mesh, targets, lo, hi);
    // All targets turn and scale about the centre of their shared UV bounds, so the selection
    // moves as one piece.
    const glm::vec2 pivot = (lo + hi) * 0.5f;
    const float angle = angleDegrees * kDegToRad;
    const float cosA = std::cos(angle), sinA = std::sin(angle);
    for (uint32_t f : targets)
        for (glm::vec2& uv : mesh.faces[f].uvs)
            uv = rotate((uv - pivot) * scale, cosA, sinA) + pivot + translate;
    ++mesh.revision;
}

//-----------------------------------------------------------------------------
// [SECTION] Corner lists
//-----------------------------------------------------------------------------

void normalize(std::vector<Corner>& corners) {
    // Sorts by Corner's operator<, and unique then drops equal neighbours; the result is what
    // isNormalized accepts.
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
}

bool contains(const std::vector<Corner>& normalized, const Corner& corner) {
    // The list must be normalized, since binary_search needs sorted input.
    return std::binary_search(normalized.begin(), normalized.end(), corner);
}

void combine(std::vector<Corner>& selection, const std::vector<Corner>& corners, SetOp op) {
    // Any other SetOp value leaves the selection unchanged.
    if (op != SetOp::Replace && op != SetOp::Add && op != SetOp::Remove && op != SetOp::Toggle)
        return;
    // The copy leaves the caller's list as it was. Replace needs no sorted selection, so it
    // returns before the selection is normalized.
    std::vector<Corner> incoming = corners;
    normalize(incoming);
    if (op == SetOp::Replace) {
        selection = std::move(incoming);
        return;
    }
    // set_union, set_difference and includes all need both ranges sorted, so the selection is
    // normalized only when it isn't already.
    if (!isNormalized(selection))
        normalize(selection);
    // Toggle removes only when every incoming corner is already selected, and otherwise adds all
    // of them. Example: with {a, b} selected, toggling {b, c} adds and gives {a, b, c}. An empty
    // incoming list counts as included and removes nothing.
    if (op == SetOp::Toggle)
        op = std::includes(selection.begin(), selection.end(), incoming.begin(), incoming.end()) ? SetOp::Remove
                                                                                                 : SetOp::Add;
    std::vector<Corner> result;
    result.reserve(op == SetOp::Add ? selection.size() + incoming.size() : selection.size());
    if (op == SetOp::Add)
        std::set_union(selection.begin(), selection.end(), incoming.begin(), incoming.end(),
                       std::back_inserter(result));
    else
        std::set_difference(selection.begin(), selection.end(), incoming.begin(), incoming.end(),
                            std::back_inserter(result));
    selection = std::move(result);
}

void dropInvalid(const Mesh& mesh, std::vector<Corner>& corners) {
    // Keeps the order of the corners that are still valid.
    std::erase_if(corners, [&](const Corner& c) { return !isValidCorner(mesh, c); });
}

std::vector<uint32_t> visibleFaces(const Mesh& mesh, const std::vector<uint32_t>& faces) {
    std::vector<uint32_t> result;
    // An empty list means every face with UVs. An explicit list keeps its order and its repeats
    // and drops faces that are out of range or have no UVs. Unlike projectionTargets, vertex
    // indices are not checked.
    if (faces.empty()) {
        for (size_t f = 0; f < mesh.faces.size(); ++f)
            if (mesh.faces[f].hasUVs())
                result.push_back(uint32_t(f));
        return result;
    }
    result.reserve(faces.size());
    for (uint32_t f : faces)
        if (f < mesh.faces.size() && mesh.faces[f].hasUVs())
            result.push_back(f);
    return result;
}

std::vector<Corner> sharedPoint(const Mesh& mesh, const std::vector<uint32_t>& visible, Corner corner) {
    if (!isValidCorner(mesh, corner))
        return {};
    // The match needs both the same mesh vertex and the same UV, so corners of the same vertex on
    // the other side of a UV seam are left out.
    const uint32_t vertex = mesh.faces[corner.face].indices[corner.corner];
    const glm::vec2 uv = uvOf(mesh, corner);
    std::vector<Corner> result;
    for (uint32_t f : visibleFaces(mesh, visible)) {
        const Face& face = mesh.faces[f];
        for (size_t i = 0; i < face.indices.size(); ++i)
            if (face.indices[i] == vertex && samePoint(face.uvs[i], uv))
                result.push_back(Corner{f, uint32_t(i)});
    }
    // The picked corner itself is returned when its face is not among the visible ones.
    if (result.empty())
        result.push_back(corner);
    normalize(result);
    return result;
}

std::vector<Corner> faceCorners(const Mesh& mesh, uint32_t face) {
    std::vector<Corner> result;
    if (face >= mesh.faces.size())
        return result;
    const size_t n = mesh.faces[face].indices.size();
    result.reserve(n);
    for (size_t i = 0; i < n; ++i)
        result.push_back(Corner{face, uint32_t(i)});
    return result;
}

std::vector<Corner> cornersOfFaces(const Mesh& mesh, const std::vector<uint32_t>& faces) {
    std::vector<Corner> result;
    // The corners come in visibleFaces order, and repeated faces repeat their corners; the list is
    // not normalized.
    for (uint32_t f : visibleFaces(mesh, faces))
        for (size_t i = 0; i < mesh.faces[f].indices.size(); ++i)
            result.push_back(Corner{f, uint32_t(i)});
    return result;
}

std::vector<uint32_t> fullySelectedFaces(const Mesh& mesh, const std::vector<Corner>& normalized) {
    // A copy is sorted only when the input isn't normalized, so the common case reads the caller's
    // list directly.
    std::vector<Corner> sorted;
    const std::vector<Corner>* list = &normalized;
    if (!isNormalized(normalized)) {
        sorted = normalized;
        normalize(sorted);
        list = &sorted;
    }
    std::vector<uint32_t> result;
    // Each pass covers the run of corners on one face, which is contiguous because the list is
    // sorted by face first.
    for (size_t k = 0; k < list->size();) {
        const uint32_t f = (*list)[k].face;
        size_t inFace = 0;
        size_t end = k;
        // A face that doesn't exist gets n = 0 and is never reported. Corner indices past the
        // face's size don't count toward completing it.
        const size_t n = f < mesh.faces.size() ? mesh.faces[f].indices.size() : 0;
        for (; end < list->size() && (*list)[end].face == f; ++end)
            if ((*list)[end].corner < n)
                ++inFace;
        if (n > 0 && inFace == n)
            result.push_back(f);
        k = end;
    }
    return result;
}

//-----------------------------------------------------------------------------
// [SECTION] Islands
//-----------------------------------------------------------------------------

std::vector<uint32_t> island(const Mesh& mesh, const std::vector<uint32_t>& faces, uint32_t start) {
    if (start >= mesh.faces.size() || !mesh.faces[start].hasUVs())
        return {};

    // Edge table: (edge, face) pairs sorted by edge, looked up by binary search.
    struct EdgeFace {
        Edge edge;
        uint32_t face;
    };
    // Orders edges by a, then b.
    auto edgeLess = [](const Edge& l, const Edge& r) { return l.a != r.a ? l.a < r.a : l.b < r.b; };
    std::vector<EdgeFace> table;
    for (uint32_t f : visibleFaces(mesh, faces)) {
        const FaceIndices& idx = mesh.faces[f].indices;
        for (size_t i = 0; i < idx.size(); ++i) {
            // The last corner wraps to the first. A repeated vertex on consecutive corners makes
            // no edge.
            const uint32_t a = idx[i], b = idx[i + 1 < idx.size() ? i + 1 : 0];
            if (a != b)
                table.push_back(EdgeFace{Edge::make(a, b), f});
        }
    }
    std::sort(table.begin(), table.end(), [&](const EdgeFace& l, const EdgeFace& r) {
        // Sorting by edge and then face puts every face of an edge in one contiguous run, which
        // lower_bound finds below.
        return l.edge != r.edge ? edgeLess(l.edge, r.edge) : l.face < r.face;
    });

    // The first corner of `face` at `vertex`, or the face's corner count when there is none.
    auto cornerAt = [&](const Face& face, uint32_t vertex) {
        // Only the first occurrence counts when a face uses a vertex twice.
        return size_t(std::find(face.indices.begin(), face.indices.end(), vertex) - face.indices.begin());
    };

    // Faces are marked when queued, so each face enters the result at most once.
    std::vector<uint8_t> reached(mesh.faces.size(), 0);
    std::vector<uint32_t> result{start};
    std::vector<uint32_t> pending{start};
    reached[start] = 1;
    // A depth-first walk with an explicit stack; the result order depends on the walk, hence the
    // final sort.
    while (!pending.empty()) {
        const uint32_t current = pending.back();
        pending.pop_back();
        const Face& face = mesh.faces[current];
        const size_t n = face.indices.size();
        for (size_t i = 0; i < n; ++i) {
            const size_t j = i + 1 < n ? i + 1 : 0;
            const uint32_t a = face.indices[i], b = face.indices[j];
            if (a == b)
                continue;
            const Edge e = Edge::make(a, b);
            // Jumps to the first table entry of edge e; the loop then scans that edge's run of
            // faces.
            auto it = std::lower_bound(table.begin(), table.end(), e, [&](const EdgeFace& entry, const Edge& key) {
                return edgeLess(entry.edge, key);
            });
            for (; it != table.end() && it->edge == e; ++it) {
                const uint32_t f = it->face;
                if (reached[f])
                    continue;
                const Face& other = mesh.faces[f];
                const size_t ca = cornerAt(other, a), cb = cornerAt(other, b);
                if (ca >= other.indices.size() || cb >= other.indices.size())
                    continue;
                // A neighbour joins only when both endpoints of the shared edge have the same UVs
                // in both faces, so faces split by a UV seam stay in different islands. Only faces
                // in the edge table, which are the visible ones, can join.
                if (samePoint(other.uvs[ca], face.uvs[i]) && samePoint(other.uvs[cb], face.uvs[j])) {
                    reached[f] = 1;
                    result.push_back(f);
                    pending.push_back(f);
                }
            }
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

//-----------------------------------------------------------------------------
// [SECTION] Picking
//-----------------------------------------------------------------------------

bool pickCorner(const Mesh& mesh, const std::vector<uint32_t>& faces, const glm::vec2& p, float radius, Corner& out) {
    // The search starts at radius, so only corners within it qualify. With `<=`, a later corner at
    // an equal distance replaces the earlier one. `out` is written only when something is found.
    float best = radius;
    bool found = false;
    for (uint32_t f : visibleFaces(mesh, faces)) {
        const Face& face = mesh.faces[f];
        for (size_t i = 0; i < face.uvs.size(); ++i) {
            const float d = glm::length(face.uvs[i] - p);
            if (d <= best) {
                best = d;
                out = Corner{f, uint32_t(i)};
                found = true;
            }
        }
    }
    return found;
}

bool pickEdge(const Mesh& mesh, const std::vector<uint32_t>& faces, const glm::vec2& p, float radius, Corner& outA,
              Corner& outB) {
    float best = radius;
    bool found = false;
    for (uint32_t f : visibleFaces(mesh, faces)) {
        const Face& face = mesh.faces[f];
        const size_t n = face.uvs.size();
        for (size_t i = 0; i < n; ++i) {
            // The edge runs from corner i to the next corner, and the last corner wraps to corner
            // 0; outA and outB are both written with the winner.
            const size_t j = i + 1 < n ? i + 1 : 0;
            const float d = std::sqrt(distanceToSegment2D(p, face.uvs[i], face.uvs[j]));
            if (d <= best) {
                best = d;
                outA = Corner{f, uint32_t(i)};
                outB = Corner{f, uint32_t(j)};
                found = true;
            }
        }
    }
    return found;
}

int pickFace(const Mesh& mesh, const std::vector<uint32_t>& faces, const glm::vec2& p) {
    // Returns the face's index, or -1 when p lies in no visible face.
    int best = -1;
    float bestArea = 0.0f;
    for (uint32_t f : visibleFaces(mesh, faces)) {
        const FaceUvs& uv = mesh.faces[f].uvs;
        const size_t n = uv.size();
        bool inside = false;
        float twiceArea = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            const glm::vec2& a = uv[i];
            const glm::vec2& b = uv[i + 1 < n ? i + 1 : 0];
            // Shoelace sum: twice the signed area of the UV polygon, made positive below so that
            // winding doesn't matter.
            twiceArea += a.x * b.y - b.x * a.y;
            // Even-odd test: each edge that straddles p.y and crosses to the right of p flips
            // `inside`. The division runs only when the two y values differ.
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        }
        const float area = std::abs(twiceArea) * 0.5f;
        // Of the faces that contain p, the smallest wins, so a small face lying over a large one
        // can still be picked.
        if (inside && (best < 0 || area < bestArea)) {
            best = int(f);
            bestArea = area;
        }
    }
    return best;
}

std::vector<Corner> cornersInRect(const Mesh& mesh, const std::vector<uint32_t>& faces, glm::vec2 a, glm::vec2 b) {
    // The two corners of the rectangle may come in any order; edges count as inside.
    const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    std::vector<Corner> result;
    for (uint32_t f : visibleFaces(mesh, faces)) {
        const FaceUvs& uv = mesh.faces[f].uvs;
        for (size_t i = 0; i < uv.size(); ++i)
            if (uv[i].x >= lo.x && uv[i].x <= hi.x && uv[i].y >= lo.y && uv[i].y <= hi.y)
                result.push_back(Corner{f, uint32_t(i)});
    }
    normalize(result);
    return result;
}

//-----------------------------------------------------------------------------
// [SECTION] Moving corners
//-----------------------------------------------------------------------------

std::vector<glm::vec2> gather(const Mesh& mesh, const std::vector<Corner>& corners) {
    std::vector<glm::vec2> result;
    result.reserve(corners.size());
    for (const Corner& c : corners)
        result.push_back(isValidCorner(mesh, c) ? uvOf(mesh, c) : glm::vec2(0.0f));
    return result;
}

glm::vec2 boundsCenter(const Mesh& mesh, const std::vector<Corner>& corners) {
    glm::vec2 lo(1e30f), hi(-1e30f);
    bool any = false;
    for (const Corner& c : corners) {
        if (!isValidCorner(mesh, c))
            continue;
        lo = glm::min(lo, uvOf(mesh, c));
        hi = glm::max(hi, uvOf(mesh, c));
        any = true;
    }
    // Without a valid corner the pivot falls back to the middle of the unit square.
    return any ? (lo + hi) * 0.5f : glm::vec2(0.5f);
}

void transformCorners(Mesh& mesh, const std::vector<Corner>& corners, const std::vector<glm::vec2>& startUvs,
                      const glm::vec2& pivot, const glm::vec2& translate, float angleDegrees, const glm::vec2& scale) {
    // Each call works from startUvs, not the current UVs, so repeated calls during a drag replace
    // each other instead of adding up.
    const float angle = angleDegrees * kDegToRad;
    const float cosA = std::cos(angle), sinA = std::sin(angle);
    // Corners and start values pair by index, up to the shorter list.
    const size_t count = std::min(corners.size(), startUvs.size());
    for (size_t i = 0; i < count; ++i) {
        if (!isValidCorner(mesh, corners[i]))
            continue;
        mesh.faces[corners[i].face].uvs[corners[i].corner] =
            rotate((startUvs[i] - pivot) * scale, cosA, sinA) + pivot + translate;
    }
    ++mesh.revision;
}

uint32_t weld(Mesh& mesh, const std::vector<Corner>& corners) {
    std::vector<Corner> listed = corners;
    // Repeats are removed first, so a corner listed twice is counted once in the average.
    normalize(listed);
    dropInvalid(mesh, listed);

    // Listed corners grouped by vertex, ascending; within a vertex in list order.
    std::vector<std::pair<uint32_t, Corner>> byVertex;
    byVertex.reserve(listed.size());
    for (const Corner& c : listed)
        byVertex.emplace_back(mesh.faces[c.face].indices[c.corner], c);
    // The stable sort keeps the corners of one vertex in (face, corner) order.
    std::stable_sort(byVertex.begin(), byVertex.end(), [](const auto& l, const auto& r) { return l.first < r.first; });

    uint32_t welded = 0;
    for (size_t k = 0; k < byVertex.size();) {
        size_t end = k;
        glm::vec2 sum(0.0f);
        for (; end < byVertex.size() && byVertex[end].first == byVertex[k].first; ++end)
            sum += uvOf(mesh, byVertex[end].second);
        const size_t count = end - k;
        // A vertex with a single listed corner is left where it is.
        if (count >= 2) {
            const glm::vec2 average = sum / float(count);
            bool differed = false;
            for (size_t m = k; m < end; ++m) {
                glm::vec2& uv = mesh.faces[byVertex[m].second.face].uvs[byVertex[m].second.corner];
                // The count is of vertices, not corners. Example: vertex 7 with corners at (0, 0)
                // and (0.2, 0) moves both to (0.1, 0) and adds 1; corners that were already
                // together add nothing.
                differed = differed || !samePoint(uv, average);
                uv = average;
            }
            if (differed)
                ++welded;
        }
        k = end;
    }
    ++mesh.revision;
    return welded;
}

} // namespace orva::uv
