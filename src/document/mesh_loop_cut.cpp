// Loop cut: parallel cuts across the ring of quads through one edge, and the preview of those cuts.

#include "document/mesh_modelling.h"
#include "document/mesh_ops.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace orva::meshops {
namespace {

constexpr int kMaxCuts = 100;

// Cut i of n sits at (i + 1) / (n + 1) along each ring edge; the slide factor pulls every cut
// towards the `to` end (positive) or the `from` end (negative), reaching it at +-1.
float cutParameter(int i, int cuts, float factor) {
    const float base = float(i + 1) / float(cuts + 1);
    const float f = std::clamp(factor, -1.0f, 1.0f);
    return f >= 0.0f ? base + f * (1.0f - base) : base * (1.0f + f);
}

glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }

} // namespace

bool loopCutPreview(const Mesh& mesh, const MeshTopology& topology, Edge edge, int cuts, float factor,
                    std::vector<glm::vec3>& segments) {
    segments.clear();
    if (cuts < 1 || cuts > kMaxCuts || !std::isfinite(factor))
        return false;
    const EdgeRingPath ring = walkEdgeRing(topology, mesh, edge);
    if (ring.quads.empty())
        return false;
    const size_t edges = ring.from.size();
    segments.reserve(ring.quads.size() * size_t(cuts) * 2);
    for (size_t q = 0; q < ring.quads.size(); ++q) {
        const size_t i = q, j = (q + 1) % edges;
        const glm::vec3 a0 = mesh.vertices[ring.from[i]].position, a1 = mesh.vertices[ring.to[i]].position;
        const glm::vec3 b0 = mesh.vertices[ring.from[j]].position, b1 = mesh.vertices[ring.to[j]].position;
        for (int k = 0; k < cuts; ++k) {
            const float t = cutParameter(k, cuts, factor);
            segments.push_back(lerp(a0, a1, t));
            segments.push_back(lerp(b0, b1, t));
        }
    }
    return true;
}

