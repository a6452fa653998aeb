/*
 * Builds flat corner adjacency for a mesh and answers adjacency queries by scanning the corners
 * grouped under one vertex; two UV helpers sit alongside. build fills faceStart, cornerVertex and
 * cornerFace in face order, then counting-sorts the corners into vertexCorners, with vertexStart
 * as the offsets. It must run before any query, and again after the faces change. twin, findSide,
 * edgeFaceCount and valence each walk one vertex's range and use next/prev to step within a face.
 * uvAtCorner fits an affine UV map at one corner, and spanUvs projects a polygon onto its own
 * plane.
 */
#include "document/mesh_topology.h"

#include <cmath>

namespace orva::meshops {

void MeshTopology::build(const Mesh& mesh) {
    const size_t faceCount = mesh.faces.size();
    const size_t vertexCount = mesh.vertices.size();
    // faceStart holds prefix sums of face sizes: faces of 4 and 3 corners give {0, 4, 7}, the last
    // entry being the corner count.
    faceStart.resize(faceCount + 1);
    uint32_t corners = 0;
    for (size_t f = 0; f < faceCount; ++f) {
        faceStart[f] = corners;
        corners += uint32_t(mesh.faces[f].indices.size());
    }
    faceStart[faceCount] = corners;

    cornerVertex.resize(corners);
    cornerFace.resize(corners);
    // Each vertex's corner count goes into slot v + 1, so the prefix sum below turns slot v into
    // that vertex's first offset.
    vertexStart.assign(vertexCount + 1, 0);
    uint32_t c = 0;
    for (size_t f = 0; f < faceCount; ++f) {
        for (uint32_t v : mesh.faces[f].indices) {
            cornerVertex[c] = v;
            cornerFace[c] = uint32_t(f);
            ++vertexStart[v + 1];
            ++c;
        }
    }
    // Counting sort of the corners by vertex.
    for (size_t v = 0; v < vertexCount; ++v)
        vertexStart[v + 1] += vertexStart[v];
    vertexCorners.resize(corners);
    // fill holds each vertex's next free slot. Walking the corners in ascending order keeps every
    // vertex's corners in ascending order too.
    std::vector<uint32_t> fill(vertexStart.begin(), vertexStart.end() - 1);
    for (uint32_t k = 0; k < corners; ++k)
        vertexCorners[fill[cornerVertex[k]]++] = k;
}

uint32_t MeshTopology::twin(uint32_t c) const {
    const uint32_t a = cornerVertex[c];
    const uint32_t b = cornerVertex[next(c)];
    // Sides ending at b start at corners of b. A twin is one of them, in another face, whose next
    // vertex is a. The first match in corner order is returned, so with three or more faces on an
    // edge only one is reported.
    for (uint32_t k = vertexStart[b]; k < vertexStart[b + 1]; ++k) {
        const uint32_t d = vertexCorners[k];
        if (cornerFace[d] != cornerFace[c] && cornerVertex[next(d)] == a)
            return d;
    }
    return kNoCorner;
}

uint32_t MeshTopology::findSide(uint32_t a, uint32_t b) const {
    // Only a is range-checked; b is merely compared. The first matching corner in corner order
    // wins.
    if (a + 1 >= vertexStart.size())
        return kNoCorner;
    for (uint32_t k = vertexStart[a]; k < vertexStart[a + 1]; ++k) {
        const uint32_t d = vertexCorners[k];
        if (cornerVertex[next(d)] == b)
            return d;
    }
    return kNoCorner;
}

uint32_t MeshTopology::findEdge(uint32_t a, uint32_t b) const {
    const uint32_t side = findSide(a, b);
    // The a → b direction is preferred when both directions exist.
    return side != kNoCorner ? side : findSide(b, a);
}

uint32_t MeshTopology::edgeFaceCount(uint32_t a, uint32_t b) const {
    if (a + 1 >= vertexStart.size() || b + 1 >= vertexStart.size())
        return 0;
    uint32_t count = 0;
    // Counts sides a → b found at a and sides b → a found at b. An interior edge between two
    // consistently wound faces gives 1 + 1 = 2, and a boundary edge gives 1.
    for (uint32_t k = vertexStart[a]; k < vertexStart[a + 1]; ++k)
        if (cornerVertex[next(vertexCorners[k])] == b)
            ++count;
    for (uint32_t k = vertexStart[b]; k < vertexStart[b + 1]; ++k)
        if (cornerVertex[next(vertexCorners[k])] == a)
            ++count;
    return count;
}

uint32_t MeshTopology::valence(uint32_t v, bool* onBoundary) const {
    // Neighbours are few (usually four), so a linear list beats any set.
    uint32_t neighbours[32];
    uint32_t count = 0;
    bool boundary = false;
    auto add = [&](uint32_t w) {
        for (uint32_t i = 0; i < count; ++i)
            if (neighbours[i] == w)
                return;
        if (count < 32)
            neighbours[count++] = w;
    };
    // Each corner at v adds both its face neighbours, and duplicates are dropped. An interior
    // vertex of a quad grid has 4 corners, makes 8 additions and ends with 4 neighbours. At most
    // 32 are recorded, so the result never exceeds 32.
    for (uint32_t k = vertexStart[v]; k < vertexStart[v + 1]; ++k) {
        const uint32_t c = vertexCorners[k];
        const uint32_t w = cornerVertex[next(c)];
        const uint32_t u = cornerVertex[prev(c)];
        if (w != v)
            add(w);
        if (u != v)
            add(u);
        // Both the side leaving v at c and the side arriving from prev(c) are checked; once one
        // lacks a twin, the remaining twin searches are skipped.
        if (!boundary && (twin(c) == kNoCorner || twin(prev(c)) == kNoCorner))
            boundary = true;
    }
    if (onBoundary)
        *onBoundary = boundary;
    return count;
}

glm::vec2 uvAtCorner(const Mesh& mesh, uint32_t face, uint32_t corner, const glm::vec3& point) {
    const Face& f = mesh.faces[face];
    if (!f.hasUVs())
        return glm::vec2(0.0f);
    const size_t n = f.indices.size();
    // i0 and i2 are the corner's neighbours in the winding, wrapping around the face.
    const uint32_t i0 = uint32_t((corner + n - 1) % n), i1 = corner, i2 = uint32_t((corner + 1) % n);
    const glm::vec3 p1 = mesh.vertices[f.indices[i1]].position;
    const glm::vec3 e0 = mesh.vertices[f.indices[i0]].position - p1;
    const glm::vec3 e2 = mesh.vertices[f.indices[i2]].position - p1;
    const glm::vec3 d = point - p1;
    // Least-squares coordinates of d in the basis (e0, e2): the point projected into their plane.
    const float a = glm::dot(e0, e0), b = glm::dot(e0, e2), c = glm::dot(e2, e2);
    // These are the normal equations of the fit, solved by Cramer's rule. For orthogonal unit
    // edges a = c = 1, b = 0 and det = 1, so x and y are just the dot products.
    const float det = a * c - b * b;
    // The negated form also catches a NaN det, because comparisons with NaN are false.
    if (!(std::fabs(det) > 1e-20f * (a * c + 1e-30f)))
        return f.uvs[i1];
    const float r = glm::dot(d, e0), s = glm::dot(d, e2);
    const float x = (c * r - b * s) / det;
    const float y = (a * s - b * r) / det;
    return f.uvs[i1] + x * (f.uvs[i0] - f.uvs[i1]) + y * (f.uvs[i2] - f.uvs[i1]);
}

} // namespace orva::meshops

