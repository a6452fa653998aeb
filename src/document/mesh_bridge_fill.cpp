// Bridge and fill: new faces across the gaps between selected edges, both built on the chains that
// the selected edges form.

// [SECTION] Chains
// [SECTION] Bridge
// [SECTION] Fill

#include "document/mesh_modelling.h"
#include "document/mesh_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace orva::meshops {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Chains
//-----------------------------------------------------------------------------

// A run of vertices joined by selected edges: open (first and last have one edge) or closed.
struct Chain {
    // Vertices in walk order; a closed chain does not repeat its first vertex at the end, so the
    // last vertex joins back to the first.
    std::vector<uint32_t> vertices;
    bool closed = false;
    // A closed chain of n vertices has n edges and an open one n - 1; for example, a square loop
    // gives 4 vertices and 4 edges.
    size_t edgeCount() const { return closed ? vertices.size() : vertices.size() - 1; }
};

// The selected edges as chains; false when some vertex has more than two of them (a branch).
bool chainsOf(const std::vector<Edge>& edges, std::vector<Chain>& chains) {
    // Each vertex maps to its neighbours through the given edges, so an end of a run has one
    // neighbour and an inner vertex has two.
    std::unordered_map<uint32_t, std::vector<uint32_t>> links;
    for (const Edge& e : edges) {
        links[e.a].push_back(e.b);
        links[e.b].push_back(e.a);
    }
    // Any vertex with three or more neighbours rejects the whole selection instead of splitting
    // it.
    for (const auto& [v, n] : links)
        if (n.size() > 2)
            return false;
    std::unordered_set<uint32_t> done;
    // Walks from start, at each step taking the neighbour it did not come from; it stops at a
    // run's end, on coming back to start (a loop), or on reaching a vertex already placed in a
    // chain.
    auto walk = [&](uint32_t start) {
        Chain chain;
        chain.vertices.push_back(start);
        done.insert(start);
        uint32_t prev = kNoCorner, cur = start;
        for (;;) {
            uint32_t next = kNoCorner;
            // At the start prev is kNoCorner, so a start vertex with two neighbours takes the
            // first one listed.
            for (uint32_t x : links[cur])
                if (x != prev) {
                    next = x;
                    break;
                }
            if (next == kNoCorner)
                break;
            // Reaching start again closes the chain without appending start, so a triangle of
            // three edges yields three vertices.
            if (next == start) {
                chain.closed = true;
                break;
            }
            // A vertex already in some chain ends the walk, so no vertex is placed twice.
            if (done.count(next))
                break;
            chain.vertices.push_back(next);
            done.insert(next);
            prev = cur;
            cur = next;
        }
        chains.push_back(std::move(chain));
    };
    // Open chains start at an end, so they are walked whole; what remains are closed loops.
    std::vector<uint32_t> order;
    for (const auto& [v, n] : links)
        order.push_back(v);
    // Sorting makes the chains and their start vertices independent of the hash map's iteration
    // order.
    std::sort(order.begin(), order.end());
    for (uint32_t v : order)
        if (links[v].size() == 1 && !done.count(v))
            walk(v);
    // Vertices left after the first pass all have two neighbours, so each walk here traces a
    // closed loop from its lowest index.
    for (uint32_t v : order)
        if (!done.count(v))
            walk(v);
    return true;
}

// Sides of existing faces, to orient new faces against their neighbours.
bool hasSide(const Mesh& mesh, const std::unordered_set<uint64_t>& sides, uint32_t p, uint32_t q) {
    (void)mesh;
    // The key packs p into the high 32 bits and q into the low ones, so p→q and q→p are different
    // sides.
    return sides.count((uint64_t(p) << 32) | q) != 0;
}

// Collects the directed sides of every face whose side starts at a flagged vertex; the size check
// skips indices beyond the flag array.
std::unordered_set<uint64_t> sidesNear(const Mesh& mesh, const std::vector<uint8_t>& near) {
    std::unordered_set<uint64_t> sides;
    for (const Face& face : mesh.faces) {
        const size_t n = face.indices.size();
        for (size_t i = 0; i < n; ++i) {
            const uint32_t p = face.indices[i], q = face.indices[(i + 1) % n];
            if (p < near.size() && near[p])
                sides.insert((uint64_t(p) << 32) | q);
        }
    }
    return sides;
}

