// Bevel: every selected edge between two faces becomes a strip of `segments` faces. Around each
// vertex of a bevelled edge, the fan of faces is cut into sectors by the bevelled edges; each sector
// gets its own copy of the vertex, moved `width` away from the bevelled edges, and a rounded profile
// joins neighbouring copies. Where three or more bevelled edges meet, a patch closes the corner.

#include "document/mesh_modelling.h"
#include "document/mesh_ops.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace orva::meshops {
namespace {

struct BevelBuild {
    const Mesh& mesh;
    const MeshTopology& topo;
    float width;
    uint32_t segments;
    uint32_t oldCount;
    std::vector<glm::vec3> appended;                             // positions of the new vertices
    std::unordered_map<uint32_t, glm::vec3> moved;               // old vertices reused at a new place
    std::unordered_map<uint32_t, std::vector<uint32_t>> corner;  // corner -> vertices replacing it
    std::unordered_map<uint32_t, std::vector<uint32_t>> profile; // fan corner of a bevelled side -> profile
    std::vector<std::vector<uint32_t>> patches;

    glm::vec3 position(uint32_t v) const {
        if (v >= oldCount)
            return appended[v - oldCount];
        const auto it = moved.find(v);
        return it != moved.end() ? it->second : mesh.vertices[v].position;
    }
    // The first copy of a vertex reuses its index, so the vertex never turns loose.
    uint32_t add(const glm::vec3& p, uint32_t& reuse) {
        if (reuse != kNoCorner) {
            const uint32_t v = reuse;
            moved[v] = p;
            reuse = kNoCorner;
            return v;
        }
        appended.push_back(p);
        return oldCount + uint32_t(appended.size() - 1);
    }
    glm::vec3 direction(uint32_t from, uint32_t to) const {
        const glm::vec3 d = mesh.vertices[to].position - mesh.vertices[from].position;
        const float len = glm::length(d);
        return len > 1e-12f ? d / len : glm::vec3(0.0f);
    }
    // `width` away from the line along `edge`, sliding along `slide` (both unit, from the vertex).
    float slideDistance(const glm::vec3& slide, const glm::vec3& edge) const {
        return width / std::max(glm::length(glm::cross(slide, edge)), 0.2f);
    }
    // Vertices from `p0` to `p1` (both included) along a rounded profile bent towards `corner`.
    std::vector<uint32_t> makeProfile(uint32_t p0, uint32_t p1, const glm::vec3& corner) {
        std::vector<uint32_t> out{p0};
        const glm::vec3 a = position(p0), b = position(p1);
        uint32_t none = kNoCorner;
        for (uint32_t i = 1; i < segments; ++i) {
            const float t = float(i) / float(segments);
            out.push_back(add(a * (1 - t) * (1 - t) + corner * (2 * t * (1 - t)) + b * (t * t), none));
        }
        out.push_back(p1);
        return out;
    }
};

} // namespace

