#include "document/mesh_modelling.h"
#include "document/mesh_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/primitives.h"
#include "support/mesh_fixtures.h"

namespace orva {
namespace {

using test::kQuadUvs;
using test::Selection;

// The size-2 cube: every vertex has three edges and no n-gon beside it (a pole for loops), every
// face maps the whole texture, so new corners show whether UVs are read from the right face.
Mesh cube() { return primitives::makeCube(2.0f); }
constexpr uint32_t kTopFace = 4; // [7, 6, 2, 3], y = +1

Mesh grid(int n) { return test::quadGrid(n); }
uint32_t gv(int n, int x, int z) { return uint32_t(z * (n + 1) + x); }

Selection select(const Mesh& m, std::initializer_list<uint32_t> vertices) { return test::selectionOf(m, vertices); }
Selection selectFace(const Mesh& m, uint32_t face) {
    Selection s(m.vertices.size(), 0);
    for (uint32_t v : m.faces[face].indices)
        s[v] = 1;
    return s;
}
Selection all(const Mesh& m) { return Selection(m.vertices.size(), 1); }

struct Counts {
    size_t vertices, edges, faces;
    bool operator==(const Counts& o) const { return vertices == o.vertices && edges == o.edges && faces == o.faces; }
};
std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << c.vertices << " vertices, " << c.edges << " edges, " << c.faces << " faces";
}
Counts counts(const Mesh& m) { return {m.vertices.size(), m.edges().size(), m.faces.size()}; }

// Valid, and every side runs the opposite way to its neighbour's: the faces agree on winding.
void expectSound(const Mesh& m) {
    std::string error;
    EXPECT_TRUE(m.validate(&error)) << error;
    std::vector<std::pair<uint32_t, uint32_t>> sides;
    for (const Face& f : m.faces)
        for (size_t i = 0; i < f.indices.size(); ++i)
            sides.emplace_back(f.indices[i], f.indices[(i + 1) % f.indices.size()]);
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(std::adjacent_find(sides.begin(), sides.end()), sides.end()) << "two faces run along a side the same way";
}

// A closed surface: every edge has exactly two faces.
void expectClosed(const Mesh& m) {
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    for (const Face& f : m.faces)
        for (size_t i = 0; i < f.indices.size(); ++i) {
            const Edge e = Edge::make(f.indices[i], f.indices[(i + 1) % f.indices.size()]);
            edges.emplace_back(e.a, e.b);
        }
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        while (j < edges.size() && edges[j] == edges[i])
            ++j;
        EXPECT_EQ(j - i, 2u) << "edge " << edges[i].first << "-" << edges[i].second;
        i = j;
    }
}