// Selected edges minus those lying on any face that selectedFaces reports, so the border of a
// selected face is not taken as an edge to bridge.
std::vector<Edge> edgesOutsideSelectedFaces(const Mesh& mesh, const std::vector<uint8_t>& selection) {
    std::unordered_set<Edge, EdgeHash> inFaces;
    for (uint32_t f : selectedFaces(mesh, selection)) {
        const FaceIndices& idx = mesh.faces[f].indices;
        for (size_t i = 0; i < idx.size(); ++i)
            inFaces.insert(Edge::make(idx[i], idx[(i + 1) % idx.size()]));
    }
    std::vector<Edge> edges;
    for (const Edge& e : selectedEdges(mesh, selection))
        if (!inFaces.count(e))
            edges.push_back(e);
    return edges;
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Bridge
//-----------------------------------------------------------------------------

bool bridgeEdgeLoops(Mesh& mesh, std::vector<uint8_t>& selection, std::string* error) {
    auto fail = [&](const char* message) {
        if (error)
            *error = message;
        return false;
    };
    resizeSelection(mesh, selection);
    if (!mesh.validate())
        return fail("The mesh is damaged; bridge needs a valid mesh.");
    std::vector<Chain> chains;
    // Needs exactly two chains, both open or both closed, with the same nonzero edge count; two
    // 8-edge rings pass, while a ring and an open run fail.
    if (!chainsOf(edgesOutsideSelectedFaces(mesh, selection), chains) || chains.size() != 2 ||
        chains[0].closed != chains[1].closed || chains[0].edgeCount() != chains[1].edgeCount() ||
        chains[0].edgeCount() == 0)
        return fail("Select two edge loops with the same number of edges to bridge.");
    // Copies, so reversing and reordering below leave the chains untouched.
    Chain a = chains[0], b = chains[1];
    const size_t edges = a.edgeCount(), count = a.vertices.size();
    // The index wraps, so for a closed loop at(a, edges) is at(a, 0) and the last quad closes the
    // band; an open chain has edges = count - 1, so i + 1 never wraps.
    auto at = [](const Chain& c, size_t i) { return c.vertices[i % c.vertices.size()]; };

    // Loop a runs against the faces beside it, so the band continues their winding.
    std::vector<uint8_t> near(mesh.vertices.size(), 0);
    for (uint32_t v : a.vertices)
        near[v] = 1;
    for (uint32_t v : b.vertices)
        near[v] = 1;
    const std::unordered_set<uint64_t> sides = sidesNear(mesh, near);
    // The first quad uses the side a[1]→a[0]; if an existing face already has that side, a is
    // reversed so the band winds opposite to its neighbour, as shared edges between faces should.
    if (hasSide(mesh, sides, at(a, 1), at(a, 0)))
        std::reverse(a.vertices.begin(), a.vertices.end());

    // Match b to a: the direction (and, for closed loops, the start) with the shortest rungs.
    float best = std::numeric_limits<float>::max();
    std::vector<uint32_t> bestB = b.vertices;
    // Both directions of b are tried, and for closed loops every rotation too; for example, a
    // 4-vertex loop gives 8 candidate pairings and an open chain gives 2.
    for (int flip = 0; flip < 2; ++flip) {
        std::vector<uint32_t> cand = b.vertices;
        if (flip)
            std::reverse(cand.begin(), cand.end());
        // An open chain allows no rotation, because its ends must pair with the other chain's
        // ends.
        const size_t offsets = a.closed ? count : 1;
        for (size_t off = 0; off < offsets; ++off) {
            float sum = 0.0f;
            for (size_t i = 0; i < count; ++i) {
                const glm::vec3 d =
                    mesh.vertices[a.vertices[i]].position - mesh.vertices[cand[(i + off) % count]].position;
                // Pairings are scored by the sum of squared rung lengths, and only a strictly
                // smaller sum replaces the best, so ties keep the earlier candidate.
                sum += glm::dot(d, d);
            }
            if (sum < best) {
                best = sum;
                bestB.resize(count);
                for (size_t i = 0; i < count; ++i)
                    bestB[i] = cand[(i + off) % count];
            }
        }
    }
    b.vertices = bestB;

    const bool uvs = mesh.hasUVs();
    for (size_t i = 0; i < edges; ++i) {
        const float u0 = float(i) / float(edges), u1 = float(i + 1) / float(edges);
        Face quad;
        // The order a(i+1), a(i), b(i), b(i+1) makes each quad's side on a run opposite to the
        // neighbours' side on a.
        quad.indices = {at(a, i + 1), at(a, i), at(b, i), at(b, i + 1)};
        if (uvs)
            quad.uvs = {{u1, 0.0f}, {u0, 0.0f}, {u0, 1.0f}, {u1, 1.0f}};
        mesh.faces.push_back(std::move(quad));
    }
    ++mesh.revision;
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Fill
//-----------------------------------------------------------------------------

bool fillFaces(Mesh& mesh, std::vector<uint8_t>& selection, std::string* error) {
    auto fail = [&](const char* message) {
        if (error)
            *error = message;
        return false;
    };
    resizeSelection(mesh, selection);
    if (!mesh.validate())
        return fail("The mesh is damaged; fill needs a valid mesh.");
    std::vector<uint32_t> chosen;
    for (uint32_t v = 0; v < selection.size(); ++v)
        if (selection[v])
            chosen.push_back(v);
    const std::vector<Edge> edges = selectedEdges(mesh, selection);
    std::vector<Chain> chains;
    const bool simple = chainsOf(edges, chains);
    std::vector<uint32_t> ring;
    // A closed loop that covers every selected vertex is used in walk order.
    if (simple && chains.size() == 1 && chains[0].closed && chains[0].vertices.size() == chosen.size()) {
        ring = chains[0].vertices; // a closed loop of edges
    } else if (simple && chains.size() == 2 && chains[0].vertices.size() == 2 && chains[1].vertices.size() == 2 &&
               chosen.size() == 4) {
        // Two separate edges: a quad whose new sides do not cross.
        const uint32_t a0 = chains[0].vertices[0], a1 = chains[0].vertices[1];
        uint32_t b0 = chains[1].vertices[0], b1 = chains[1].vertices[1];
        auto dist = [&](uint32_t p, uint32_t q) {
            return glm::length(mesh.vertices[p].position - mesh.vertices[q].position);
        };
        // If pairing a0 with b0 is longer than the crossed pairing, b0 and b1 are swapped; for a0
        // (0,0), a1 (1,0), b0 (1,1), b1 (0,1), the sums are 2.83 against 2, so after the swap the
        // ring is a plain square.
        if (dist(a0, b0) + dist(a1, b1) > dist(a0, b1) + dist(a1, b0))
            std::swap(b0, b1);
        ring = {a0, a1, b1, b0};
    } else if (simple && chains.size() == 1 && !chains[0].closed && chains[0].vertices.size() == chosen.size() &&
               chosen.size() >= 3) {
        ring = chains[0].vertices; // an open run of edges, closed by the new face
    } else if (chosen.size() >= 3) {
        // Loose vertices: ordered by angle around their centre, in the plane of their two widest axes.
        glm::vec3 lo(1e30f), hi(-1e30f), centre(0.0f);
        for (uint32_t v : chosen) {
            lo = glm::min(lo, mesh.vertices[v].position);
            hi = glm::max(hi, mesh.vertices[v].position);
            centre += mesh.vertices[v].position;
        }
        centre /= float(chosen.size());
        const glm::vec3 ext = hi - lo;
        // The axis with the smallest extent is dropped, and on a tie the earlier axis is dropped;
        // for points with z = 0, drop is 2, u is x and w is y.
        int drop = 0;
        if (ext.y < ext[drop])
            drop = 1;
        if (ext.z < ext[drop])
            drop = 2;
        const int u = drop == 0 ? 1 : 0, w = drop == 2 ? 1 : 2;
        ring = chosen;
        // Sorting by atan2 in the (u, w) plane orders the vertices by angle around the centre,
        // from -π to π, which only gives a simple outline when the points lie roughly around that
        // centre.
        std::sort(ring.begin(), ring.end(), [&](uint32_t p, uint32_t q) {
            const glm::vec3 dp = mesh.vertices[p].position - centre, dq = mesh.vertices[q].position - centre;
            return std::atan2(dp[w], dp[u]) < std::atan2(dq[w], dq[u]);
        });
    }
    // The ring stays empty when no case applies, so this catches every unsupported selection.
    if (ring.size() < 3)
        return fail("Select three or more vertices, two edges or a closed edge loop to fill.");

    // Refuse a face that already exists on the same vertices.
    std::vector<uint32_t> sortedRing = ring;
    std::sort(sortedRing.begin(), sortedRing.end());
    for (const Face& face : mesh.faces) {
        if (face.indices.size() != ring.size())
            continue;
        FaceIndices s = face.indices;
        std::sort(s.begin(), s.end());
        if (s == sortedRing)
            return fail("These vertices already have a face.");
    }

    // Wind against the neighbours' sides; without neighbours, face away from the mesh's centre.
    std::vector<uint8_t> near(mesh.vertices.size(), 0);
    for (uint32_t v : ring)
        near[v] = 1;
    const std::unordered_set<uint64_t> sides = sidesNear(mesh, near);
    int agree = 0, disagree = 0;
    // An existing side p→q means a neighbour runs the same way as the new face, so the new face
    // should flip; a side q→p means the current winding already fits.
    for (size_t i = 0; i < ring.size(); ++i) {
        const uint32_t p = ring[i], q = ring[(i + 1) % ring.size()];
        if (hasSide(mesh, sides, p, q))
            ++disagree;
        if (hasSide(mesh, sides, q, p))
            ++agree;
    }
    Face face;
    face.indices = ring;
    // The face is appended before its winding is decided, so faceCenter and faceNormalWeighted can
    // measure it by index.
    mesh.faces.push_back(face);
    const uint32_t newFace = uint32_t(mesh.faces.size() - 1);
    // Flipping needs a strict majority, so equal counts keep the ring's order.
    bool flip = disagree > agree;
    // With no neighbouring sides and other faces present, the face should point away from the
    // centre of mesh.bounds(); it flips when its weighted normal points back towards that centre.
    if (agree == 0 && disagree == 0 && mesh.faces.size() > 1) {
        const AABB box = mesh.bounds();
        const glm::vec3 outward = mesh.faceCenter(newFace) - (box.min + box.max) * 0.5f;
        flip = glm::dot(mesh.faceNormalWeighted(newFace), outward) < 0.0f;
    }
    Face& added = mesh.faces[newFace];
    if (flip)
        std::reverse(added.indices.begin(), added.indices.end());
    // UVs are made after the final flip, so they follow the final vertex order.
    if (mesh.hasUVs())
        added.uvs = spanUvs(mesh, added.indices);
    ++mesh.revision;
    return true;
}

} // namespace orva::meshops
