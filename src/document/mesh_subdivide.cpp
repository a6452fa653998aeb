// Subdivide: a grid of quads in every selected quad, of triangles in every selected triangle, with
// every cut edge shared by the faces on both sides.

#include "document/mesh_modelling.h"
#include "document/mesh_ops.h"

#include <unordered_map>

namespace orva::meshops {

// Returns false with a message in *error (when error is not null) before anything is added to the
// mesh when cuts is outside 1..16, the mesh fails validation or no face is selected. On success
// the selected quads and triangles each become m × m pieces with m = cuts + 1, so cuts = 2 turns a
// quad into 9 quads and a triangle into 9 triangles.
bool subdivideFaces(Mesh& mesh, std::vector<uint8_t>& selection, int cuts, std::string* error) {
    auto fail = [&](const char* message) {
        if (error)
            *error = message;
        return false;
    };
    resizeSelection(mesh, selection);
    if (cuts < 1 || cuts > 16)
        return fail("The number of cuts must be between 1 and 16.");
    if (!mesh.validate())
        return fail("The mesh is damaged; subdivide needs a valid mesh.");
    const std::vector<uint32_t> faces = selectedFaces(mesh, selection);
    if (faces.empty())
        return fail("Select at least one face to subdivide.");

    // m counts segments per side: n points split a side into n + 1 equal parts, so point k sits at
    // fraction k / m.
    const uint32_t n = uint32_t(cuts), m = n + 1;
    // Holds 0 for faces outside the selection, 1 for selected faces and 2 once step 2 has rebuilt
    // a face. It is sized to the face count before any piece is appended.
    std::vector<uint8_t> isSelectedFace(mesh.faces.size(), 0);
    for (uint32_t f : faces)
        isSelectedFace[f] = 1;

    // Step 1: n new vertices on every side of a selected face, ordered from the edge's `a` to its `b`.
    std::unordered_map<Edge, uint32_t, EdgeHash> edgePoints;
    edgePoints.reserve(faces.size() * 4);
    // Every vertex from this index on is created by this call, and the selection marks exactly
    // these at the end.
    const uint32_t firstNew = uint32_t(mesh.vertices.size());
    for (uint32_t f : faces) {
        const FaceIndices& idx = mesh.faces[f].indices;
        for (size_t i = 0; i < idx.size(); ++i) {
            // A side shared by two selected faces gives the same key from either face, so its
            // points are created once and both faces reuse them.
            const Edge e = Edge::make(idx[i], idx[(i + 1) % idx.size()]);
            // Degenerate sides, with both ends on one vertex, get no points, and isCut reports
            // them as uncut, so every later step skips them alike.
            if (e.a == e.b || edgePoints.count(e))
                continue;
            // The map keeps only the index of the first of the n consecutive points pushed just
            // below.
            edgePoints.emplace(e, uint32_t(mesh.vertices.size()));
            const glm::vec3 pa = mesh.vertices[e.a].position, pb = mesh.vertices[e.b].position;
            for (uint32_t k = 1; k <= n; ++k)
                mesh.vertices.push_back(Vertex{pa + (pb - pa) * (float(k) / float(m))});
        }
    }
    // The k-th point (1..n) from p along side p -> q; kNone-like sentinel when the edge is not cut.
    auto sidePoint = [&](uint32_t p, uint32_t q, uint32_t k) {
        const auto it = edgePoints.find(Edge::make(p, q));
        // Only called for sides known to be cut. When p < q the stored run already goes from p to
        // q; otherwise it is read backwards. For example, with n = 3 stored at 100..102, k = 1
        // gives 100 from the lower end and 102 from the higher end, the point nearest p either
        // way.
        return p < q ? it->second + k - 1 : it->second + n - k;
    };
    auto isCut = [&](uint32_t p, uint32_t q) { return p != q && edgePoints.count(Edge::make(p, q)) != 0; };

    // Step 2: rebuild the selected faces; the first piece replaces the face, the rest are appended.
    std::vector<uint32_t> grid;
    std::vector<glm::vec2> gridUv;
    for (uint32_t f : faces) {
        // A copy, because mesh.faces[f] is overwritten and mesh.faces grows below, which may move
        // its storage.
        const Face face = mesh.faces[f];
        const size_t size = face.indices.size();
        const bool uvs = face.hasUVs();
        std::vector<Face> pieces;
        if (size == 4) {
            const uint32_t* v = face.indices.data();
            // Cell (i, j) is at index j * (m + 1) + i, with i running along v0 → v1 and j along v0
            // → v3. The corners are therefore v0 (0,0), v1 (m,0), v2 (m,m) and v3 (0,m).
            grid.assign(size_t(m + 1) * (m + 1), 0);
            gridUv.assign(grid.size(), glm::vec2(0.0f));
            auto at = [&](uint32_t i, uint32_t j) -> uint32_t& { return grid[size_t(j) * (m + 1) + i]; };
            // Copied by value because pushing interior vertices below can reallocate
            // mesh.vertices.
            const glm::vec3 p0 = mesh.vertices[v[0]].position, p1 = mesh.vertices[v[1]].position;
            const glm::vec3 p2 = mesh.vertices[v[2]].position, p3 = mesh.vertices[v[3]].position;
            for (uint32_t j = 0; j <= m; ++j) {
                for (uint32_t i = 0; i <= m; ++i) {
                    const float s = float(i) / float(m), r = float(j) / float(m);
                    // UVs use the same bilinear weights as the interior positions, taken over the
                    // face's own corner UVs.
                    if (uvs)
                        gridUv[size_t(j) * (m + 1) + i] = (face.uvs[0] * (1 - s) + face.uvs[1] * s) * (1 - r) +
                                                          (face.uvs[3] * (1 - s) + face.uvs[2] * s) * r;
                    const bool iEdge = i == 0 || i == m, jEdge = j == 0 || j == m;
                    // Corners keep the face's vertices. Other border cells read step-1 points,
                    // walking each side in the direction its grid index grows: v0→v1 and v3→v2
                    // with i, v1→v2 and v0→v3 with j. A side shared with a neighbour therefore
                    // resolves to the same vertices.
                    if (iEdge && jEdge)
                        at(i, j) = v[(i == 0 ? (j == 0 ? 0 : 3) : (j == 0 ? 1 : 2))];
                    else if (j == 0)
                        at(i, j) = sidePoint(v[0], v[1], i);
                    else if (i == m)
                        at(i, j) = sidePoint(v[1], v[2], j);
                    else if (j == m)
                        at(i, j) = sidePoint(v[3], v[2], i);
                    else if (i == 0)
                        at(i, j) = sidePoint(v[0], v[3], j);
                    else {
                        // Interior points are new and belong to this face alone. With m = 2 there
                        // is one, at s = r = 0.5, the average of the four corners.
                        at(i, j) = uint32_t(mesh.vertices.size());
                        mesh.vertices.push_back(
                            Vertex{(p0 * (1 - s) + p1 * s) * (1 - r) + (p3 * (1 - s) + p2 * s) * r});
                    }
                }
            }
            // Each cell becomes the quad (i,j), (i+1,j), (i+1,j+1), (i,j+1), which runs in the
            // same direction as v0, v1, v2, v3, so the pieces keep the face's winding.
            for (uint32_t j = 0; j < m; ++j)
                for (uint32_t i = 0; i < m; ++i) {
                    Face piece;
                    piece.indices = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                    if (uvs)
                        piece.uvs = {gridUv[size_t(j) * (m + 1) + i], gridUv[size_t(j) * (m + 1) + i + 1],
                                     gridUv[size_t(j + 1) * (m + 1) + i + 1], gridUv[size_t(j + 1) * (m + 1) + i]};
                    piece.smooth = face.smooth;
                    pieces.push_back(std::move(piece));
                }
        } else if (size == 3) {
            // Barycentric grid: T(i, j) = v0 + i/m (v1 - v0) + j/m (v2 - v0), i + j <= m.
            const uint32_t* v = face.indices.data();
            const glm::vec3 p0 = mesh.vertices[v[0]].position, p1 = mesh.vertices[v[1]].position,
                            p2 = mesh.vertices[v[2]].position;
            grid.assign(size_t(m + 1) * (m + 1), 0);
            gridUv.assign(grid.size(), glm::vec2(0.0f));
            auto at = [&](uint32_t i, uint32_t j) -> uint32_t& { return grid[size_t(j) * (m + 1) + i]; };
            for (uint32_t j = 0; j <= m; ++j) {
                // Only cells with i + j <= m exist; the rest of the square grid stays unused.
                for (uint32_t i = 0; i + j <= m; ++i) {
                    const float s = float(i) / float(m), r = float(j) / float(m);
                    if (uvs)
                        gridUv[size_t(j) * (m + 1) + i] =
                            face.uvs[0] + (face.uvs[1] - face.uvs[0]) * s + (face.uvs[2] - face.uvs[0]) * r;
                    // The tests run in this order because i == m forces j == 0 and j == m forces i
                    // == 0, so v1 and v2 are caught before the side tests. The side v2 → v0 is
                    // read from v2, and cell (0, j) lies m − j steps along it.
                    if (i == 0 && j == 0)
                        at(i, j) = v[0];
                    else if (i == m)
                        at(i, j) = v[1];
                    else if (j == m)
                        at(i, j) = v[2];
                    else if (j == 0)
                        at(i, j) = sidePoint(v[0], v[1], i);
                    else if (i + j == m)
                        at(i, j) = sidePoint(v[1], v[2], j);
                    else if (i == 0)
                        at(i, j) = sidePoint(v[2], v[0], m - j);
                    else {
                        // Interior points are new and placed barycentrically with weights s and r.
                        at(i, j) = uint32_t(mesh.vertices.size());
                        mesh.vertices.push_back(Vertex{p0 + (p1 - p0) * s + (p2 - p0) * r});
                    }
                }
            }
            auto uvAt = [&](uint32_t i, uint32_t j) { return gridUv[size_t(j) * (m + 1) + i]; };
            auto addTriangle = [&](uint32_t i0, uint32_t j0, uint32_t i1, uint32_t j1, uint32_t i2, uint32_t j2) {
                Face piece;
                piece.indices = {at(i0, j0), at(i1, j1), at(i2, j2)};
                if (uvs)
                    piece.uvs = {uvAt(i0, j0), uvAt(i1, j1), uvAt(i2, j2)};
                piece.smooth = face.smooth;
                pieces.push_back(std::move(piece));
            };
            // Row j has m − j upright triangles and m − j − 1 inverted ones, m² in total. With m =
            // 2 they are (0,0)(1,0)(0,1), (1,0)(1,1)(0,1), (1,0)(2,0)(1,1) and (0,1)(1,1)(0,2).
            for (uint32_t j = 0; j < m; ++j)
                for (uint32_t i = 0; i + j < m; ++i) {
                    addTriangle(i, j, i + 1, j, i, j + 1);
                    if (i + j + 1 < m)
                        addTriangle(i + 1, j, i + 1, j + 1, i, j + 1);
                }
        }
        if (pieces.empty())
            continue; // larger polygons only take the points on their sides, below
        // The first piece takes the face's slot, so the indices of unselected faces stay
        // unchanged; the other pieces go to the end.
        mesh.faces[f] = std::move(pieces[0]);
        for (size_t p = 1; p < pieces.size(); ++p)
            mesh.faces.push_back(std::move(pieces[p]));
        // Marked so that step 3 leaves this face alone, since its sides already use the cut
        // points.
        isSelectedFace[f] = 2; // rebuilt
    }

    // Step 3: every other face with a cut side takes the points on it (neighbours and larger polygons).
    const size_t oldFaceCount = isSelectedFace.size();
    for (size_t f = 0; f < oldFaceCount; ++f) {
        if (isSelectedFace[f] == 2)
            continue;
        Face& face = mesh.faces[f];
        const size_t size = face.indices.size();
        bool any = false;
        // The scan stops at the first cut side; faces with none are left untouched.
        for (size_t i = 0; i < size && !any; ++i)
            any = isCut(face.indices[i], face.indices[(i + 1) % size]);
        if (!any)
            continue;
        const bool uvs = face.hasUVs();
        Face rebuilt;
        rebuilt.smooth = face.smooth;
        // Each cut side p → q gets its n points inserted after p, in order from p to q, so the
        // polygon keeps its shape and winding. For example, with cuts = 2 an unselected quad next
        // to a subdivided one becomes a hexagon.
        for (size_t i = 0; i < size; ++i) {
            const uint32_t p = face.indices[i], q = face.indices[(i + 1) % size];
            rebuilt.indices.push_back(p);
            if (uvs)
                rebuilt.uvs.push_back(face.uvs[i]);
            if (!isCut(p, q))
                continue;
            for (uint32_t k = 1; k <= n; ++k) {
                rebuilt.indices.push_back(sidePoint(p, q, k));
                // UVs are interpolated linearly along the side at the same fractions k / m as the
                // positions.
                if (uvs)
                    rebuilt.uvs.push_back(face.uvs[i] +
                                          (face.uvs[(i + 1) % size] - face.uvs[i]) * (float(k) / float(m)));
            }
        }
        face = std::move(rebuilt);
    }

    // The selection has one entry per vertex. New entries are added as 0, then every vertex
    // created by this call is set to 1, and earlier entries keep their values.
    selection.resize(mesh.vertices.size(), 0);
    std::fill(selection.begin() + firstNew, selection.end(), uint8_t(1));
    // Bumping the revision makes caches that compare it, such as PickCache::get, rebuild for this
    // mesh.
    ++mesh.revision;
    return true;
}

} // namespace orva::meshops