// The corner UV of vertex v in the faces that use it (all of them must agree to pass).
std::vector<glm::vec2> uvsOf(const Mesh& m, uint32_t v) {
    std::vector<glm::vec2> out;
    for (const Face& f : m.faces)
        for (size_t i = 0; i < f.indices.size(); ++i)
            if (f.indices[i] == v && f.hasUVs())
                out.push_back(f.uvs[i]);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The counts of the design, by hand: each line is what Euler's V - E + F = 2 and a drawing agree on.

TEST(MeshModelling, CubeCountsMatchTheHandCountedResults) {
    struct Case {
        const char* name;
        bool (*run)(Mesh&, Selection&);
        Counts expected;
    };
    const Case cases[] = {
        // A ring of 4 quads around the cube: 4 new vertices, 4 new edges along the cut and 4 split.
        {"loop cut",
         [](Mesh& m, Selection& s) { return meshops::loopCut(m, s, Edge::make(4, 5), 1, 0.0f); },
         {12, 20, 10}},
        {"inset top",
         [](Mesh& m, Selection& s) {
             s = selectFace(m, kTopFace);
             return meshops::insetFaces(m, s, 0.25f, 0.0f, false);
         },
         {12, 20, 10}},
        // Both ends of the edge split in two; the strip adds one face; the end faces become pentagons.
        {"bevel one edge",
         [](Mesh& m, Selection& s) {
             s = select(m, {6, 7});
             return meshops::bevelEdges(m, s, 0.2f, 1);
         },
         {10, 15, 7}},
        {"subdivide all",
         [](Mesh& m, Selection& s) {
             s = all(m);
             return meshops::subdivideFaces(m, s, 1);
         },
         {26, 48, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = cube();
        Selection s;
        const uint64_t revision = m.revision;
        ASSERT_TRUE(c.run(m, s));
        EXPECT_EQ(counts(m), c.expected);
        EXPECT_GT(m.revision, revision);
        expectSound(m);
        expectClosed(m);
    }
}

// Every refusal names its cause in one sentence and leaves the mesh as it was.
TEST(MeshModelling, RefusalsExplainAndChangeNothing) {
    struct Case {
        const char* name;
        Mesh mesh;
        Selection selection;
        bool (*run)(Mesh&, Selection&, std::string*);
        const char* message;
    };
    Mesh tetra;
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)})
        tetra.addVertex(p);
    tetra.addFace({0, 2, 1});
    tetra.addFace({0, 1, 3});
    tetra.addFace({1, 2, 3});
    tetra.addFace({2, 0, 3});
    const Mesh plane = primitives::makePlane(2.0f);
    const Mesh c = cube();
    // Two open loops of different lengths: the rim of a cube without its top (4 edges) and the
    // border of a 2 x 2 grid beside it (8 edges; its inner edges reach the unselected centre).
    Mesh unequal = cube();
    unequal.faces.erase(unequal.faces.begin() + kTopFace);
    const Mesh g2 = grid(2);
    for (const Vertex& v : g2.vertices)
        unequal.addVertex(v.position + glm::vec3(5, 0, 0));
    for (const Face& f : g2.faces) {
        FaceIndices idx = f.indices;
        for (uint32_t& i : idx)
            i += 8;
        unequal.addFace(idx, f.uvs);
    }
    Selection twoLoops = select(unequal, {2, 3, 6, 7});
    for (int z = 0; z <= 2; ++z)
        for (int x = 0; x <= 2; ++x)
            twoLoops[8 + gv(2, x, z)] = (x != 1 || z != 1) ? 1 : 0;
    const Case cases[] = {
        {"loop cut of an edge the mesh lacks",
         c,
         {},
         [](Mesh& m, Selection& s, std::string* e) { return meshops::loopCut(m, s, Edge::make(0, 6), 1, 0.0f, e); },
         "Pick an edge of the mesh to cut."},
        {"loop cut without quads",
         tetra,
         {},
         [](Mesh& m, Selection& s, std::string* e) { return meshops::loopCut(m, s, Edge::make(0, 1), 1, 0.0f, e); },
         "Loop cut needs an edge of a quad."},
        {"loop cut with no cuts",
         c,
         {},
         [](Mesh& m, Selection& s, std::string* e) { return meshops::loopCut(m, s, Edge::make(4, 5), 0, 0.0f, e); },
         "The number of cuts must be between 1 and 100."},
        {"inset with nothing selected",
         c,
         {},
         [](Mesh& m, Selection& s, std::string* e) { return meshops::insetFaces(m, s, 0.1f, 0.0f, false, e); },
         "Select at least one face to inset."},
        {"inset of a closed region", c, all(c),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::insetFaces(m, s, 0.1f, 0.0f, false, e); },
         "The selected faces have no border to inset."},
        {"inset thickness zero", c, selectFace(c, kTopFace),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::insetFaces(m, s, 0.0f, 0.0f, false, e); },
         "The inset thickness must be a positive number."},
        {"bevel with nothing selected",
         c,
         {},
         [](Mesh& m, Selection& s, std::string* e) { return meshops::bevelEdges(m, s, 0.1f, 1, e); },
         "Select at least one edge to bevel."},
        {"bevel of a boundary edge", plane, all(plane),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::bevelEdges(m, s, 0.1f, 1, e); },
         "Bevel needs edges that lie between two faces."},
        {"bevel with nine segments", c, select(c, {6, 7}),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::bevelEdges(m, s, 0.1f, 9, e); },
         "The bevel segments must be between 1 and 8."},
        {"subdivide with nothing selected",
         c,
         {},
         [](Mesh& m, Selection& s, std::string* e) { return meshops::subdivideFaces(m, s, 1, e); },
         "Select at least one face to subdivide."},
        {"bridge with one loop", c, selectFace(c, kTopFace),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::bridgeEdgeLoops(m, s, e); },
         "Select two edge loops with the same number of edges to bridge."},
        {"fill with two vertices", c, select(c, {0, 6}),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::fillFaces(m, s, e); },
         "Select three or more vertices, two edges or a closed edge loop to fill."},
        {"fill over an existing face", c, selectFace(c, kTopFace),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::fillFaces(m, s, e); },
         "These vertices already have a face."},
        {"dissolve with nothing selected",
         c,
         {},
         [](Mesh& m, Selection& s, std::string* e) {
             return meshops::dissolve(m, s, meshops::DissolveMode::Vertices, e);
         },
         "Select at least one vertex to dissolve."},
        {"loop cut slid by a number that is not one",
         c,
         {},
         [](Mesh& m, Selection& s, std::string* e) { return meshops::loopCut(m, s, Edge::make(4, 5), 1, NAN, e); },
         "The slide factor must be a finite number."},
        {"inset depth that is not a number", c, selectFace(c, kTopFace),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::insetFaces(m, s, 0.1f, INFINITY, false, e); },
         "The inset depth must be a finite number."},
        {"bevel width zero", c, select(c, {6, 7}),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::bevelEdges(m, s, 0.0f, 1, e); },
         "The bevel width must be a positive number."},
        {"subdivide with an edge but no whole face", c, select(c, {6, 7}),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::subdivideFaces(m, s, 1, e); },
         "Select at least one face to subdivide."},
        {"subdivide with seventeen cuts", c, all(c),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::subdivideFaces(m, s, 17, e); },
         "The number of cuts must be between 1 and 16."},
        {"bridge loops of 4 and 8 edges", unequal, twoLoops,
         [](Mesh& m, Selection& s, std::string* e) { return meshops::bridgeEdgeLoops(m, s, e); },
         "Select two edge loops with the same number of edges to bridge."},
        {"dissolve one face alone", c, selectFace(c, kTopFace),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::dissolve(m, s, meshops::DissolveMode::Faces, e); },
         "Select at least two neighbouring faces to dissolve."},
        {"dissolve a boundary edge", plane, select(plane, {0, 1}),
         [](Mesh& m, Selection& s, std::string* e) { return meshops::dissolve(m, s, meshops::DissolveMode::Edges, e); },
         "Select at least one edge between two faces to dissolve."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = c.mesh;
        Selection s = c.selection;
        std::string error;
        EXPECT_FALSE(c.run(m, s, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(m.revision, c.mesh.revision);
        ASSERT_EQ(m.faces.size(), c.mesh.faces.size());
        ASSERT_EQ(m.vertices.size(), c.mesh.vertices.size());
        for (size_t f = 0; f < m.faces.size(); ++f)
            EXPECT_EQ(m.faces[f].indices, c.mesh.faces[f].indices);
    }
}

// ---------------------------------------------------------------------------------------------
// Loops, rings and selection growth

TEST(MeshModelling, EdgeLoopsCrossFourEdgedVerticesAndStopAtPolesAndBorders) {
    // A 4 x 4 grid: a loop along a grid line runs border to border (its ends have three edges).
    const Mesh g = grid(4);
    meshops::MeshTopology topo;
    topo.build(g);
    Selection s;
    EXPECT_EQ(meshops::selectEdgeLoop(g, topo, Edge::make(gv(4, 1, 2), gv(4, 2, 2)), s), 4u);
    for (int x = 0; x <= 4; ++x)
        EXPECT_TRUE(s[gv(4, x, 2)]) << x;
    EXPECT_EQ(meshops::countSelected(s), 5u);

    // A border edge follows the border all the way round (16 edges).
    s.clear();
    EXPECT_EQ(meshops::selectEdgeLoop(g, topo, Edge::make(gv(4, 1, 0), gv(4, 2, 0)), s), 16u);

    // The cube's vertices are poles: the loop is the one edge.
    const Mesh c = cube();
    meshops::MeshTopology cubeTopo;
    cubeTopo.build(c);
    s.clear();
    EXPECT_EQ(meshops::selectEdgeLoop(c, cubeTopo, Edge::make(6, 7), s), 1u);

    // The rim of a cylinder runs beside an n-gon cap: the loop closes round all 32 edges.
    const Mesh cyl = primitives::makeCylinder(1.0f, 2.0f, 32);
    meshops::MeshTopology cylTopo;
    cylTopo.build(cyl);
    s.clear();
    EXPECT_EQ(meshops::selectEdgeLoop(cyl, cylTopo, Edge::make(32, 33), s), 32u);
    EXPECT_EQ(meshops::countSelected(s), 32u);

    // A closed loop on a torus-like ring: the cube's side ring closes after four quads.
    s.clear();
    EXPECT_EQ(meshops::selectEdgeRing(c, cubeTopo, Edge::make(4, 5), s), 4u);
    EXPECT_EQ(meshops::countSelected(s), 8u);
    // A ring across the grid goes from border to border: 5 parallel edges.
    s.clear();
    EXPECT_EQ(meshops::selectEdgeRing(g, topo, Edge::make(gv(4, 1, 2), gv(4, 1, 1)), s), 5u);
    // No such edge: nothing selected.
    s.clear();
    EXPECT_EQ(meshops::selectEdgeLoop(g, topo, Edge::make(0, 24), s), 0u);
    EXPECT_EQ(meshops::countSelected(s), 0u);
}

TEST(MeshModelling, LinkedGrowAndShrinkStepByAdjacency) {
    // Two cubes side by side: linked selection stays on the cube it starts on.
    Mesh two = cube();
    const Mesh other = cube();
    for (const Vertex& v : other.vertices)
        two.addVertex(v.position + glm::vec3(5, 0, 0));
    for (const Face& f : other.faces) {
        FaceIndices idx = f.indices;
        for (uint32_t& i : idx)
            i += 8;
        two.addFace(idx, f.uvs);
    }
    Selection s = select(two, {0});
    EXPECT_TRUE(meshops::selectLinked(two, s));
    EXPECT_EQ(meshops::countSelected(s), 8u);
    EXPECT_FALSE(s[8]);
    EXPECT_FALSE(meshops::selectLinked(two, s)) << "already whole";

    // Grid 4 x 4, centre vertex: one edge step adds its 4 neighbours, one face step all 9 around.
    const Mesh g = grid(4);
    Selection byEdge = select(g, {gv(4, 2, 2)});
    EXPECT_TRUE(meshops::growSelection(g, byEdge, false));
    EXPECT_EQ(meshops::countSelected(byEdge), 5u);
    Selection byFace = select(g, {gv(4, 2, 2)});
    EXPECT_TRUE(meshops::growSelection(g, byFace, true));
    EXPECT_EQ(meshops::countSelected(byFace), 9u);
    // Shrinking undoes the face step (the 3 x 3 block keeps its centre) and the edge step.
    EXPECT_TRUE(meshops::shrinkSelection(g, byFace, true));
    EXPECT_EQ(meshops::countSelected(byFace), 1u);
    EXPECT_TRUE(meshops::shrinkSelection(g, byEdge, false));
    EXPECT_EQ(meshops::countSelected(byEdge), 1u);
    Selection whole = all(g);
    EXPECT_FALSE(meshops::shrinkSelection(g, whole, false)) << "a whole mesh has no border to shrink from";
}

// ---------------------------------------------------------------------------------------------
// Loop cut

TEST(MeshModelling, LoopCutPlacesSlidesAndInterpolatesUvs) {
    // Ring through the cube's vertical edge 4-5 (z = +1 bottom edge... runs along x): cuts cross the
    // four faces around the X axis at x = 0.
    Mesh m = cube();
    Selection s;
    ASSERT_TRUE(meshops::loopCut(m, s, Edge::make(4, 5), 1, 0.0f));
    for (uint32_t v = 8; v < 12; ++v) {
        EXPECT_NEAR(m.vertices[v].position.x, 0.0f, 1e-6f);
        EXPECT_TRUE(s[v]);
        // Every face maps the whole texture, so each new corner sits half way along U or V.
        for (const glm::vec2& uv : uvsOf(m, v))
            EXPECT_TRUE(std::fabs(uv.x - 0.5f) < 1e-6f || std::fabs(uv.y - 0.5f) < 1e-6f) << uv.x << "," << uv.y;
    }
    EXPECT_EQ(meshops::countSelected(s), 4u);

    // Two cuts slid half way: 1/3 -> 2/3 and 2/3 -> 5/6 along every ring edge, so across the 2 m
    // cube they sit at x = 1/3 and 2/3, all on the side the ring's orientation points to.
    Mesh slid = cube();
    ASSERT_TRUE(meshops::loopCut(slid, s, Edge::make(4, 5), 2, 0.5f));
    EXPECT_EQ(counts(slid), (Counts{16, 28, 14}));
    const float side = slid.vertices[8].position.x > 0.0f ? 1.0f : -1.0f;
    for (uint32_t v = 8; v < 16; ++v) {
        const float x = slid.vertices[v].position.x * side;
        EXPECT_TRUE(std::fabs(x - 1.0f / 3.0f) < 1e-5f || std::fabs(x - 2.0f / 3.0f) < 1e-5f) << v << ": " << x;
    }
    expectSound(slid);

    // An open ring across a grid ends at the border: 3 x 1 grid cut across its long side.
    Mesh g = grid(3);
    ASSERT_TRUE(meshops::loopCut(g, s, Edge::make(gv(3, 0, 0), gv(3, 1, 0)), 1, 0.0f));
    EXPECT_EQ(counts(g), (Counts{4 * 4 + 4, 24 + 4 + 3, 12}));
    expectSound(g);
}

TEST(MeshModelling, LoopCutRingStopsAtTrianglesAndTheyKeepTheirSide) {
    // Two quads in a row closed by a triangle: the cut enters the triangle's side, which becomes a
    // quad, so nothing is left unconnected.
    Mesh m;
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(2, 0, 0), glm::vec3(0, 0, -1),
                        glm::vec3(1, 0, -1), glm::vec3(2, 0, -1), glm::vec3(3, 0, -0.5f)})
        m.addVertex(p);
    m.addFace({0, 1, 4, 3}, kQuadUvs);
    m.addFace({1, 2, 5, 4}, kQuadUvs);
    m.addFace({2, 6, 5});
    Selection s;
    ASSERT_TRUE(meshops::loopCut(m, s, Edge::make(0, 3), 1, 0.0f));
    EXPECT_EQ(m.faces.size(), 5u);
    EXPECT_EQ(m.faces[2].indices.size(), 4u) << "the triangle takes the cut point on its side";
    expectSound(m);
    EXPECT_EQ(meshops::countSelected(s), 3u);

    // The preview draws one line per cut per quad.
    meshops::MeshTopology topo;
    const Mesh c = cube();
    topo.build(c);
    std::vector<glm::vec3> lines;
    ASSERT_TRUE(meshops::loopCutPreview(c, topo, Edge::make(4, 5), 3, 0.0f, lines));
    EXPECT_EQ(lines.size(), 4u * 3u * 2u);
    EXPECT_FALSE(meshops::loopCutPreview(c, topo, Edge::make(0, 6), 1, 0.0f, lines));
    EXPECT_TRUE(lines.empty());
}