namespace orva::meshops {

std::vector<glm::vec2> spanUvs(const Mesh& mesh, std::span<const uint32_t> indices) {
    const size_t n = indices.size();
    std::vector<glm::vec2> uvs(n, glm::vec2(0.0f));
    // Fewer than three corners define no plane, so all UVs stay zero.
    if (n < 3)
        return uvs;
    glm::vec3 normal(0.0f);
    // Newell's method sums an area-weighted normal that also works for concave or slightly
    // non-planar polygons.
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 p = mesh.vertices[indices[i]].position, q = mesh.vertices[indices[(i + 1) % n]].position;
        normal += glm::vec3((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
    }
    const float len = glm::length(normal);
    normal = len > 1e-20f ? normal / len : glm::vec3(0.0f, 1.0f, 0.0f);
    // A tangent frame in the face's plane.
    const glm::vec3 helper = std::fabs(normal.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec3 u = glm::normalize(glm::cross(helper, normal));
    const glm::vec3 v = glm::cross(normal, u);
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 p = mesh.vertices[indices[i]].position;
        uvs[i] = glm::vec2(glm::dot(p, u), glm::dot(p, v));
        lo = glm::min(lo, uvs[i]);
        hi = glm::max(hi, uvs[i]);
    }
    // One scale for both axes keeps the aspect ratio: a 2 × 1 rectangle maps to 0..1 by 0..0.5.
    // The floor avoids dividing by zero when all the corners coincide.
    const float span = std::max(std::max(hi.x - lo.x, hi.y - lo.y), 1e-12f);
    for (glm::vec2& uv : uvs)
        uv = (uv - lo) / span;
    return uvs;
}

} // namespace orva::meshops
