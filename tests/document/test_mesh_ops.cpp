/*
 * Unit tests for the meshops editing operations on Mesh: selection queries, clean-up, deleting,
 * merging, extruding, edge splitting and face flipping. Each test builds a mesh from the cube
 * primitive, a quad grid or hand-placed vertices, flags vertices in a per-vertex Selection, runs
 * one operation and checks its result, the vertex and face counts, the resized selection and the
 * revision counter. The helpers below wrap the shared fixtures and add the validity and winding
 * checks that most tests end with. A fresh mesh starts at revision 1, and the tests expect it to
 * grow by exactly one per operation that changes something, so a refused or empty operation shows
 * up as an unchanged revision.
 */
#include "document/mesh_ops.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/primitives.h"
#include "support/mesh_fixtures.h"

namespace orva {
namespace {

using test::kQuadUvs;
using test::Selection;

// The editor's default cube (size 2): every vertex is shared by three faces whose UVs are split at
// every edge, so both topology and per-corner data are exercised.
Mesh cube() { return primitives::makeCube(2.0f); }
// Index into makeCube's face list, so it depends on the primitive's face order; later tests
// compare this face's corner list after each operation.
constexpr uint32_t kTopFace = 4; // [7, 6, 2, 3], y = +1

// From the tests below, grid(2) has 9 vertices and 4 quads and grid(3) has 16 vertices and 9
// quads, so n quads per side give (n + 1) squared vertices.
Mesh grid(int n) { return test::quadGrid(n); }

// Wraps the fixture that turns a list of vertex indices into a Selection flagging exactly those
// vertices of m.
Selection select(const Mesh& m, std::initializer_list<uint32_t> vertices) { return test::selectionOf(m, vertices); }

// Lists the flagged indices in ascending order, so a selection can be compared with an exact
// expected list after an operation renumbers vertices.
std::vector<uint32_t> selectedList(const Selection& s) {
    std::vector<uint32_t> out;
    for (size_t v = 0; v < s.size(); ++v)
        if (s[v])
            out.push_back(uint32_t(v));
    return out;
}

void expectValid(const Mesh& m) {
    std::string error;
    // validate fills error only on failure, and it is streamed into the failure message.
    EXPECT_TRUE(m.validate(&error)) << error;
}

// Every undirected edge is used by at most one face in each direction: the faces agree on winding.
void expectConsistentWinding(const Mesh& m) {
    // Collects each directed side (a, b) of every face, wrapping from the last corner back to the
    // first; after sorting, a repeated side is adjacent to its twin, so adjacent_find finds any
    // side two faces walk the same way. Shared edges walked in opposite directions are distinct
    // pairs and pass.
    std::vector<std::pair<uint32_t, uint32_t>> sides;
    for (const Face& f : m.faces)
        for (size_t i = 0; i < f.indices.size(); ++i)
            sides.emplace_back(f.indices[i], f.indices[(i + 1) % f.indices.size()]);
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(std::adjacent_find(sides.begin(), sides.end()), sides.end()) << "two faces run along a side the same way";
}

// ---------------------------------------------------------------------------------------------
// Selection queries

TEST(MeshOps, SelectedFacesAndEdgesReadShortSelectionsAsUnselected) {
    const Mesh m = cube();
    // Only 7 entries: vertex 7 (a corner of the top face) counts as unselected.
    const Selection shortSel{0, 0, 1, 1, 0, 0, 1};
    // No face has all its corners selected, because the top face needs vertex 7.
    EXPECT_TRUE(meshops::selectedFaces(m, shortSel).empty());
    const std::vector<Edge> edges = meshops::selectedEdges(m, shortSel);
    // An edge counts only when both ends are selected: 2, 3 and 6 are selected, and of their pairs
    // only 2-3 and 2-6 are cube edges, since 3-6 is a diagonal.
    ASSERT_EQ(edges.size(), 2u);
    // First-appearance order of Mesh::edges(): (2,3) from face 1 comes before (2,6) from face 2.
    EXPECT_EQ(edges[0], Edge::make(2, 3));
    EXPECT_EQ(edges[1], Edge::make(2, 6));

    Selection full = select(m, {2, 3, 6, 7});
    EXPECT_EQ(meshops::selectedFaces(m, full), std::vector<uint32_t>{kTopFace});
    EXPECT_EQ(meshops::countSelected(full), 4u);
}

TEST(MeshOps, SelectedEdgesKeepTheOrderOfMeshEdges) {
    const Mesh m = grid(3);
    // Every vertex but 5 is selected; the reference filters m.edges() in place, and the comparison
    // is element by element, so order matters as well as membership.
    Selection all(m.vertices.size(), 1);
    all[5] = 0;
    std::vector<Edge> expected;
    for (const Edge& e : m.edges())
        if (all[e.a] && all[e.b])
            expected.push_back(e);
    const std::vector<Edge> got = meshops::selectedEdges(m, all);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "edge " << i;
}

// ---------------------------------------------------------------------------------------------
// Clean-up

TEST(MeshOps, CleanUpCollapsesRunsAndDropsDegenerateFacesAndLooseVertices) {
    struct Case {
        const char* what;
        std::vector<uint32_t> face;
        // wantUvs gives the expected per-corner UVs of the surviving face, aligned with want.
        std::vector<uint32_t> want; // empty: the face goes
        std::vector<glm::vec2> wantUvs;
    };
    const std::vector<glm::vec2> uvs4{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Worked example, first case: corners 5,5,6,7 with UVs (0,0),(1,0),(1,1),(0,1) lose the first
    // 5 and keep the second one's (1,0). In the second case the equal pair is corners 3 and 0
    // across the wrap, so corner 3 goes and corner 0 keeps (0,0). A vertex repeated without being
    // a neighbour, as in 5,6,5,7, is left alone.
    const Case cases[] = {
        {"leading run collapses to its last corner", {5, 5, 6, 7}, {5, 6, 7}, {{1, 0}, {1, 1}, {0, 1}}},
        {"run across the wrap keeps corner 0", {5, 6, 7, 5}, {5, 6, 7}, {{0, 0}, {1, 0}, {1, 1}}},
        {"two distinct vertices left", {5, 5, 6}, {}, {}},
        {"no equal neighbours, three distinct", {5, 6, 5, 7}, {5, 6, 5, 7}, uvs4},
        {"back and forth", {5, 6, 6, 5}, {}, {}},
    };
    for (const Case& c : cases) {
        Mesh m;
        // Positions (i, i*i, 0) differ for every vertex, so the position check later tells which
        // original survived: vertex 5 sits at (5, 25, 0).
        for (int i = 0; i < 8; ++i)
            m.addVertex({float(i), float(i * i), 0});
        std::vector<glm::vec2> uvs(c.face.size());
        // UVs cycle through uvs4 by corner index, so a face of three corners gets its first three
        // entries.
        for (size_t i = 0; i < uvs.size(); ++i)
            uvs[i] = uvs4[i % 4];
        m.addFace(c.face, uvs);
        Selection sel(8, 0);
        sel[7] = 1;
        // Vertices 6 and 7 are flagged so that, after renumbering to 0, 1, 2, the expected
        // selection is {0, 1, 1}.
        sel[6] = 1;
        meshops::removeDegenerateAndLoose(m, sel);
        // When the only face goes, every vertex becomes loose, so the mesh and the selection both
        // end up empty.
        if (c.want.empty()) {
            EXPECT_TRUE(m.faces.empty()) << c.what;
            EXPECT_TRUE(m.vertices.empty()) << c.what;
            EXPECT_TRUE(sel.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(m.faces.size(), 1u) << c.what;
        // Vertices 5, 6, 7 survive as 0, 1, 2 (vertices 0-4 are loose); flags travel with them.
        std::vector<uint32_t> want = c.want;
        // Subtracting 5 works because vertices 0 to 4 are all removed and the survivors keep their
        // relative order.
        for (uint32_t& v : want)
            v -= 5;
        EXPECT_EQ(m.faces[0].indices, want) << c.what;
        EXPECT_EQ(m.faces[0].uvs, c.wantUvs) << c.what;
        EXPECT_EQ(m.vertices.size(), 3u) << c.what;
        EXPECT_EQ(m.vertices[0].position, glm::vec3(5, 25, 0)) << c.what;
        EXPECT_EQ(sel, (Selection{0, 1, 1})) << c.what;
        expectValid(m);
    }
}

TEST(MeshOps, CleanUpOfACleanMeshChangesNothing) {
    Mesh m = cube();
    // The cube has no degenerate faces or loose vertices, so the revision must not move even
    // though the two-entry selection is padded to eight.
    const uint64_t revision = m.revision;
    Selection sel{1, 1}; // short: fitted, not a change
    meshops::removeDegenerateAndLoose(m, sel);
    EXPECT_EQ(m.revision, revision);
    EXPECT_EQ(sel.size(), 8u);
    EXPECT_EQ(m.faces.size(), 6u);
}

TEST(MeshOps, MeshNamingAMissingVertexIsRefusedUntouched) {
    Mesh m = cube();
    // Index 99 is out of range for the cube's 8 vertices. Every operation below must then report
    // no change and leave faces and revision untouched; removeDegenerateAndLoose's effect is
    // checked only through the revision.
    m.faces[3].indices[2] = 99;
    const std::vector<Face> before = m.faces;
    const uint64_t revision = m.revision;
    Selection all(8, 1);
    meshops::removeDegenerateAndLoose(m, all);
    EXPECT_FALSE(meshops::deleteVertices(m, all));
    EXPECT_FALSE(meshops::deleteEdges(m, all));
    EXPECT_FALSE(meshops::mergeAtCenter(m, all));
    EXPECT_EQ(meshops::mergeByDistance(m, all, 10.0f), 0u);
    Selection top = select(m, {2, 3, 6, 7});
    EXPECT_FALSE(meshops::extrude(m, top, 0.5f));
    EXPECT_EQ(meshops::splitEdges(m, top), 0u);
    EXPECT_EQ(m.revision, revision);
    EXPECT_EQ(m.vertices.size(), 8u);
    ASSERT_EQ(m.faces.size(), before.size());
    for (size_t f = 0; f < before.size(); ++f)
        EXPECT_EQ(m.faces[f].indices, before[f].indices);
}

// ---------------------------------------------------------------------------------------------
// Deleting

TEST(MeshOps, DeleteOnTheCube) {
    // Chooses which of the three delete functions a case runs.
    enum class Op { Vertices, Edges, Faces };
    struct Case {
        const char* what;
        Op op;
        std::vector<uint32_t> selected;
        size_t wantVertices, wantFaces;
    };
    // Edge 6-7 lies on the +Z face and the top face, so deleting it removes two faces; the top and
    // +Z faces together use six vertices, each also used by a surviving face.
    const Case cases[] = {
        {"one vertex takes its three faces", Op::Vertices, {6}, 7, 3},
        {"one edge takes its two faces, every vertex stays", Op::Edges, {6, 7}, 8, 4},
        {"the top face alone", Op::Faces, {2, 3, 6, 7}, 8, 5},
        {"top and +Z faces: every vertex keeps a user", Op::Faces, {2, 3, 4, 5, 6, 7}, 8, 4},
        {"every face: nothing is left", Op::Faces, {0, 1, 2, 3, 4, 5, 6, 7}, 0, 0},
        {"a vertex-only selection selects no edge", Op::Edges, {0, 6}, 8, 6},
        {"an edge selects no face", Op::Faces, {6, 7}, 8, 6},
    };
    for (const Case& c : cases) {
        Mesh m = cube();
        const uint64_t revision = m.revision;
        Selection sel(8, 0);
        for (uint32_t v : c.selected)
            sel[v] = 1;
        bool changed = false;
        switch (c.op) {
        case Op::Vertices:
            changed = meshops::deleteVertices(m, sel);
            break;
        case Op::Edges:
            changed = meshops::deleteEdges(m, sel);
            break;
        case Op::Faces:
            changed = meshops::deleteFaces(m, sel);
            break;
        }
        // Every case that deletes anything removes at least one face, so a face count other than 6
        // marks the cases that must report a change.
        const bool expectChange = c.wantFaces != 6;
        EXPECT_EQ(changed, expectChange) << c.what;
        EXPECT_EQ(m.vertices.size(), c.wantVertices) << c.what;
        EXPECT_EQ(m.faces.size(), c.wantFaces) << c.what;
        EXPECT_EQ(m.revision, revision + (expectChange ? 1 : 0)) << c.what;
        // The selection always follows the new vertex count, and after a real delete it must be
        // empty of flags.
        EXPECT_EQ(sel.size(), m.vertices.size()) << c.what;
        if (expectChange) {
            EXPECT_EQ(meshops::countSelected(sel), 0u) << c.what;
        }
        expectValid(m);
    }
}

TEST(MeshOps, DeletingFacesRemovesTheVerticesOnlyTheyUsed) {
    // In grid(2) the vertices 0, 1, 3 and 4 form the first quad, and only vertex 0 is used by it
    // alone.
    Mesh m = grid(2); // 9 vertices, 4 quads
    Selection sel = select(m, {0, 1, 3, 4});
    ASSERT_TRUE(meshops::deleteFaces(m, sel));
    EXPECT_EQ(m.faces.size(), 3u);
    EXPECT_EQ(m.vertices.size(), 8u); // vertex 0 belonged to the deleted quad alone
    // Removing vertex 0 shifts the rest down by one, so the old vertex 1 at (1, 0, 0) becomes
    // index 0.
    EXPECT_EQ(m.vertices[0].position, glm::vec3(1, 0, 0));
    expectValid(m);
}

TEST(MeshOps, DeleteVerticesWithNothingSelectedChangesNothing) {
    Mesh m = cube();
    // An empty selection is fitted to the mesh's 8 vertices even though nothing is deleted, and
    // the revision stays at its starting 1.
    Selection sel;
    EXPECT_FALSE(meshops::deleteVertices(m, sel));
    EXPECT_EQ(sel.size(), 8u);
    EXPECT_EQ(m.revision, 1u);
}

// ---------------------------------------------------------------------------------------------
// Merging

TEST(MeshOps, MergeAtCenterOfTheTopFourMakesAnApex) {
    Mesh m = cube();
    Selection sel = select(m, {2, 3, 6, 7});
    // Four vertices become one, so 8 - 3 = 5 remain. The top face collapses to a single vertex and
    // is dropped, each of the four side faces loses one corner and becomes a triangle, and the
    // bottom stays a quad: 5 faces, 4 of them triangles.
    ASSERT_TRUE(meshops::mergeAtCenter(m, sel));
    EXPECT_EQ(m.vertices.size(), 5u);
    EXPECT_EQ(m.faces.size(), 5u);
    EXPECT_EQ(m.revision, 2u);
    // Vertex 2 (the lowest selected) survives as index 2 and holds the centre of the top face.
    EXPECT_EQ(selectedList(sel), std::vector<uint32_t>{2});
    // The centre of the top corners (plus or minus 1, 1, plus or minus 1) is (0, 1, 0).
    EXPECT_EQ(m.vertices[2].position, glm::vec3(0, 1, 0));
    size_t triangles = 0;
    for (const Face& f : m.faces) {
        triangles += f.indices.size() == 3;
        EXPECT_TRUE(f.hasUVs());
    }
    EXPECT_EQ(triangles, 4u);
    expectValid(m);
}

TEST(MeshOps, MergeAtCenterNeedsTwoVertices) {
    Mesh m = cube();
    Selection sel = select(m, {3});
    // A single selected vertex is refused, and its position stays where the cube put it.
    EXPECT_FALSE(meshops::mergeAtCenter(m, sel));
    EXPECT_EQ(m.revision, 1u);
    EXPECT_EQ(m.vertices[3].position, glm::vec3(-1, 1, -1));
}

// Two triangles, [0 1 2] and [3 4 5]; vertex 3 sits `gap` to the right of vertex 1.
Mesh twoTriangles(float gap) {
    Mesh m;
    for (glm::vec3 p : {glm::vec3(0, 0, 0), {1, 0, 0}, {0, 1, 0}, {1 + gap, 0, 0}, {2, 0, 0}, {2, 1, 0}})
        m.addVertex(p);
    m.addFace({0, 1, 2});
    m.addFace({3, 4, 5});
    return m;
}

TEST(MeshOps, MergeByDistanceThresholds) {
    struct Case {
        const char* what;
        float gap, threshold;
        std::initializer_list<uint32_t> selected;
        uint32_t want;
    };
    // want is the number of merged vertices, which also equals the drop in vertex count. The cases
    // show the distance test accepts equality (coincident points merge at threshold 0) and treats
    // a negative threshold as 0; in the last case vertex 0 is selected too but lies 1 unit from
    // vertex 1, so only one merge happens.
    const Case cases[] = {
        {"coincident and selected", 0.0f, 0.001f, {1, 3}, 1},
        {"0.002 apart", 0.002f, 0.001f, {1, 3}, 0},
        {"just inside", 0.0009f, 0.001f, {1, 3}, 1},
        {"coincident but one unselected", 0.0f, 0.001f, {1}, 0},
        {"zero threshold, coincident", 0.0f, 0.0f, {1, 3}, 1},
        {"zero threshold, apart", 0.0001f, 0.0f, {1, 3}, 0},
        {"negative threshold counts as zero", 0.0001f, -1.0f, {1, 3}, 0},
        {"negative threshold, coincident", 0.0f, -1.0f, {0, 1, 3}, 1},
    };
    for (const Case& c : cases) {
        Mesh m = twoTriangles(c.gap);
        Selection sel = select(m, c.selected);
        const uint32_t merged = meshops::mergeByDistance(m, sel, c.threshold);
        EXPECT_EQ(merged, c.want) << c.what;
        EXPECT_EQ(m.vertices.size(), 6u - c.want) << c.what;
        // The revision moves only when at least one vertex merged.
        EXPECT_EQ(m.revision, c.want ? 2u : 1u) << c.what;
        if (c.want) {
            // The survivor keeps its own position and selection; the second triangle now uses it.
            EXPECT_EQ(m.vertices[1].position, glm::vec3(1, 0, 0)) << c.what;
            // Face 1 started with vertex 3; after the merge its first corner names the survivor,
            // vertex 1.
            EXPECT_EQ(m.faces[1].indices[0], 1u) << c.what;
            EXPECT_TRUE(sel[1]) << c.what;
        }
        expectValid(m);
    }
}

TEST(MeshOps, MergeByDistanceComparesWithTheSurvivorNotTheChain) {
    // 0 - 0.0008 - 0.0016 along x: the middle one merges into the first, the last stays.
    Mesh m;
    for (float x : {0.0f, 0.0008f, 0.0016f, 5.0f})
        m.addVertex({x, 0, 0});
    // The faces give every vertex a user, so the final count reflects the merge and not
    // loose-vertex removal.
    m.addFace({0, 3, 1});
    m.addFace({1, 3, 2});
    m.addVertex({5, 1, 0});
    m.addFace({2, 3, 4});
    Selection sel = select(m, {0, 1, 2});
    // One merge out of five vertices leaves four.
    EXPECT_EQ(meshops::mergeByDistance(m, sel, 0.001f), 1u);
    EXPECT_EQ(m.vertices.size(), 4u);
    expectValid(m);
}

// The grid search must agree with comparing every pair in list order, including pairs that straddle
// cell borders and sit at exactly the threshold.
TEST(MeshOps, MergeByDistanceMatchesPairwiseComparison) {
    // A fixed seed keeps the random cloud, and therefore the expected count, the same on every
    // run.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cell(0, 6);
    std::uniform_int_distribution<int> jitter(-3, 3);
    for (float threshold : {0.0f, 0.05f, 0.1f, 0.25f}) {
        Mesh m;
        for (int i = 0; i < 600; ++i)
            m.addVertex({cell(rng) * 0.1f + jitter(rng) * 0.02f, cell(rng) * 0.1f, cell(rng) * 0.05f});
        for (uint32_t i = 0; i + 2 < 600; i += 3)
            m.addFace({i, i + 1, i + 2});
        Selection sel(600, 0);
        for (size_t v = 0; v < sel.size(); ++v)
            sel[v] = (v % 5) != 0;

        // The reference: every later candidate against every surviving earlier one.
        std::vector<uint32_t> target(600);
        uint32_t wantCount = 0;
        for (uint32_t v = 0; v < 600; ++v)
            target[v] = v;
        // A vertex can serve as a survivor only if it is selected and not already merged into an
        // earlier one; each later unmerged selected vertex within the threshold is pointed at it,
        // using squared distances and an inclusive comparison.
        for (uint32_t d = 0; d < 600; ++d) {
            if (!sel[d] || target[d] != d)
                continue;
            for (uint32_t e = d + 1; e < 600; ++e) {
                if (!sel[e] || target[e] != e)
                    continue;
                const glm::vec3 diff = m.vertices[d].position - m.vertices[e].position;
                if (glm::dot(diff, diff) <= threshold * threshold) {
                    target[e] = d;
                    ++wantCount;
                }
            }
        }
        // The reference mesh applies the remapping to a copy and then runs the clean-up, so
        // mergeByDistance must match it in faces, vertex count and selection.
        Mesh want = m;
        for (Face& f : want.faces)
            for (uint32_t& v : f.indices)
                v = target[v];
        Selection wantSel = sel;
        meshops::removeDegenerateAndLoose(want, wantSel);

        EXPECT_EQ(meshops::mergeByDistance(m, sel, threshold), wantCount) << "threshold " << threshold;
        ASSERT_EQ(m.vertices.size(), want.vertices.size()) << "threshold " << threshold;
        ASSERT_EQ(m.faces.size(), want.faces.size()) << "threshold " << threshold;
        for (size_t f = 0; f < m.faces.size(); ++f)
            EXPECT_EQ(m.faces[f].indices, want.faces[f].indices) << "threshold " << threshold << " face " << f;
        EXPECT_EQ(sel, wantSel);
        expectValid(m);
    }
}

// ---------------------------------------------------------------------------------------------
// Extruding

TEST(MeshOps, ExtrudeTheCubeTopFace) {
    Mesh m = cube();
    Selection sel = select(m, {2, 3, 6, 7});
    ASSERT_TRUE(meshops::extrude(m, sel, 0.5f));
    // Four corner copies join the 8 vertices, and four walls join the 6 faces.
    EXPECT_EQ(m.vertices.size(), 12u);
    EXPECT_EQ(m.faces.size(), 10u);
    EXPECT_EQ(m.revision, 2u);
    EXPECT_EQ(selectedList(sel), (std::vector<uint32_t>{8, 9, 10, 11}));
    // The moved face keeps its place, UVs and winding; every corner is a new vertex at y = 1.5.
    EXPECT_EQ(m.faces[kTopFace].indices, (std::vector<uint32_t>{8, 9, 10, 11}));
    EXPECT_EQ(m.faces[kTopFace].uvs, kQuadUvs);
    for (uint32_t v : m.faces[kTopFace].indices)
        EXPECT_FLOAT_EQ(m.vertices[v].position.y, 1.5f);
    // The four walls come last and face outwards (horizontally, away from the axis).
    for (uint32_t f = 6; f < 10; ++f) {
        const glm::vec3 n = m.faceNormal(f);
        const glm::vec3 c = m.faceCenter(f);
        EXPECT_NEAR(n.y, 0.0f, 1e-6f) << "wall " << f;
        // The wall centre's horizontal offset from the y axis points outwards, so a positive dot
        // product with the normal means the wall faces away from the cube.
        EXPECT_GT(glm::dot(n, glm::vec3(c.x, 0, c.z)), 0.0f) << "wall " << f;
        EXPECT_EQ(m.faces[f].uvs, kQuadUvs);
    }
    expectConsistentWinding(m);
    expectValid(m);
}

TEST(MeshOps, ExtrudeOfAClosedSelectionIsRefused) {
    Mesh m = cube();
    // With every vertex selected every face is selected, the region has no open side to build
    // walls on, and the operation is refused with the selection left as it was.
    Selection sel(8, 1);
    EXPECT_FALSE(meshops::extrude(m, sel, 0.5f));
    EXPECT_EQ(m.vertices.size(), 8u);
    EXPECT_EQ(m.faces.size(), 6u);
    EXPECT_EQ(m.revision, 1u);
    EXPECT_EQ(meshops::countSelected(sel), 8u);
}

TEST(MeshOps, ExtrudeRejectsANonFiniteDistance) {
    Mesh m = cube();
    Selection sel = select(m, {2, 3, 6, 7});
    // Both NaN and infinity are refused before anything is changed.
    EXPECT_FALSE(meshops::extrude(m, sel, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(meshops::extrude(m, sel, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(m.vertices.size(), 8u);
    EXPECT_EQ(m.revision, 1u);
}

TEST(MeshOps, ExtrudingARegionDropsItsInteriorVertices) {
    Mesh m = grid(3); // 16 vertices, 9 quads; 4 interior vertices
    Selection sel(16, 1);
    ASSERT_TRUE(meshops::extrude(m, sel, 1.0f));
    // 16 copies + 12 boundary originals; 9 moved quads + 12 walls.
    EXPECT_EQ(m.vertices.size(), 28u);
    EXPECT_EQ(m.faces.size(), 21u);
    EXPECT_EQ(meshops::countSelected(sel), 16u);
    for (size_t v = 0; v < m.vertices.size(); ++v)
        EXPECT_EQ(sel[v] != 0, m.vertices[v].position.y == 1.0f) << "vertex " << v;
    expectConsistentWinding(m);
    expectValid(m);
}

TEST(MeshOps, ExtrudeABoundaryEdgeContinuesThePlane) {
    // The unit plane [0 1 2 3] facing +Y; its side 0 -> 1 runs along +X at z = +1.
    Mesh m;
    for (glm::vec3 p : {glm::vec3(-1, 0, 1), {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}})
        m.addVertex(p);
    m.addFace({0, 1, 2, 3}, kQuadUvs);
    Selection sel = select(m, {0, 1});
    ASSERT_TRUE(meshops::extrude(m, sel, 0.5f));
    EXPECT_EQ(m.vertices.size(), 6u);
    ASSERT_EQ(m.faces.size(), 2u);
    // The new quad walks the plane's side 1 -> 0 in reverse, so it agrees with the plane's
    // winding; its new vertices 4 and 5 are copies of 0 and 1 lifted 0.5 along +Y, the plane's
    // facing side.
    EXPECT_EQ(m.faces[1].indices, (std::vector<uint32_t>{1, 0, 4, 5}));
    EXPECT_EQ(m.faces[1].uvs, kQuadUvs);
    EXPECT_FALSE(m.faces[1].smooth);
    EXPECT_EQ(m.vertices[4].position, glm::vec3(-1, 0.5f, 1));
    EXPECT_EQ(m.vertices[5].position, glm::vec3(1, 0.5f, 1));
    EXPECT_EQ(selectedList(sel), (std::vector<uint32_t>{4, 5}));
    expectConsistentWinding(m);
    expectValid(m);
}

TEST(MeshOps, ExtrudeWithNothingSelectedChangesNothing) {
    Mesh m = cube();
    // Vertices 0 and 6 are opposite corners, so no edge and no face is selected and the operation
    // reports no change.
    Selection sel = select(m, {0, 6}); // no edge between them
    EXPECT_FALSE(meshops::extrude(m, sel, 0.5f));
    EXPECT_EQ(m.revision, 1u);
    EXPECT_EQ(m.vertices.size(), 8u);
}

// ---------------------------------------------------------------------------------------------
// Splitting and flipping

TEST(MeshOps, SplitACubeEdgeAveragesTheUvsOnEachFace) {
    Mesh m = cube();
    Selection sel = select(m, {6, 7}); // edge 6-7: side 6 -> 7 of +Z, side 7 -> 6 of +Y
    ASSERT_EQ(meshops::splitEdges(m, sel), 1u);
    ASSERT_EQ(m.vertices.size(), 9u);
    // The new vertex is the midpoint of vertex 6 at (1, 1, 1) and vertex 7 at (-1, 1, 1).
    EXPECT_EQ(m.vertices[8].position, glm::vec3(0, 1, 1));
    // The midpoint is inserted between the edge's ends in each face's own order, and each face
    // averages its own corner UVs for it.
    EXPECT_EQ(m.faces[0].indices, (std::vector<uint32_t>{4, 5, 6, 8, 7}));
    EXPECT_EQ(m.faces[0].uvs[3], glm::vec2(0.5f, 1.0f));
    EXPECT_EQ(m.faces[kTopFace].indices, (std::vector<uint32_t>{7, 8, 6, 2, 3}));
    EXPECT_EQ(m.faces[kTopFace].uvs[1], glm::vec2(0.5f, 0.0f));
    for (uint32_t f : {1u, 2u, 3u, 5u})
        EXPECT_EQ(m.faces[f].indices.size(), 4u);
    // The new midpoint joins the selection next to the edge's ends.
    EXPECT_EQ(selectedList(sel), (std::vector<uint32_t>{6, 7, 8}));
    EXPECT_EQ(m.revision, 2u);
    expectConsistentWinding(m);
    expectValid(m);
}

TEST(MeshOps, SplitEveryEdgeOfTheTopFace) {
    Mesh m = cube();
    Selection sel = select(m, {2, 3, 6, 7});
    // Four split edges add four vertices, turn the top face into an octagon and bring the
    // selection to eight.
    ASSERT_EQ(meshops::splitEdges(m, sel), 4u);
    EXPECT_EQ(m.vertices.size(), 12u);
    EXPECT_EQ(m.faces[kTopFace].indices.size(), 8u);
    EXPECT_EQ(meshops::countSelected(sel), 8u);
    expectConsistentWinding(m);
    expectValid(m);
}

TEST(MeshOps, FlipTwiceRestoresTheFace) {
    Mesh m = cube();
    const Selection sel = select(m, {2, 3, 6, 7});
    ASSERT_TRUE(meshops::flipFaces(m, sel));
    // Flipping reverses the corner order, from 7,6,2,3 to 3,2,6,7, with the UVs reversed in step,
    // so the normal now points down.
    EXPECT_EQ(m.faces[kTopFace].indices, (std::vector<uint32_t>{3, 2, 6, 7}));
    EXPECT_EQ(m.faces[kTopFace].uvs, (std::vector<glm::vec2>{{0, 1}, {1, 1}, {1, 0}, {0, 0}}));
    EXPECT_LT(m.faceNormal(kTopFace).y, 0.0f);
    ASSERT_TRUE(meshops::flipFaces(m, sel));
    EXPECT_EQ(m.faces[kTopFace].indices, (std::vector<uint32_t>{7, 6, 2, 3}));
    EXPECT_EQ(m.faces[kTopFace].uvs, kQuadUvs);
    // Each flip that changes a face adds one to the revision: 1 to 3.
    EXPECT_EQ(m.revision, 3u);

    // Three entries cannot cover any face's corners, so nothing flips and the revision stays.
    EXPECT_FALSE(meshops::flipFaces(m, Selection{1, 1, 1})); // short selection: no face complete
    EXPECT_EQ(m.revision, 3u);
}

} // namespace
} // namespace orva