// ---------------------------------------------------------------------------------------------
// Inset

TEST(MeshModelling, InsetKeepsThicknessFromEveryBorderAndReadsUvsInside) {
    Mesh m = cube();
    Selection s = selectFace(m, kTopFace);
    ASSERT_TRUE(meshops::insetFaces(m, s, 0.25f, 0.5f, false));
    // The inner square sits 0.25 inside the top face's border and 0.5 above it.
    for (uint32_t v = 8; v < 12; ++v) {
        const glm::vec3 p = m.vertices[v].position;
        EXPECT_NEAR(std::fabs(p.x), 0.75f, 1e-5f);
        EXPECT_NEAR(std::fabs(p.z), 0.75f, 1e-5f);
        EXPECT_NEAR(p.y, 1.5f, 1e-5f);
    }
    // The inset face's UVs are the top face's UVs at the inner corners: 0.125 in from each side.
    for (const glm::vec2& uv : m.faces[kTopFace].uvs) {
        EXPECT_NEAR(std::min(uv.x, 1 - uv.x), 0.125f, 1e-5f);
        EXPECT_NEAR(std::min(uv.y, 1 - uv.y), 0.125f, 1e-5f);
    }
    EXPECT_EQ(meshops::countSelected(s), 4u);
    expectSound(m);
    expectClosed(m);

    // A region of two grid faces gets one border of 6 sides; individually each face gets 4 walls.
    Mesh region = grid(2);
    Selection rs = select(region, {gv(2, 0, 0), gv(2, 1, 0), gv(2, 2, 0), gv(2, 0, 1), gv(2, 1, 1), gv(2, 2, 1)});
    ASSERT_TRUE(meshops::insetFaces(region, rs, 0.1f, 0.0f, false));
    EXPECT_EQ(counts(region), (Counts{9 + 6, 12 - 1 + 6 + 6 + 1, 4 + 6}));
    expectSound(region);
    Mesh each = grid(2);
    Selection es = select(each, {gv(2, 0, 0), gv(2, 1, 0), gv(2, 2, 0), gv(2, 0, 1), gv(2, 1, 1), gv(2, 2, 1)});
    ASSERT_TRUE(meshops::insetFaces(each, es, 0.1f, 0.0f, true));
    EXPECT_EQ(each.vertices.size(), 9u + 8u);
    EXPECT_EQ(each.faces.size(), 4u + 8u);
    expectSound(each);
}