bool bevelEdges(Mesh& mesh, std::vector<uint8_t>& selection, float width, int segments, std::string* error) {
    auto fail = [&](const char* message) {
        if (error)
            *error = message;
        return false;
    };
    resizeSelection(mesh, selection);
    if (!std::isfinite(width) || width <= 0.0f)
        return fail("The bevel width must be a positive number.");
    if (segments < 1 || segments > 8)
        return fail("The bevel segments must be between 1 and 8.");
    if (!mesh.validate())
        return fail("The mesh is damaged; bevel needs a valid mesh.");
    const std::vector<Edge> selected = selectedEdges(mesh, selection);
    if (selected.empty())
        return fail("Select at least one edge to bevel.");

    MeshTopology topo;
    topo.build(mesh);
    // Only edges with exactly one face on each side can be bevelled.
    std::unordered_set<Edge, EdgeHash> bevelled;
    for (const Edge& e : selected) {
        const uint32_t ab = topo.findSide(e.a, e.b), ba = topo.findSide(e.b, e.a);
        if (ab != kNoCorner && ba != kNoCorner && topo.edgeFaceCount(e.a, e.b) == 2)
            bevelled.insert(e);
    }
    if (bevelled.empty())
        return fail("Bevel needs edges that lie between two faces.");

    BevelBuild b{mesh, topo, width, uint32_t(segments), uint32_t(mesh.vertices.size()), {}, {}, {}, {}, {}};
    std::vector<uint32_t> vertices;
    for (const Edge& e : bevelled) {
        vertices.push_back(e.a);
        vertices.push_back(e.b);
    }
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());

    b.corner.reserve(vertices.size() * 6);
    b.profile.reserve(bevelled.size() * 2);
    b.moved.reserve(vertices.size());
    std::vector<uint32_t> fan;
    std::vector<uint8_t> cut;
    for (uint32_t v : vertices) {
        // Step 1: the fan of corners around v. Corner j's outgoing side lies on the edge it shares
        // with corner j + 1's face.
        const uint32_t cornerCount = topo.vertexStart[v + 1] - topo.vertexStart[v];
        uint32_t start = topo.vertexCorners[topo.vertexStart[v]];
        bool closed = true;
        for (uint32_t guard = 0; guard <= cornerCount; ++guard) {
            const uint32_t back = topo.twin(topo.prev(start));
            if (back == kNoCorner) {
                closed = false;
                break;
            }
            start = back;
        }
        fan.clear();
        for (uint32_t c = start; c != kNoCorner && fan.size() <= cornerCount;) {
            fan.push_back(c);
            const uint32_t t = topo.twin(c);
            c = t == kNoCorner ? kNoCorner : topo.next(t);
            if (c == start)
                break;
        }
        if (fan.size() != cornerCount || (closed && cornerCount < 3))
            return fail("Bevel needs a single fan of faces around every bevelled vertex.");
        const size_t m = fan.size();
        cut.assign(m, 0);
        size_t k = 0;
        for (size_t j = 0; j < m; ++j)
            if (bevelled.count(topo.edgeOf(fan[j]))) {
                cut[j] = 1;
                ++k;
            }
        const glm::vec3 origin = mesh.vertices[v].position;
        uint32_t reuse = v;
        auto outgoingDir = [&](uint32_t c) { return b.direction(v, topo.cornerVertex[topo.next(c)]); };
        auto incomingDir = [&](uint32_t c) { return b.direction(v, topo.cornerVertex[topo.prev(c)]); };

        if (closed && k == 1) {
            // Step 2a: one bevelled edge through a closed fan: two copies, each sliding along the first
            // unbevelled edge on its side; the faces between take both.
            const size_t j0 = size_t(std::find(cut.begin(), cut.end(), 1) - cut.begin());
            const uint32_t cFirst = fan[(j0 + 1) % m], cLast = fan[j0];
            const glm::vec3 e = outgoingDir(cLast);
            const glm::vec3 dA = outgoingDir(cFirst), dB = incomingDir(cLast);
            if (m != 3)
                reuse = kNoCorner; // v stays for the faces between the two copies
            const uint32_t bVert = b.add(origin + dB * b.slideDistance(dB, e), reuse);
            const uint32_t aVert = b.add(origin + dA * b.slideDistance(dA, e), reuse);
            std::vector<uint32_t> prof = b.makeProfile(bVert, aVert, origin);
            b.profile[cLast] = prof;
            b.corner[cFirst] = {aVert};
            b.corner[cLast] = {bVert};
            std::vector<uint32_t> reversed(prof.rbegin(), prof.rend());
            if (m == 3) {
                b.corner[fan[(j0 + 2) % m]] = reversed;
            } else {
                b.corner[fan[(j0 + 2) % m]] = {aVert, v};
                b.corner[fan[(j0 + m - 1) % m]] = {v, bVert};
                reversed.push_back(v);
                b.patches.push_back(reversed);
            }
            continue;
        }

        // Step 2b: sectors between bevelled edges (for an open fan, also between the boundary and the
        // first and last bevelled edges), one copy each.
        std::vector<std::vector<size_t>> sectors;
        const size_t first = closed ? (size_t(std::find(cut.begin(), cut.end(), 1) - cut.begin()) + 1) % m : 0;
        sectors.emplace_back();
        for (size_t s = 0; s < m; ++s) {
            const size_t j = (first + s) % m;
            sectors.back().push_back(j);
            if (cut[j] && s + 1 < m)
                sectors.emplace_back();
        }
        std::vector<size_t> sectorOf(m, 0);
        std::vector<uint32_t> copyOf(sectors.size());
        for (size_t si = 0; si < sectors.size(); ++si) {
            const std::vector<size_t>& sec = sectors[si];
            for (size_t j : sec)
                sectorOf[j] = si;
            // Slide candidates: edges inside the sector and boundary edges at its open ends.
            std::vector<glm::vec3> slides;
            for (size_t t = 0; t + 1 < sec.size(); ++t)
                slides.push_back(outgoingDir(fan[sec[t]]));
            if (!closed && sec.front() == 0)
                slides.insert(slides.begin(), incomingDir(fan[0]));
            if (!closed && sec.back() == m - 1)
                slides.push_back(outgoingDir(fan[m - 1]));
            const uint32_t cFront = fan[sec.front()], cBack = fan[sec.back()];
            const bool frontCut = closed || sec.front() != 0; // incoming edge of the first face is bevelled
            const bool backCut = cut[sec.back()] != 0;        // outgoing edge of the last face is bevelled
            glm::vec3 p = origin;
            if (slides.empty()) {
                // One face between two bevelled edges: keep `width` from both.
                const glm::vec3 d1 = incomingDir(cFront), d2 = outgoingDir(cBack);
                const float sine = std::max(glm::length(glm::cross(d1, d2)), 0.2f);
                p = origin + (d1 + d2) * (width / sine);
            } else {
                const glm::vec3 d = slides[slides.size() / 2];
                const glm::vec3 e = backCut ? outgoingDir(cBack) : frontCut ? incomingDir(cFront) : d;
                p = origin + d * b.slideDistance(d, e);
            }
            copyOf[si] = b.add(p, reuse);
            for (size_t j : sec)
                b.corner[fan[j]] = {copyOf[si]};
        }
        // Step 3: the profiles of the bevelled edges at v, shared when two edges join the same pair.
        std::vector<size_t> cutIndices;
        for (size_t s = 0; s < m; ++s)
            if (cut[(first + s) % m])
                cutIndices.push_back((first + s) % m);
        for (size_t idx = 0; idx < cutIndices.size(); ++idx) {
            const size_t j = cutIndices[idx];
            const uint32_t from = copyOf[sectorOf[j]], to = copyOf[sectorOf[(j + 1) % m]];
            if (closed && k == 2 && idx == 1) {
                const std::vector<uint32_t>& other = b.profile[fan[cutIndices[0]]];
                b.profile[fan[j]] = std::vector<uint32_t>(other.rbegin(), other.rend());
                continue;
            }
            b.profile[fan[j]] = b.makeProfile(from, to, origin);
        }
        if (closed && k >= 3) {
            std::vector<uint32_t> patch;
            for (size_t idx = cutIndices.size(); idx-- > 0;) {
                const std::vector<uint32_t>& prof = b.profile[fan[cutIndices[idx]]];
                for (size_t i = prof.size(); i-- > 1;)
                    patch.push_back(prof[i]);
            }
            b.patches.push_back(patch);
        }
    }

    // Step 4: rebuild the faces around the bevelled vertices (UVs read at the new positions from the
    // faces as they were), then add the strips and patches.
    std::vector<Face> newFaces;
    std::vector<uint8_t> touched(mesh.faces.size(), 0);
    for (const auto& [c, _] : b.corner)
        touched[topo.cornerFace[c]] = 1;
    std::vector<Face> replaced;
    std::vector<uint32_t> replacedIndex;
    for (uint32_t f = 0; f < mesh.faces.size(); ++f) {
        if (!touched[f])
            continue;
        const Face& face = mesh.faces[f];
        const bool uvs = face.hasUVs();
        Face out;
        out.smooth = face.smooth;
        for (uint32_t i = 0; i < face.indices.size(); ++i) {
            const auto it = b.corner.find(topo.faceStart[f] + i);
            if (it == b.corner.end()) {
                out.indices.push_back(face.indices[i]);
                if (uvs)
                    out.uvs.push_back(face.uvs[i]);
                continue;
            }
            for (uint32_t x : it->second) {
                out.indices.push_back(x);
                if (uvs)
                    out.uvs.push_back(uvAtCorner(mesh, f, i, b.position(x)));
            }
        }
        replaced.push_back(std::move(out));
        replacedIndex.push_back(f);
    }
    for (const Edge& e : bevelled) {
        const uint32_t c1 = topo.findSide(e.a, e.b), c2 = topo.findSide(e.b, e.a);
        const std::vector<uint32_t>& p = b.profile[c1];
        const std::vector<uint32_t>& qRev = b.profile[c2];
        if (p.size() != segments + 1u || qRev.size() != segments + 1u)
            continue;
        const uint32_t f1 = topo.cornerFace[c1], f2 = topo.cornerFace[c2];
        const uint32_t i1 = c1 - topo.faceStart[f1], j1 = topo.next(c1) - topo.faceStart[f1];
        const uint32_t i2 = c2 - topo.faceStart[f2], j2 = topo.next(c2) - topo.faceStart[f2];
        const bool uvs = mesh.faces[f1].hasUVs() && mesh.faces[f2].hasUVs();
        // UVs: the ends of the strip read the faces they leave; the steps between blend them.
        const glm::vec2 pUv0 = uvs ? uvAtCorner(mesh, f1, i1, b.position(p.front())) : glm::vec2(0.0f);
        const glm::vec2 qUv0 = uvs ? uvAtCorner(mesh, f1, j1, b.position(qRev.back())) : glm::vec2(0.0f);
        const glm::vec2 pUv1 = uvs ? uvAtCorner(mesh, f2, j2, b.position(p.back())) : glm::vec2(0.0f);
        const glm::vec2 qUv1 = uvs ? uvAtCorner(mesh, f2, i2, b.position(qRev.front())) : glm::vec2(0.0f);
        for (uint32_t i = 0; i < uint32_t(segments); ++i) {
            const uint32_t q0 = qRev[segments - i], q1 = qRev[segments - i - 1];
            Face strip;
            strip.indices = {q0, p[i], p[i + 1], q1};
            if (uvs) {
                const float t0 = float(i) / float(segments), t1 = float(i + 1) / float(segments);
                strip.uvs = {qUv0 + (qUv1 - qUv0) * t0, pUv0 + (pUv1 - pUv0) * t0, pUv0 + (pUv1 - pUv0) * t1,
                             qUv0 + (qUv1 - qUv0) * t1};
            }
            strip.smooth = mesh.faces[f1].smooth && mesh.faces[f2].smooth;
            newFaces.push_back(std::move(strip));
        }
    }
    const bool anyUvs = mesh.hasUVs();

    // Step 5: commit positions and faces.
    for (const auto& [v, p] : b.moved)
        mesh.vertices[v].position = p;
    for (const glm::vec3& p : b.appended)
        mesh.vertices.push_back(Vertex{p});
    for (size_t i = 0; i < replaced.size(); ++i)
        mesh.faces[replacedIndex[i]] = std::move(replaced[i]);
    selection.assign(mesh.vertices.size(), 0);
    for (Face& face : newFaces) {
        for (uint32_t v : face.indices)
            selection[v] = 1;
        mesh.faces.push_back(std::move(face));
    }
    for (std::vector<uint32_t>& patch : b.patches) {
        Face face;
        if (anyUvs)
            face.uvs = spanUvs(mesh, patch);
        for (uint32_t v : patch)
            selection[v] = 1;
        face.indices = std::move(patch);
        mesh.faces.push_back(std::move(face));
    }
    ++mesh.revision;
    return true;
}

} // namespace orva::meshops
