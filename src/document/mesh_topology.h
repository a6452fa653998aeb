#pragma once

#include "scene/mesh.h"

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

// Corner adjacency of a mesh, built once and read by the modelling operations (loops, rings, bevel,
// dissolve). A corner is one (face, position) pair numbered face by face; it also names the face
// side that starts at it: corner c runs from vertex(c) to vertex(next(c)). The twin of a side is a
// side of another face running the other way along the same edge; a side without one lies on the
// boundary. Flat arrays only, so a million-face grid builds in a few tens of milliseconds and the
// queries need no allocation.
//
// The topology describes the mesh as it was when built: any change to the faces makes it stale.
// Faces naming missing vertices are not allowed (check Mesh::validate first).
namespace orva::meshops {

constexpr uint32_t kNoCorner = std::numeric_limits<uint32_t>::max();

struct MeshTopology {
    std::vector<uint32_t> faceStart;     // first corner of each face; one extra entry at the end
    std::vector<uint32_t> cornerVertex;  // vertex of each corner
    std::vector<uint32_t> cornerFace;    // face of each corner
    std::vector<uint32_t> vertexStart;   // first entry of each vertex in vertexCorners; one extra entry
    std::vector<uint32_t> vertexCorners; // the corners at each vertex, grouped by vertex

    void build(const Mesh& mesh);

    uint32_t cornerCount() const { return uint32_t(cornerVertex.size()); }
    uint32_t faceSize(uint32_t face) const { return faceStart[face + 1] - faceStart[face]; }
    // The corner after / before `c` in its face's winding.
    uint32_t next(uint32_t c) const {
        const uint32_t f = cornerFace[c];
        return c + 1 < faceStart[f + 1] ? c + 1 : faceStart[f];
    }
    uint32_t prev(uint32_t c) const {
        const uint32_t f = cornerFace[c];
        return c > faceStart[f] ? c - 1 : faceStart[f + 1] - 1;
    }
    // The edge of the side that starts at `c`.
    Edge edgeOf(uint32_t c) const { return Edge::make(cornerVertex[c], cornerVertex[next(c)]); }
    // A side of another face running from vertex(next(c)) to vertex(c); kNoCorner on the boundary.
    uint32_t twin(uint32_t c) const;
    // A side running from `a` to `b`, or kNoCorner.
    uint32_t findSide(uint32_t a, uint32_t b) const;
    // A side along edge {a, b} in either direction, or kNoCorner.
    uint32_t findEdge(uint32_t a, uint32_t b) const;
    // Number of faces whose sides run along edge {a, b} (either direction).
    uint32_t edgeFaceCount(uint32_t a, uint32_t b) const;
    // Number of distinct edges at `v` (its valence) and whether any of them lies on the boundary.
    uint32_t valence(uint32_t v, bool* onBoundary = nullptr) const;
};

// The UV that `face` would have at `point` under the affine map that its corner `corner` (a position
// within the face) and the two corners beside it define: exact for flat faces with affine UVs, and
// a sensible extension elsewhere. (0, 0) when the face has no UVs or the corner triangle is degenerate
// (then the corner's own UV).
glm::vec2 uvAtCorner(const Mesh& mesh, uint32_t face, uint32_t corner, const glm::vec3& point);

} // namespace orva::meshops

namespace orva::meshops {

// The ring of edges opposite each other across quads, in order along the ring. Every ring edge is
// oriented (`from`, `to`) so that the orientations agree from quad to quad: a parameter t from
// `from` to `to` traces parallel lines across the ring. quads[i] lies between ring edges i and
// i + 1 (when `closed`, the last quad joins the last edge back to the first).
struct EdgeRingPath {
    std::vector<uint32_t> from, to;
    std::vector<uint32_t> quads;
    bool closed = false;
};

// Walks the ring through edge {a, b} both ways, stopping at faces that are not quads, at the
// boundary and where the ring closes. An edge the mesh does not have gives an empty path.
EdgeRingPath walkEdgeRing(const MeshTopology& topology, const Mesh& mesh, Edge edge);

// The edges of the loop through {a, b}, in order: it crosses vertices with four edges to the edge
// straight across, follows a boundary along the boundary and the rim of an n-gon along the rim, and
// stops at other vertices (poles) or where it closes. Empty when the mesh has no such edge.
std::vector<Edge> walkEdgeLoop(const MeshTopology& topology, const Mesh& mesh, Edge edge);

} // namespace orva::meshops

namespace orva::meshops {

// UVs for a new face that lies in no old face: its corners projected onto the face's own plane and
// fitted into 0..1 (the longer side spans 1).
std::vector<glm::vec2> spanUvs(const Mesh& mesh, std::span<const uint32_t> indices);

} // namespace orva::meshops