// Triangles and bent (non-planar) faces go through inset, bevel and dissolve as quads do: the mesh
// stays sound and the counts are the ones a drawing gives.
TEST(MeshModelling, TrianglesAndBentFacesAreOrdinaryInput) {
    // A tetrahedron: four triangles, every vertex a pole of three edges.
    Mesh tetra;
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)})
        tetra.addVertex(p);
    tetra.addFace({0, 2, 1}, {{0, 0}, {0, 1}, {1, 0}});
    tetra.addFace({0, 1, 3}, {{0, 0}, {1, 0}, {0, 1}});
    tetra.addFace({1, 2, 3}, {{1, 0}, {0, 1}, {0, 0}});
    tetra.addFace({2, 0, 3}, {{0, 1}, {0, 0}, {1, 1}});
    // A quad with one corner lifted, between two flat neighbours.
    Mesh bent = grid(3);
    bent.vertices[gv(3, 2, 2)].position.y = 0.4f;
    const uint32_t bentFace = 4; // the centre quad, whose corner (2, 2) is lifted
    struct Case {
        const char* name;
        Mesh mesh;
        Selection selection;
        bool (*run)(Mesh&, Selection&);
        Counts expected;
    };
    const Case cases[] = {
        // Three new corners, three side quads: 4 + 3 vertices, 6 + 3 + 3 edges, 4 + 3 faces.
        {"inset a triangle",
         tetra,
         selectFace(tetra, 1),
         [](Mesh& m, Selection& s) { return meshops::insetFaces(m, s, 0.1f, 0.05f, false); },
         {7, 12, 7}},
        // Each end of the edge splits in two; one strip face; the end triangles become quads.
        {"bevel an edge between triangles",
         tetra,
         select(tetra, {0, 1}),
         [](Mesh& m, Selection& s) { return meshops::bevelEdges(m, s, 0.1f, 1); },
         {6, 9, 5}},
        {"dissolve the edge between two triangles",
         tetra,
         select(tetra, {0, 1}),
         [](Mesh& m, Selection& s) { return meshops::dissolve(m, s, meshops::DissolveMode::Edges); },
         {4, 5, 3}},
        {"inset a bent quad",
         bent,
         selectFace(bent, bentFace),
         [](Mesh& m, Selection& s) { return meshops::insetFaces(m, s, 0.2f, 0.0f, false); },
         {20, 32, 13}},
        // An end with four edges keeps its vertex at the tip: two copies slide along the crossing
        // grid line and a triangle joins them to it. 16 + 2 * 2 vertices, 9 + 1 strip + 2 triangles.
        {"bevel an edge of a bent quad",
         bent,
         select(bent, {gv(3, 1, 2), gv(3, 2, 2)}),
         [](Mesh& m, Selection& s) { return meshops::bevelEdges(m, s, 0.2f, 1); },
         {20, 31, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = c.mesh;
        Selection s = c.selection;
        ASSERT_TRUE(c.run(m, s));
        EXPECT_EQ(counts(m), c.expected);
        expectSound(m);
        for (const Face& f : m.faces)
            EXPECT_TRUE(f.hasUVs()) << "every face keeps its UVs";
    }
}

// ---------------------------------------------------------------------------------------------
// Bevel

TEST(MeshModelling, BevelMovesTheEdgeApartAndPatchesCornersOfThree) {
    // The cube's top-front edge 6-7 (y = 1, z = 1): its four copies sit 0.2 from it on the top and
    // on the front face.
    Mesh m = cube();
    Selection s = select(m, {6, 7});
    ASSERT_TRUE(meshops::bevelEdges(m, s, 0.2f, 1));
    int onTop = 0, onFront = 0;
    for (const Vertex& v : m.vertices) {
        if (std::fabs(v.position.y - 1.0f) < 1e-5f && std::fabs(v.position.z - 0.8f) < 1e-5f)
            ++onTop;
        if (std::fabs(v.position.z - 1.0f) < 1e-5f && std::fabs(v.position.y - 0.8f) < 1e-5f)
            ++onFront;
    }
    EXPECT_EQ(onTop, 2);
    EXPECT_EQ(onFront, 2);
    // The side faces beside the edge's ends become pentagons.
    EXPECT_EQ(std::count_if(m.faces.begin(), m.faces.end(), [](const Face& f) { return f.indices.size() == 5; }), 2);
    // New corners in the top face read its UVs: 0.1 (0.2 of a 2 m face) in from the front edge.
    for (const glm::vec2& uv : m.faces[kTopFace].uvs)
        EXPECT_TRUE(std::fabs(uv.y - 0.1f) < 1e-5f || std::fabs(uv.y - 1.0f) < 1e-5f) << uv.y;

    // Three edges meeting at corner 6: three strips and one triangle patch close the corner.
    Mesh corner = cube();
    Selection cs = select(corner, {6, 7, 5, 2});
    // Vertices 6, 7, 5, 2 also select edges 5-6 (+X face), 2-6 (top/+X) and 6-7: exactly the three at 6.
    ASSERT_TRUE(meshops::bevelEdges(corner, cs, 0.2f, 1));
    EXPECT_EQ(counts(corner), (Counts{13, 21, 10}));
    EXPECT_EQ(
        std::count_if(corner.faces.begin(), corner.faces.end(), [](const Face& f) { return f.indices.size() == 3; }),
        1);
    expectSound(corner);
    expectClosed(corner);

    // Three segments round the edge: three strip faces, the end faces gain the profile's points.
    Mesh round = cube();
    Selection rs = select(round, {6, 7});
    ASSERT_TRUE(meshops::bevelEdges(round, rs, 0.2f, 3));
    EXPECT_EQ(counts(round), (Counts{14, 21, 9}));
    expectSound(round);
    expectClosed(round);
}

TEST(MeshModelling, BevelAcrossAGridLoopSlidesAlongTheCrossingEdges) {
    // A loop through four-edged vertices: each vertex splits in two along the crossing grid lines.
    Mesh g = grid(2);
    Selection s = select(g, {gv(2, 0, 1), gv(2, 1, 1), gv(2, 2, 1)});
    ASSERT_TRUE(meshops::bevelEdges(g, s, 0.25f, 1));
    EXPECT_EQ(counts(g), (Counts{12, 17, 6}));
    expectSound(g);
    for (const Vertex& v : g.vertices)
        EXPECT_TRUE(std::fabs(v.position.z + 1.0f) > 0.2f) << "nothing stays on the bevelled line";
}

// ---------------------------------------------------------------------------------------------
// Subdivide

TEST(MeshModelling, SubdivideKeepsNeighboursConnectedAndSplitsTriangles) {
    // One quad of a 2 x 1 strip: the neighbour takes the shared edge's midpoint (a pentagon).
    Mesh strip;
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(2, 0, 0), glm::vec3(0, 0, -1),
                        glm::vec3(1, 0, -1), glm::vec3(2, 0, -1)})
        strip.addVertex(p);
    strip.addFace({0, 1, 4, 3}, kQuadUvs);
    strip.addFace({1, 2, 5, 4}, kQuadUvs);
    Selection s = selectFace(strip, 0);
    ASSERT_TRUE(meshops::subdivideFaces(strip, s, 1));
    EXPECT_EQ(counts(strip), (Counts{6 + 5, 7 + 4 + 4, 5}));
    EXPECT_EQ(strip.faces[1].indices.size(), 5u);
    expectSound(strip);
    // The centre vertex sits in the middle with the face's middle UV.
    const uint32_t centre = uint32_t(strip.vertices.size() - 1);
    EXPECT_NEAR(strip.vertices[centre].position.x, 0.5f, 1e-6f);
    for (const glm::vec2& uv : uvsOf(strip, centre)) {
        EXPECT_NEAR(uv.x, 0.5f, 1e-6f);
        EXPECT_NEAR(uv.y, 0.5f, 1e-6f);
    }

    // A triangle with two cuts: nine triangles, the corners' UVs blended at the thirds.
    Mesh tri;
    tri.addVertex({0, 0, 0});
    tri.addVertex({3, 0, 0});
    tri.addVertex({0, 3, 0});
    tri.addFace({0, 1, 2}, {{0, 0}, {1, 0}, {0, 1}});
    Selection ts = all(tri);
    ASSERT_TRUE(meshops::subdivideFaces(tri, ts, 2));
    EXPECT_EQ(counts(tri), (Counts{10, 18, 9}));
    expectSound(tri);
    for (const Face& f : tri.faces)
        for (size_t i = 0; i < 3; ++i) {
            const glm::vec3 p = tri.vertices[f.indices[i]].position;
            EXPECT_NEAR(f.uvs[i].x, p.x / 3.0f, 1e-5f);
            EXPECT_NEAR(f.uvs[i].y, p.y / 3.0f, 1e-5f);
        }

    // A bent (non-planar) quad keeps every new point on the bilinear surface through its corners.
    Mesh bent;
    bent.addVertex({0, 0, 0});
    bent.addVertex({1, 0, 0});
    bent.addVertex({1, 1, -1});
    bent.addVertex({0, 0, -1});
    bent.addFace({0, 1, 2, 3}, kQuadUvs);
    Selection bs = all(bent);
    ASSERT_TRUE(meshops::subdivideFaces(bent, bs, 1));
    EXPECT_NEAR(bent.vertices.back().position.y, 0.25f, 1e-6f);
    expectSound(bent);
}

