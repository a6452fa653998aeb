// Loop and ring walks over the corner topology, and the selection operations built on them.

// [SECTION] Rings
// [SECTION] Loops
// [SECTION] Selection

#include "document/mesh_modelling.h"
#include "document/mesh_ops.h"

#include <algorithm>
#include <unordered_set>

namespace orva::meshops {

//-----------------------------------------------------------------------------
// [SECTION] Rings
//-----------------------------------------------------------------------------

EdgeRingPath walkEdgeRing(const MeshTopology& topo, const Mesh& mesh, Edge edge) {
    EdgeRingPath path;
    const uint32_t start = topo.findEdge(edge.a, edge.b);
    if (start == kNoCorner)
        return path;
    (void)mesh;
    const Edge startEdge = topo.edgeOf(start);
    std::unordered_set<uint32_t> seenFaces;

    // Forward: `entry` runs along its ring edge in the ring's orientation; the side across a quad runs
    // the other way, and its twin runs the ring's way again.
    std::vector<uint32_t> fwdFrom{topo.cornerVertex[start]}, fwdTo{topo.cornerVertex[topo.next(start)]};
    std::vector<uint32_t> fwdQuads;
    for (uint32_t entry = start;;) {
        const uint32_t face = topo.cornerFace[entry];
        if (topo.faceSize(face) != 4 || !seenFaces.insert(face).second)
            break;
        const uint32_t exit = topo.next(topo.next(entry));
        fwdQuads.push_back(face);
        if (topo.edgeOf(exit) == startEdge) {
            path.closed = true;
            break;
        }
        fwdFrom.push_back(topo.cornerVertex[topo.next(exit)]);
        fwdTo.push_back(topo.cornerVertex[exit]);
        entry = topo.twin(exit);
        if (entry == kNoCorner)
            break;
    }

    std::vector<uint32_t> backFrom, backTo, backQuads;
    if (!path.closed) {
        // Backward: `exit` runs against the ring's orientation.
        for (uint32_t exit = topo.twin(start); exit != kNoCorner;) {
            const uint32_t face = topo.cornerFace[exit];
            if (topo.faceSize(face) != 4 || !seenFaces.insert(face).second)
                break;
            const uint32_t entry = topo.next(topo.next(exit));
            backQuads.push_back(face);
            backFrom.push_back(topo.cornerVertex[entry]);
            backTo.push_back(topo.cornerVertex[topo.next(entry)]);
            exit = topo.twin(entry);
        }
    }
    // A ring that ended at its first edge without crossing a quad in either direction is no ring.
    if (fwdQuads.empty() && backQuads.empty())
        return path;
    path.from.assign(backFrom.rbegin(), backFrom.rend());
    path.to.assign(backTo.rbegin(), backTo.rend());
    path.quads.assign(backQuads.rbegin(), backQuads.rend());
    path.from.insert(path.from.end(), fwdFrom.begin(), fwdFrom.end());
    path.to.insert(path.to.end(), fwdTo.begin(), fwdTo.end());
    path.quads.insert(path.quads.end(), fwdQuads.begin(), fwdQuads.end());
    return path;
}

//-----------------------------------------------------------------------------
// [SECTION] Loops
//-----------------------------------------------------------------------------

namespace {

// The vertex after w when the loop arrives at w along edge {v, w}; kNoCorner to stop.
uint32_t loopStep(const MeshTopology& topo, uint32_t v, uint32_t w) {
    bool boundary = false;
    const uint32_t valence = topo.valence(w, &boundary);
    const uint32_t forward = topo.findSide(v, w);  // v -> w, or none
    const uint32_t backward = topo.findSide(w, v); // w -> v, or none
    const bool boundaryEdge = forward == kNoCorner || backward == kNoCorner;

    if (boundaryEdge) {
        // Along the boundary, through vertices where it meets at most one inner edge.
        if (valence > 3)
            return kNoCorner;
        for (uint32_t k = topo.vertexStart[w]; k < topo.vertexStart[w + 1]; ++k) {
            const uint32_t c = topo.vertexCorners[k];
            const uint32_t out = topo.cornerVertex[topo.next(c)];
            const uint32_t in = topo.cornerVertex[topo.prev(c)];
            if (out != v && topo.twin(c) == kNoCorner)
                return out;
            if (in != v && topo.twin(topo.prev(c)) == kNoCorner)
                return in;
        }
        return kNoCorner;
    }

    // The rim of an n-gon: a vertex with three edges, one face beside the edge being an n-gon.
    if (valence == 3) {
        if (topo.faceSize(topo.cornerFace[forward]) >= 5)
            return topo.cornerVertex[topo.next(topo.next(forward))];
        if (topo.faceSize(topo.cornerFace[backward]) >= 5)
            return topo.cornerVertex[topo.prev(backward)];
        return kNoCorner;
    }
    if (valence != 4 || boundary)
        return kNoCorner;
    // Straight across: the edge that shares no face with {v, w}. forward's next side leaves w along a
    // neighbouring edge; the face beyond that edge leaves w along the opposite one.
    const uint32_t side = topo.twin(topo.next(forward));
    if (side == kNoCorner)
        return kNoCorner;
    return topo.cornerVertex[topo.next(topo.next(side))];
}

} // namespace

std::vector<Edge> walkEdgeLoop(const MeshTopology& topo, const Mesh& mesh, Edge edge) {
    std::vector<Edge> loop;
    if (topo.findEdge(edge.a, edge.b) == kNoCorner)
        return loop;
    const size_t limit = mesh.vertices.size() + 1;
    std::unordered_set<Edge, EdgeHash> seen;
    seen.insert(Edge::make(edge.a, edge.b));
    std::vector<Edge> forward, backward;
    bool closed = false;
    auto walk = [&](uint32_t v, uint32_t w, uint32_t origin, std::vector<Edge>& out) {
        while (out.size() < limit) {
            const uint32_t next = loopStep(topo, v, w);
            if (next == kNoCorner)
                return;
            const Edge e = Edge::make(w, next);
            if (!seen.insert(e).second)
                return;
            out.push_back(e);
            if (next == origin) {
                closed = true;
                return;
            }
            v = w;
            w = next;
        }
    };
    walk(edge.a, edge.b, edge.a, forward);
    if (!closed)
        walk(edge.b, edge.a, edge.b, backward);
    loop.assign(backward.rbegin(), backward.rend());
    loop.push_back(Edge::make(edge.a, edge.b));
    loop.insert(loop.end(), forward.begin(), forward.end());
    return loop;
}

//-----------------------------------------------------------------------------
// [SECTION] Selection
//-----------------------------------------------------------------------------

size_t selectEdgeLoop(const Mesh& mesh, const MeshTopology& topology, Edge edge, std::vector<uint8_t>& selection) {
    resizeSelection(mesh, selection);
    const std::vector<Edge> loop = walkEdgeLoop(topology, mesh, edge);
    for (const Edge& e : loop)
        selection[e.a] = selection[e.b] = 1;
    return loop.size();
}

size_t selectEdgeRing(const Mesh& mesh, const MeshTopology& topology, Edge edge, std::vector<uint8_t>& selection) {
    resizeSelection(mesh, selection);
    const EdgeRingPath ring = walkEdgeRing(topology, mesh, edge);
    for (size_t i = 0; i < ring.from.size(); ++i)
        selection[ring.from[i]] = selection[ring.to[i]] = 1;
    return ring.from.size();
}

bool selectLinked(const Mesh& mesh, std::vector<uint8_t>& selection) {
    resizeSelection(mesh, selection);
    if (countSelected(selection) == 0)
        return false;
    // Union-find over vertices joined by faces.
    std::vector<uint32_t> parent(mesh.vertices.size());
    for (uint32_t v = 0; v < parent.size(); ++v)
        parent[v] = v;
    auto find = [&](uint32_t v) {
        while (parent[v] != v) {
            parent[v] = parent[parent[v]];
            v = parent[v];
        }
        return v;
    };
    for (const Face& face : mesh.faces) {
        if (face.indices.empty())
            continue;
        const uint32_t root = find(face.indices[0]);
        for (uint32_t v : face.indices) {
            if (v >= parent.size())
                continue;
            const uint32_t r = find(v);
            if (r != root)
                parent[r] = root;
        }
    }
    std::vector<uint8_t> linkedRoot(mesh.vertices.size(), 0);
    for (uint32_t v = 0; v < selection.size(); ++v)
        if (selection[v])
            linkedRoot[find(v)] = 1;
    bool changed = false;
    for (uint32_t v = 0; v < selection.size(); ++v)
        if (!selection[v] && linkedRoot[find(v)]) {
            selection[v] = 1;
            changed = true;
        }
    return changed;
}

namespace {

bool faceTouches(const Face& face, const std::vector<uint8_t>& selection) {
    return std::any_of(face.indices.begin(), face.indices.end(),
                       [&](uint32_t v) { return v < selection.size() && selection[v]; });
}

bool faceFull(const Face& face, const std::vector<uint8_t>& selection) {
    return !face.indices.empty() && std::all_of(face.indices.begin(), face.indices.end(),
                                                [&](uint32_t v) { return v < selection.size() && selection[v]; });
}

} // namespace

bool growSelection(const Mesh& mesh, std::vector<uint8_t>& selection, bool byFaces) {
    resizeSelection(mesh, selection);
    std::vector<uint8_t> grown = selection;
    for (const Face& face : mesh.faces) {
        const size_t n = face.indices.size();
        if (byFaces) {
            if (faceTouches(face, selection))
                for (uint32_t v : face.indices)
                    if (v < grown.size())
                        grown[v] = 1;
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint32_t a = face.indices[i], b = face.indices[(i + 1) % n];
            if (a >= grown.size() || b >= grown.size())
                continue;
            if (selection[a])
                grown[b] = 1;
            if (selection[b])
                grown[a] = 1;
        }
    }
    const bool changed = grown != selection;
    selection.swap(grown);
    return changed;
}

bool shrinkSelection(const Mesh& mesh, std::vector<uint8_t>& selection, bool byFaces) {
    resizeSelection(mesh, selection);
    std::vector<uint8_t> shrunk = selection;
    for (const Face& face : mesh.faces) {
        const size_t n = face.indices.size();
        if (byFaces) {
            // A vertex on a face that is not wholly selected lies on the border of the selection.
            if (!faceFull(face, selection))
                for (uint32_t v : face.indices)
                    if (v < shrunk.size())
                        shrunk[v] = 0;
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint32_t a = face.indices[i], b = face.indices[(i + 1) % n];
            if (a >= shrunk.size() || b >= shrunk.size())
                continue;
            if (!selection[a])
                shrunk[b] = 0;
            if (!selection[b])
                shrunk[a] = 0;
        }
    }
    const bool changed = shrunk != selection;
    selection.swap(shrunk);
    return changed;
}

} // namespace orva::meshops
