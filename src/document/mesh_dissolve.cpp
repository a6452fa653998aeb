// Dissolve: groups of faces joined across the dissolved vertices or edges become one face each,
// traced along the group's outline.

#include "document/mesh_modelling.h"
#include "document/mesh_ops.h"

#include <unordered_map>

namespace orva::meshops {
namespace {

// Union-find over face indices: find halves paths as it climbs, and join hangs the larger root
// under the smaller, so each group's root is its lowest face index; for example, join(5, 2) then
// join(2, 7) leaves root 2.
struct FaceGroups {
    std::vector<uint32_t> parent;
    explicit FaceGroups(size_t n) : parent(n) {
        for (uint32_t i = 0; i < n; ++i)
            parent[i] = i;
    }
    uint32_t find(uint32_t f) {
        while (parent[f] != f) {
            parent[f] = parent[parent[f]];
            f = parent[f];
        }
        return f;
    }
    void join(uint32_t a, uint32_t b) {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    }
};

// One outline corner: the vertex and the UV its face gave it.
struct OutlineCorner {
    uint32_t vertex;
    // The vertex this outline side leads to, followed when the outline is walked.
    uint32_t next;
    glm::vec2 uv;
};

} // namespace

bool dissolve(Mesh& mesh, std::vector<uint8_t>& selection, DissolveMode mode, std::string* error) {
    auto fail = [&](const char* message) {
        if (error)
            *error = message;
        return false;
    };
    resizeSelection(mesh, selection);
    if (!mesh.validate())
        return fail("The mesh is damaged; dissolve needs a valid mesh.");
    MeshTopology topo;
    topo.build(mesh);
    FaceGroups groups(mesh.faces.size());
    // Flags vertices that vanish from the merged outlines, set only in Vertices mode.
    std::vector<uint8_t> dropVertex(mesh.vertices.size(), 0);
    bool anything = false;

    switch (mode) {
    case DissolveMode::Vertices:
        for (uint32_t v = 0; v < selection.size(); ++v) {
            if (!selection[v])
                continue;
            anything = true;
            dropVertex[v] = 1;
            // Every face around a selected vertex joins the face of the vertex's first corner, so
            // all faces in its fan become one group.
            for (uint32_t k = topo.vertexStart[v] + 1; k < topo.vertexStart[v + 1]; ++k)
                groups.join(topo.cornerFace[topo.vertexCorners[topo.vertexStart[v]]],
                            topo.cornerFace[topo.vertexCorners[k]]);
        }
        if (!anything)
            return fail("Select at least one vertex to dissolve.");
        break;
    case DissolveMode::Edges:
    case DissolveMode::Faces: {
        std::vector<uint8_t> faceSelected;
        if (mode == DissolveMode::Faces) {
            faceSelected.assign(mesh.faces.size(), 0);
            for (uint32_t f : selectedFaces(mesh, selection))
                faceSelected[f] = 1;
        }
        for (const Edge& e : selectedEdges(mesh, selection)) {
            const uint32_t ab = topo.findSide(e.a, e.b), ba = topo.findSide(e.b, e.a);
            // Only edges with a face on each side, and exactly two faces in all, join anything.
            if (ab == kNoCorner || ba == kNoCorner || topo.edgeFaceCount(e.a, e.b) != 2)
                continue; // a boundary edge has nothing to merge with
            const uint32_t f1 = topo.cornerFace[ab], f2 = topo.cornerFace[ba];
            // In Faces mode, an edge counts only when both of its faces are selected.
            if (mode == DissolveMode::Faces && !(faceSelected[f1] && faceSelected[f2]))
                continue;
            anything = true;
            groups.join(f1, f2);
        }
        if (!anything)
            return fail(mode == DissolveMode::Edges ? "Select at least one edge between two faces to dissolve."
                                                    : "Select at least two neighbouring faces to dissolve.");
        break;
    }
    }

    // Trace each group's outline: the sides whose reverse is not a side of the same group.
    std::unordered_map<uint32_t, std::vector<uint32_t>> members;
    for (uint32_t f = 0; f < mesh.faces.size(); ++f)
        members[groups.find(f)].push_back(f);
    std::vector<uint8_t> removeFace(mesh.faces.size(), 0);
    bool changed = false;
    std::unordered_map<uint32_t, OutlineCorner> outline; // by start vertex
    for (auto& [root, faces] : members) {
        const bool single = faces.size() == 1;
        // A group of one face has no inside sides, so it is rebuilt only when it has a dropped
        // vertex.
        if (single) {
            // A lone face changes only when it loses dissolved corners.
            bool drops = false;
            for (uint32_t v : mesh.faces[root].indices)
                drops = drops || dropVertex[v];
            if (!drops)
                continue;
        }
        bool uvs = true;
        for (uint32_t f : faces)
            uvs = uvs && mesh.faces[f].hasUVs();
        outline.clear();
        bool simple = true;
        size_t sideCount = 0;
        for (uint32_t f : faces) {
            const Face& face = mesh.faces[f];
            const size_t n = face.indices.size();
            for (size_t i = 0; i < n && simple; ++i) {
                const uint32_t p = face.indices[i], q = face.indices[(i + 1) % n];
                // A side p→q is inside the group when its reverse q→p belongs to a face with the
                // same root.
                const uint32_t back = topo.findSide(q, p);
                if (back != kNoCorner && groups.find(topo.cornerFace[back]) == root)
                    continue; // inside the group
                // The emplace fails if another outline side already starts at p, as where the
                // outline touches itself; the group is then skipped.
                simple = outline.emplace(p, OutlineCorner{p, q, uvs ? face.uvs[i] : glm::vec2(0.0f)}).second;
                ++sideCount;
            }
        }
        if (!simple || outline.empty())
            continue;
        Face merged;
        merged.smooth = mesh.faces[root].smooth;
        // The walk starts at any outline vertex and follows next links, skipping dropped vertices
        // but still stepping through them.
        const uint32_t start = outline.begin()->first;
        uint32_t v = start;
        size_t walked = 0;
        do {
            const auto it = outline.find(v);
            if (it == outline.end())
                break;
            if (!dropVertex[v]) {
                merged.indices.push_back(v);
                if (uvs)
                    merged.uvs.push_back(it->second.uv);
            }
            v = it->second.next;
            ++walked;
        } while (v != start && walked <= sideCount);
        // Walking fewer sides than exist means a second cycle, such as a hole; fewer than three
        // kept vertices cannot form a face.
        if (v != start || walked != sideCount || merged.indices.size() < 3)
            continue; // more than one outline (a hole), or too little left
        for (uint32_t f : faces)
            removeFace[f] = 1;
        // The merged face takes the root's slot, and the group's other faces are removed.
        removeFace[root] = 0;
        mesh.faces[root] = std::move(merged);
        changed = true;
    }
    if (!changed)
        return fail("Nothing selected can be dissolved without breaking the outline.");

    // Kept faces slide down in their original order, so any face index above a removed one
    // changes.
    size_t out = 0;
    for (size_t f = 0; f < mesh.faces.size(); ++f)
        if (!removeFace[f]) {
            if (out != f)
                mesh.faces[out] = std::move(mesh.faces[f]);
            ++out;
        }
    mesh.faces.resize(out);
    // Selection is cleared before removeDegenerateAndLoose, which receives it along with the mesh.
    std::fill(selection.begin(), selection.end(), uint8_t(0));
    removeDegenerateAndLoose(mesh, selection);
    ++mesh.revision;
    return true;
}

} // namespace orva::meshops