// ---------------------------------------------------------------------------------------------
// Bridge, fill, dissolve

// An open tube of four side quads (a cube without top and bottom) from y0 to y1.
void addTube(Mesh& m, float y0, float y1) {
    const uint32_t base = uint32_t(m.vertices.size());
    const glm::vec2 ring[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (float y : {y0, y1})
        for (const glm::vec2& p : ring)
            m.addVertex({p.x, y, p.y});
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t j = (i + 1) % 4;
        m.addFace({base + i, base + j, base + 4 + j, base + 4 + i}, kQuadUvs);
    }
}

TEST(MeshModelling, BridgeJoinsTwoLoopsIntoOneTubeWithConsistentWinding) {
    Mesh m;
    addTube(m, 0.0f, 1.0f);
    addTube(m, 2.0f, 3.0f);
    // The top loop of the first tube and the bottom loop of the second.
    Selection s = select(m, {4, 5, 6, 7, 8, 9, 10, 11});
    ASSERT_TRUE(meshops::bridgeEdgeLoops(m, s));
    EXPECT_EQ(m.faces.size(), 12u);
    expectSound(m);
    // Each new quad joins a bottom vertex straight up to the one above it, and maps the texture as
    // the tubes it joins do.
    for (size_t f = 8; f < 12; ++f) {
        const Face& face = m.faces[f];
        EXPECT_TRUE(face.hasUVs()) << "face " << f;
        EXPECT_NEAR(m.vertices[face.indices[1]].position.x, m.vertices[face.indices[2]].position.x, 1e-6f);
        EXPECT_NEAR(m.vertices[face.indices[1]].position.z, m.vertices[face.indices[2]].position.z, 1e-6f);
    }
    EXPECT_EQ(meshops::countSelected(s), 8u);
}