bool loopCut(Mesh& mesh, std::vector<uint8_t>& selection, Edge edge, int cuts, float factor, std::string* error) {
    auto fail = [&](const char* message) {
        if (error)
            *error = message;
        return false;
    };
    resizeSelection(mesh, selection);
    if (cuts < 1 || cuts > kMaxCuts)
        return fail("The number of cuts must be between 1 and 100.");
    if (!std::isfinite(factor))
        return fail("The slide factor must be a finite number.");
    if (!mesh.validate())
        return fail("The mesh is damaged; loop cut needs a valid mesh.");
    MeshTopology topo;
    topo.build(mesh);
    if (edge.a >= mesh.vertices.size() || edge.b >= mesh.vertices.size() || topo.findEdge(edge.a, edge.b) == kNoCorner)
        return fail("Pick an edge of the mesh to cut.");
    const EdgeRingPath ring = walkEdgeRing(topo, mesh, edge);
    if (ring.quads.empty())
        return fail("Loop cut needs an edge of a quad.");

    const size_t edgeCount = ring.from.size();
    const uint32_t n = uint32_t(cuts);
    std::vector<float> t(n);
    for (uint32_t k = 0; k < n; ++k)
        t[k] = cutParameter(int(k), cuts, factor);

    // New vertices: n per ring edge, ordered from `from` to `to`.
    const uint32_t firstNew = uint32_t(mesh.vertices.size());
    mesh.vertices.reserve(mesh.vertices.size() + edgeCount * n);
    for (size_t i = 0; i < edgeCount; ++i) {
        const glm::vec3 a = mesh.vertices[ring.from[i]].position, b = mesh.vertices[ring.to[i]].position;
        for (uint32_t k = 0; k < n; ++k)
            mesh.vertices.push_back(Vertex{lerp(a, b, t[k])});
    }
    auto cutVertex = [&](size_t ringEdge, uint32_t k) { return firstNew + uint32_t(ringEdge) * n + k; };

    // The cut points on the side p -> q of a face lying on ring edge i, in order from p to q, with the
    // parameter of each along p -> q.
    auto sidePoints = [&](size_t i, uint32_t p, std::vector<uint32_t>& verts, std::vector<float>& params) {
        verts.resize(n);
        params.resize(n);
        const bool along = ring.from[i] == p;
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t src = along ? k : n - 1 - k;
            verts[k] = cutVertex(i, src);
            params[k] = along ? t[src] : 1.0f - t[src];
        }
    };

    // Split every quad of the ring into n + 1 quads: the first replaces it, the rest are appended.
    std::vector<uint32_t> aVerts, bVerts;
    std::vector<float> aParams, bParams;
    const size_t oldFaceCount = mesh.faces.size();
    for (size_t qi = 0; qi < ring.quads.size(); ++qi) {
        const uint32_t faceIndex = ring.quads[qi];
        const size_t i = qi, j = (qi + 1) % edgeCount;
        const Face face = mesh.faces[faceIndex];
        const Edge entry = Edge::make(ring.from[i], ring.to[i]);
        uint32_t k = 0;
        while (k < 4 && Edge::make(face.indices[k], face.indices[(k + 1) % 4]) != entry)
            ++k;
        if (k == 4)
            continue; // cannot happen for a ring built from this mesh
        const uint32_t c0 = k, c1 = (k + 1) % 4, c2 = (k + 2) % 4, c3 = (k + 3) % 4;
        const uint32_t q0 = face.indices[c0], q1 = face.indices[c1], q2 = face.indices[c2], q3 = face.indices[c3];
        sidePoints(i, q0, aVerts, aParams);
        sidePoints(j, q3, bVerts, bParams);
        const bool uvs = face.hasUVs();
        auto chainA = [&](uint32_t m) { return m == 0 ? q0 : m == n + 1 ? q1 : aVerts[m - 1]; };
        auto chainB = [&](uint32_t m) { return m == 0 ? q3 : m == n + 1 ? q2 : bVerts[m - 1]; };
        auto uvA = [&](uint32_t m) {
            if (m == 0)
                return face.uvs[c0];
            if (m == n + 1)
                return face.uvs[c1];
            return face.uvs[c0] + (face.uvs[c1] - face.uvs[c0]) * aParams[m - 1];
        };
        auto uvB = [&](uint32_t m) {
            if (m == 0)
                return face.uvs[c3];
            if (m == n + 1)
                return face.uvs[c2];
            return face.uvs[c3] + (face.uvs[c2] - face.uvs[c3]) * bParams[m - 1];
        };
        for (uint32_t m = 0; m <= n; ++m) {
            Face part;
            part.indices = {chainA(m), chainA(m + 1), chainB(m + 1), chainB(m)};
            if (uvs)
                part.uvs = {uvA(m), uvA(m + 1), uvB(m + 1), uvB(m)};
            part.smooth = face.smooth;
            if (m == 0)
                mesh.faces[faceIndex] = std::move(part);
            else
                mesh.faces.push_back(std::move(part));
        }
    }

    // The faces beyond the ends of an open ring take the cut points on their side.
    if (!ring.closed) {
        std::unordered_set<uint32_t> crossed(ring.quads.begin(), ring.quads.end());
        for (size_t end : {size_t(0), edgeCount - 1}) {
            const uint32_t ends[2][2] = {{ring.from[end], ring.to[end]}, {ring.to[end], ring.from[end]}};
            for (const auto& dir : ends) {
                const uint32_t side = topo.findSide(dir[0], dir[1]);
                if (side == kNoCorner || crossed.count(topo.cornerFace[side]))
                    continue;
                const uint32_t faceIndex = topo.cornerFace[side];
                if (faceIndex >= oldFaceCount)
                    continue;
                Face& face = mesh.faces[faceIndex];
                const uint32_t pos = side - topo.faceStart[faceIndex];
                const size_t size = face.indices.size();
                if (pos >= size || face.indices[pos] != dir[0])
                    continue; // the face already changed (both ends on one face are handled once)
                sidePoints(end, dir[0], aVerts, aParams);
                const bool uvs = face.hasUVs();
                const glm::vec2 uv0 = uvs ? face.uvs[pos] : glm::vec2(0.0f);
                const glm::vec2 uv1 = uvs ? face.uvs[(pos + 1) % size] : glm::vec2(0.0f);
                face.indices.insert(face.indices.begin() + std::ptrdiff_t(pos + 1), aVerts.begin(), aVerts.end());
                if (uvs) {
                    std::vector<glm::vec2> inserted(n);
                    for (uint32_t k = 0; k < n; ++k)
                        inserted[k] = uv0 + (uv1 - uv0) * aParams[k];
                    face.uvs.insert(face.uvs.begin() + std::ptrdiff_t(pos + 1), inserted.begin(), inserted.end());
                }
                // Later corners of this face moved; keep the topology's positions valid by marking it.
                crossed.insert(faceIndex);
            }
        }
    }

    selection.assign(mesh.vertices.size(), 0);
    std::fill(selection.begin() + firstNew, selection.end(), uint8_t(1));
    ++mesh.revision;
    return true;
}

} // namespace orva::meshops