TEST(MeshModelling, FillClosesAHoleFromItsLoopOrTwoEdges) {
    // The cube without its top: the four rim vertices make a loop; the new face winds with its
    // neighbours, closing the cube again.
    Mesh m = cube();
    m.faces.erase(m.faces.begin() + kTopFace);
    Selection s = select(m, {2, 3, 6, 7});
    ASSERT_TRUE(meshops::fillFaces(m, s));
    EXPECT_EQ(m.faces.size(), 6u);
    expectSound(m);
    expectClosed(m);
    EXPECT_GT(m.faceNormal(5).y, 0.99f) << "the lid faces up";

    // Two separate edges (the top edges of two facing walls) make a quad between them.
    Mesh planes;
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, -2), glm::vec3(1, 0, -2),
                        glm::vec3(0, -1, 0), glm::vec3(1, -1, 0), glm::vec3(0, -1, -2), glm::vec3(1, -1, -2)})
        planes.addVertex(p);
    planes.addFace({4, 5, 1, 0}, kQuadUvs); // front wall, top edge 0-1
    planes.addFace({2, 3, 7, 6}, kQuadUvs); // back wall, top edge 2-3
    Selection ps = select(planes, {0, 1, 2, 3});
    ASSERT_TRUE(meshops::fillFaces(planes, ps));
    EXPECT_EQ(planes.faces.size(), 3u);
    EXPECT_EQ(planes.faces[2].indices.size(), 4u);
    EXPECT_TRUE(planes.faces[2].hasUVs());
    expectSound(planes);
}

TEST(MeshModelling, DissolveMergesFacesAndKeepsTheOutline) {
    // The centre vertex of a 2 x 2 grid: the four quads become one octagon-like face of 8 corners.
    Mesh g = grid(2);
    Selection s = select(g, {gv(2, 1, 1)});
    ASSERT_TRUE(meshops::dissolve(g, s, meshops::DissolveMode::Vertices));
    EXPECT_EQ(counts(g), (Counts{8, 8, 1}));
    EXPECT_EQ(g.faces[0].indices.size(), 8u);
    expectSound(g);
    EXPECT_EQ(meshops::countSelected(s), 0u);

    // One edge between two quads: one hexagon.
    Mesh e = grid(2);
    Selection es = select(e, {gv(2, 1, 0), gv(2, 1, 1)});
    ASSERT_TRUE(meshops::dissolve(e, es, meshops::DissolveMode::Edges));
    EXPECT_EQ(e.faces.size(), 3u);
    EXPECT_EQ(std::count_if(e.faces.begin(), e.faces.end(), [](const Face& f) { return f.indices.size() == 6; }), 1);
    expectSound(e);

    // Faces: only the edges inside the selection go, never the border with unselected faces.
    Mesh f = grid(2);
    Selection fs = select(f, {gv(2, 0, 0), gv(2, 1, 0), gv(2, 2, 0), gv(2, 0, 1), gv(2, 1, 1), gv(2, 2, 1)});
    ASSERT_TRUE(meshops::dissolve(f, fs, meshops::DissolveMode::Faces));
    EXPECT_EQ(f.faces.size(), 3u);
    expectSound(f);

    // A ring of faces around a hole would need an outline with a hole: left alone, refused.
    Mesh ring = grid(3);
    Selection all8(ring.vertices.size(), 0);
    for (int z = 0; z <= 3; ++z)
        for (int x = 0; x <= 3; ++x)
            all8[gv(3, x, z)] = 1;
    ring.faces.erase(ring.faces.begin() + 4); // the centre quad
    std::string error;
    Selection rs = all8;
    EXPECT_FALSE(meshops::dissolve(ring, rs, meshops::DissolveMode::Faces, &error));
    EXPECT_EQ(error, "Nothing selected can be dissolved without breaking the outline.");
}

} // namespace
} // namespace orva
