/*
 * Tests Mesh's identity counters, face building, edge lists, bounds, normals, ear-clipping
 * triangulation and validation. Each test builds its own meshes, so none depends on another. The
 * shared helpers make an outward cube whose vertex index bits encode its position, and
 * single-polygon meshes whose face corner k is vertex k. The 2D helpers give independent
 * references for the triangulation checks: the signed area of a triangle, the shoelace area of an
 * outline and an even-odd point-in-polygon test. Whole-mesh triangulation is checked against
 * triangulateFace, which assumes triangulate emits faces in order, each face's triangles in
 * triangulateFace's order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "scene/mesh.h"
#include "scene/primitives.h"
#include "support/vec_text.h"

using namespace orva;

namespace {

using Tri = std::array<uint32_t, 3>;

using orva::test::str;

// Prints each triangle as "(a,b,c) " for failure messages, overloading the imported str that
// formats vectors.
std::string str(const std::vector<Tri>& tris) {
    std::ostringstream s;
    for (const Tri& t : tris)
        s << "(" << t[0] << "," << t[1] << "," << t[2] << ") ";
    return s.str();
}

// A unit cube of 8 shared vertices and 6 outward quads: every vertex joins three faces whose
// normals differ, so flat shading must split each vertex three ways and smooth shading must not.
Mesh makeBox(bool smooth) {
    Mesh m;
    // Bit 0 of the index picks x, bit 1 picks y and bit 2 picks z, each -1 or +1; vertex 5 (binary
    // 101) is (1, -1, 1).
    for (int i = 0; i < 8; ++i)
        m.addVertex(glm::vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
    // Each face lists the four vertices sharing one bit value, counterclockwise seen from outside:
    // {4, 5, 7, 6} all have bit 2 set (z = +1) and run through x, y = (-1,-1), (1,-1), (1,1),
    // (-1,1).
    for (const std::vector<uint32_t>& f :
         {std::vector<uint32_t>{4, 5, 7, 6}, {1, 0, 2, 3}, {5, 1, 3, 7}, {0, 4, 6, 2}, {6, 7, 3, 2}, {0, 1, 5, 4}})
        m.addFace(f, {}, smooth);
    return m;
}

// Adds one vertex per corner in order, so triangulateFace's corner indices double as indices into
// the caller's corner list.
Mesh polygonMesh(const std::vector<glm::vec3>& corners) {
    Mesh m;
    std::vector<uint32_t> indices;
    for (const glm::vec3& p : corners)
        indices.push_back(m.addVertex(p));
    m.addFace(indices);
    return m;
}

// Half the 2D cross product of b - a and c - a, computed in double, positive when a, b, c turn
// counterclockwise; (0,0), (1,0), (0,1) gives 0.5.
double signedArea2D(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
    return 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
}

// Shoelace sum with the last corner wrapping to the first: the counterclockwise unit square (0,0),
// (1,0), (1,1), (0,1) sums 0 + 1 + 1 + 0 = 2, giving area 1, while clockwise outlines come out
// negative.
double polygonArea2D(const std::vector<glm::vec2>& poly) {
    double a = 0.0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2 &p = poly[i], &q = poly[(i + 1) % poly.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return 0.5 * a;
}

// Even-odd test casting a ray towards +x: j trails i as the previous corner, starting at the last.
// Each side that straddles p's height and crosses to the right of p flips the result.
bool insidePolygon2D(const glm::vec2& p, const std::vector<glm::vec2>& poly) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        // The strict > on both ends counts a corner exactly at p's height for only one of its two
        // sides. The straddle condition, checked first, guarantees the two y values differ before
        // dividing.
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    }
    return inside;
}

} // namespace

// [SECTION] Identity and change tracking

TEST(Mesh, ConstructionGivesFreshUidsAndFirstRevision) {
    Mesh a;
    Mesh b;
    // A new mesh starts at revision 1, and the test expects uids to rise by one per construction.
    EXPECT_EQ(a.revision, 1u);
    EXPECT_EQ(b.uid, a.uid + 1);

    a.addVertex({1, 2, 3});
    a.addFace({0, 0, 0});
    // Copy construction copies the content, but it takes a new uid and restarts the revision at 1.
    const Mesh copy(a);
    EXPECT_GT(copy.uid, b.uid);
    EXPECT_EQ(copy.revision, 1u);
    EXPECT_EQ(copy.vertices.size(), 1u);
    EXPECT_EQ(copy.faces.size(), 1u);

    a.setSmooth(true); // revision 2: a move must carry it
    const uint64_t aUid = a.uid;
    // Move construction carries uid and revision over. The emptied source gets a uid greater than
    // the copy's and keeps revision 2.
    Mesh moved(std::move(a));
    EXPECT_EQ(moved.uid, aUid);
    EXPECT_EQ(moved.revision, 2u);
    EXPECT_EQ(moved.vertices.size(), 1u);
    EXPECT_TRUE(a.vertices.empty());
    EXPECT_TRUE(a.faces.empty());
    EXPECT_NE(a.uid, aUid) << "the emptied source must not share the cache key of the moved mesh";
    EXPECT_GT(a.uid, copy.uid);
    EXPECT_EQ(a.revision, 2u);
}

// Every in-place change keeps the uid and raises the revision, so the renderer re-uploads; the
// builders that only serve fresh meshes leave the revision alone.
TEST(Mesh, InPlaceChangesKeepUidAndRaiseRevision) {
    struct Case {
        const char* what;
        std::function<void(Mesh& target, Mesh& source)> change;
        uint64_t revisionDelta;
        size_t verticesAfter;
    };
    // Target starts with 2 vertices and source with 3, so verticesAfter shows whether content came
    // across. Self-assignment and the two add calls leave the revision unchanged; every other
    // change adds exactly 1.
    const Case cases[] = {
        {"clear", [](Mesh& t, Mesh&) { t.clear(); }, 1, 0},
        {"setSmooth", [](Mesh& t, Mesh&) { t.setSmooth(true); }, 1, 2},
        {"copy assignment", [](Mesh& t, Mesh& s) { t = s; }, 1, 3},
        {"move assignment", [](Mesh& t, Mesh& s) { t = std::move(s); }, 1, 3},
        {"self copy assignment",
         [](Mesh& t, Mesh&) {
             Mesh& alias = t;
             t = alias;
         },
         0, 2},
        {"self move assignment",
         [](Mesh& t, Mesh&) {
             Mesh& alias = t;
             t = std::move(alias);
         },
         0, 2},
        {"addVertex",
         [](Mesh& t, Mesh&) {
             t.addVertex({0, 0, 0});
         },
         0, 3},
        {"addFace",
         [](Mesh& t, Mesh&) {
             // Adds a face but no vertex, so the count stays at 2.
             t.addFace({0, 1, 1});
         },
         0, 2},
    };
    for (const Case& c : cases) {
        Mesh target;
        target.addVertex({0, 0, 0});
        target.addVertex({1, 0, 0});
        // Setting the revision to 5 measures each delta from a base that differs from the initial
        // 1.
        target.revision = 5;
        Mesh source;
        for (int i = 0; i < 3; ++i)
            source.addVertex({float(i), 1, 0});
        source.addFace({0, 1, 2});
        // Both uids are checked afterwards: assignment in either form moves content, never
        // identity.
        const uint64_t targetUid = target.uid, sourceUid = source.uid;

        c.change(target, source);
        EXPECT_EQ(target.uid, targetUid) << c.what;
        EXPECT_EQ(target.revision, 5 + c.revisionDelta) << c.what;
        EXPECT_EQ(target.vertices.size(), c.verticesAfter) << c.what;
        EXPECT_EQ(source.uid, sourceUid) << c.what;
    }
}

TEST(Mesh, MoveAssignmentEmptiesSourceAndMarksItChanged) {
    Mesh target, source;
    source.addVertex({1, 1, 1});
    source.addFace({0, 0, 0});
    const uint64_t sourceUid = source.uid;
    target = std::move(source);
    EXPECT_EQ(target.vertices.size(), 1u);
    EXPECT_EQ(target.faces.size(), 1u);
    EXPECT_TRUE(source.vertices.empty());
    EXPECT_TRUE(source.faces.empty());
    // Unlike move construction, move assignment leaves the source's uid as it was.
    EXPECT_EQ(source.uid, sourceUid);
    // The source keeps its uid but not its content: a GPU copy made of it must be seen as stale.
    EXPECT_EQ(source.revision, 2u);
}

// [SECTION] Building and simple queries

TEST(Mesh, AddFaceKeepsUVsOnlyWhenOnePerCorner) {
    struct Case {
        size_t uvCount;
        bool kept;
    };
    // Only a UV count equal to the face's 4 corners is kept; counts of 0, 1, 3 and 5 are dropped
    // whole, neither padded nor cut.
    for (const Case c : {Case{3, false}, Case{4, true}, Case{0, false}, Case{5, false}, Case{1, false}}) {
        Mesh m;
        for (int i = 0; i < 4; ++i)
            m.addVertex({float(i), 0, 0});
        // addFace returns the new face's index, and the third argument sets its smooth flag.
        const uint32_t f = m.addFace({0, 1, 2, 3}, std::vector<glm::vec2>(c.uvCount, glm::vec2(0.5f)), true);
        EXPECT_EQ(f, 0u);
        EXPECT_EQ(m.faces[0].uvs.size(), c.kept ? 4u : 0u) << c.uvCount << " UVs";
        EXPECT_EQ(m.faces[0].indices.size(), 4u);
        EXPECT_TRUE(m.faces[0].smooth);
        EXPECT_EQ(m.hasUVs(), c.kept) << c.uvCount << " UVs";
        // A dropped UV list leaves the face with none, which validate accepts.
        EXPECT_TRUE(m.validate()) << c.uvCount << " UVs";
    }
    // One face with UVs among several without is enough.
    Mesh m;
    for (int i = 0; i < 3; ++i)
        m.addVertex({float(i), float(i * i), 0});
    m.addFace({0, 1, 2});
    EXPECT_FALSE(m.hasUVs());
    // The second face gets index 1, and its UVs alone make hasUVs true.
    EXPECT_EQ(m.addFace({2, 1, 0}, {{0, 0}, {1, 0}, {1, 1}}), 1u);
    EXPECT_TRUE(m.hasUVs());
}

TEST(Mesh, EdgesInOrderOfFirstAppearance) {
    Mesh quad;
    for (int i = 0; i < 4; ++i)
        quad.addVertex({float(i), 0, 0});
    quad.addFace({0, 1, 2, 3});
    // Each side is stored with the smaller index first, so the closing side 3-0 appears as {0, 3}.
    EXPECT_EQ(quad.edges(), (std::vector<Edge>{{0, 1}, {1, 2}, {2, 3}, {0, 3}}));

    // A repeated consecutive corner contributes no side; the second face repeats edges reversed.
    Mesh m;
    for (int i = 0; i < 5; ++i)
        m.addVertex({float(i), 0, 0});
    // Sides 3-1, 1-1 (skipped), 1-2 and 2-3 give {1,3}, {1,2}, {2,3}. The second face adds only
    // 1-4 and 4-2, since 2-1 is already listed.
    m.addFace({3, 1, 1, 2});
    m.addFace({2, 1, 4});
    EXPECT_EQ(m.edges(), (std::vector<Edge>{{1, 3}, {1, 2}, {2, 3}, {1, 4}, {2, 4}}));

    // A cube has 12 edges, each joining two vertices that differ on one axis.
    const std::vector<Edge> cubeEdges = makeBox(false).edges();
    EXPECT_EQ(cubeEdges.size(), 12u);
    for (const Edge& e : cubeEdges) {
        EXPECT_LT(e.a, e.b);
        const uint32_t differingBits = e.a ^ e.b; // cube edges join vertices differing on one axis
        EXPECT_TRUE(differingBits == 1 || differingBits == 2 || differingBits == 4) << e.a << "-" << e.b;
    }

    EXPECT_TRUE(Mesh().edges().empty());
}

// collectEdges walks per-vertex neighbour lists; a plain search over the sides in face order is
// the definition it must match, order included, whatever the vector held before.
TEST(Mesh, CollectEdgesMatchesFirstAppearanceOrder) {
    // Quadratic reference: walks each face's sides, the closing one included, skips repeated
    // corners and keeps each normalised edge the first time it appears.
    auto reference = [](const Mesh& mesh) {
        std::vector<Edge> out;
        for (const Face& face : mesh.faces)
            for (size_t i = 0; i < face.indices.size(); ++i) {
                const uint32_t p = face.indices[i], q = face.indices[(i + 1) % face.indices.size()];
                if (p != q && std::find(out.begin(), out.end(), Edge::make(p, q)) == out.end())
                    out.push_back(Edge::make(p, q));
            }
        return out;
    };
    Mesh odd; // a repeated corner, a side shared in both directions, a loose and a high vertex
    for (int i = 0; i < 7; ++i)
        odd.addVertex({float(i), float(i * i % 5), 0});
    odd.addFace({0, 1, 1, 2});
    odd.addFace({2, 1, 6});
    odd.addFace({6, 5, 3, 4, 2});
    struct Case {
        const char* what;
        Mesh mesh;
    } cases[] = {
        {"box", makeBox(false)},
        {"sphere (poles with many neighbours)", primitives::makeUVSphere(1.0f, 24, 12)},
        {"odd faces", odd},
        {"no faces", Mesh()},
    };
    std::vector<Edge> edges{{9, 9}}; // stale content must go
    for (const Case& c : cases) {
        // collectEdges fills the caller's vector, so it must discard the {9, 9} left from before
        // and each earlier case's edges.
        c.mesh.collectEdges(edges);
        const std::vector<Edge> expected = reference(c.mesh);
        // An ASSERT here ends the whole test and skips the remaining cases, because the element
        // loop below would otherwise run past the shorter vector.
        ASSERT_EQ(edges.size(), expected.size()) << c.what;
        for (size_t i = 0; i < edges.size(); ++i)
            EXPECT_TRUE(edges[i] == expected[i]) << c.what << " edge " << i << ": (" << edges[i].a << ", " << edges[i].b
                                                 << ") instead of (" << expected[i].a << ", " << expected[i].b << ")";
        EXPECT_EQ(c.mesh.edges(), edges) << c.what;
    }
}

// The hash puts a in the high 32 bits and b in the low ones. Equality compares the fields in
// order, so only make, which sorts the pair, turns {9, 4} into {4, 9}.
TEST(Mesh, EdgeHashPacksBothIndices) {
    EXPECT_EQ(EdgeHash()(Edge{1, 2}), size_t((uint64_t(1) << 32) | 2));
    EXPECT_EQ(Edge::make(9, 4), (Edge{4, 9}));
    EXPECT_NE((Edge{4, 9}), (Edge{9, 4}));
}

TEST(Mesh, BoundsIncludeLooseVerticesAndEmptyIsInverted) {
    // An empty mesh reports min 1e30 and max -1e30, an inverted box whose min exceeds its max on
    // every axis.
    const AABB empty = Mesh().bounds();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(empty.min[i], 1e30f);
        EXPECT_EQ(empty.max[i], -1e30f);
    }
    Mesh m;
    m.addVertex({1, -2, 3});
    m.addVertex({-4, 5, 0.5f});
    m.addVertex({0, 0, 9}); // used by no face
    m.addFace({0, 1, 1});
    // Bounds cover every vertex, including vertex 2, which no face uses, so z reaches 9.
    const AABB box = m.bounds();
    EXPECT_EQ(box.min, glm::vec3(-4, -2, 0.5f));
    EXPECT_EQ(box.max, glm::vec3(1, 5, 9));
}

// [SECTION] Normals

TEST(Mesh, FaceNormalsAndCentres) {
    const Mesh square = polygonMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // The weighted normal is the unit normal scaled by twice the polygon's area: the unit square
    // gives (0, 0, 2).
    EXPECT_EQ(square.faceNormalWeighted(0), glm::vec3(0, 0, 2));
    EXPECT_EQ(square.faceNormal(0), glm::vec3(0, 0, 1));
    EXPECT_EQ(square.faceCenter(0), glm::vec3(0.5f, 0.5f, 0));

    // Clockwise seen from +Y: the front is below.
    const Mesh below = polygonMesh({{0, 0, 0}, {3, 0, 0}, {3, 0, 2}, {0, 0, 2}});
    EXPECT_EQ(below.faceNormal(0), glm::vec3(0, -1, 0));
    // The 3 by 2 rectangle has area 6, so the weighted normal has length 12.
    EXPECT_EQ(below.faceNormalWeighted(0), glm::vec3(0, -12, 0));

    const Mesh line = polygonMesh({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    // Collinear corners give no direction, and the unit normal falls back to (0, 1, 0).
    EXPECT_EQ(line.faceNormal(0), glm::vec3(0, 1, 0));

    // A vertex used twice counts twice in the centre.
    Mesh twice;
    twice.addVertex({0, 0, 0});
    twice.addVertex({3, 0, 0});
    twice.addVertex({0, 3, 0});
    twice.addFace({0, 1, 2, 1});
    // Corners 0, 1, 2, 1 average to ((0+3+0+3)/4, (0+0+3+0)/4) = (1.5, 0.75).
    EXPECT_EQ(twice.faceCenter(0), glm::vec3(1.5f, 0.75f, 0));
}

TEST(Mesh, SmoothVertexNormalsAreAreaWeighted) {
    // Flat faces are left out of smooth normals, so every vertex of the flat box gets the default
    // (0, 1, 0).
    for (const glm::vec3& n : makeBox(false).smoothVertexNormals())
        EXPECT_EQ(n, glm::vec3(0, 1, 0)) << "flat faces give no smooth normal";

    const std::vector<glm::vec3> cube = makeBox(true).smoothVertexNormals();
    ASSERT_EQ(cube.size(), 8u);
    // Each corner of the smooth box joins three equal faces whose normals sum to (±1, ±1, ±1), so
    // the result is that diagonal, normalised.
    for (uint32_t i = 0; i < 8; ++i) {
        const glm::vec3 expected =
            glm::normalize(glm::vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(cube[i][k], expected[k], 1e-6f) << "vertex " << i << " " << str(cube[i]);
    }

    // Two faces meeting at a right angle along x: the floor is 4 times larger than the wall, so the
    // shared vertices lean 4 : 1 towards +Y. Vertex 6 is loose.
    Mesh m;
    m.addVertex({0, 0, 0});
    m.addVertex({1, 0, 0});
    m.addVertex({1, 0, -4});
    m.addVertex({0, 0, -4});
    m.addVertex({1, 1, 0});
    m.addVertex({0, 1, 0});
    m.addVertex({7, 7, 7});
    m.addFace({0, 1, 2, 3}, {}, true); // floor, +Y, area 4
    m.addFace({0, 5, 4, 1}, {}, true); // wall at z = 0, area 1, facing -Z
    const glm::vec3 wall = m.faceNormal(1);
    const std::vector<glm::vec3> n = m.smoothVertexNormals();
    ASSERT_EQ(wall, glm::vec3(0, 0, -1));
    // Weighted normals are twice the area: floor (0, 8, 0) plus wall (0, 0, -2) gives (0, 8, -2),
    // the same direction as (0, 4, -1).
    const glm::vec3 expected = glm::normalize(glm::vec3(0, 4, -1));
    for (uint32_t v : {0u, 1u})
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(n[v][k], expected[k], 1e-6f) << "vertex " << v << " " << str(n[v]);
    // Vertex 2 lies only on the floor and vertex 4 only on the wall, so each takes that face's
    // normal unchanged.
    EXPECT_EQ(n[2], glm::vec3(0, 1, 0));
    EXPECT_EQ(n[4], wall);
    EXPECT_EQ(n[6], glm::vec3(0, 1, 0)) << "a loose vertex gets the default";
}

// [SECTION] Ear clipping

TEST(Mesh, TriangulateFaceOfConvexPolygonsInFixedOrder) {
    const Mesh tri = polygonMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Triangles name corners of the face, not mesh vertices; a triangle comes back as it is.
    EXPECT_EQ(tri.triangulateFace(0), (std::vector<Tri>{{0, 1, 2}}));

    const Mesh quad = polygonMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // The order is fixed: the first ear is corner 0, emitted as (previous, ear, next) = (3, 0, 1),
    // and the last three corners follow in their remaining order.
    EXPECT_EQ(quad.triangulateFace(0), (std::vector<Tri>{{3, 0, 1}, {1, 2, 3}})) << str(quad.triangulateFace(0));

    std::vector<glm::vec3> pentagon;
    for (int i = 0; i < 5; ++i)
        pentagon.push_back({std::cos(i * 1.2566371f), 0.3f, -std::sin(i * 1.2566371f)}); // XZ plane, facing +Y
    const Mesh penta = polygonMesh(pentagon);
    // After corner 0 is clipped, corner 1 is the next ear, between 4 and 2, which leaves 2, 3, 4.
    EXPECT_EQ(penta.triangulateFace(0), (std::vector<Tri>{{4, 0, 1}, {4, 1, 2}, {2, 3, 4}}))
        << str(penta.triangulateFace(0));

    Mesh twoCorners;
    twoCorners.addVertex({0, 0, 0});
    twoCorners.addVertex({1, 0, 0});
    twoCorners.addFace({0, 1});
    // Fewer than three corners yield no triangles.
    EXPECT_TRUE(twoCorners.triangulateFace(0).empty());
}

// Concave outlines in every plane and both windings: n - 2 triangles, each with the polygon's own
// orientation, whose areas add up to the polygon's and whose centres lie inside it (so no triangle
// covers a notch). Convex-only clipping would emit a triangle across the notch of the L.
TEST(Mesh, TriangulateFaceOfConcavePolygonsStaysInside) {
    struct Shape {
        const char* name;
        std::vector<glm::vec2> outline;
    };
    std::vector<glm::vec2> star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners alternating between radius 1 and 0.4 every pi/5 radians, giving five concave
        // notches.
        const float r = i % 2 ? 0.4f : 1.0f, a = float(i) * 0.62831853f;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    const Shape shapes[] = {
        {"L hexagon", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
        {"U octagon", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"star", star},
        {"square with a collinear corner", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}},
    };
    struct Embedding {
        const char* name;
        std::function<glm::vec3(glm::vec2)> place;
        bool reverse;
    };
    // Each embedding lifts the 2D outline into a plane, reversing the corner order where set so
    // both windings are tested; the tilted plane lines up with no axis.
    const Embedding embeddings[] = {
        {"XY", [](glm::vec2 p) { return glm::vec3(p.x, p.y, 0.5f); }, false},
        {"XY reversed", [](glm::vec2 p) { return glm::vec3(p.x, p.y, 0.5f); }, true},
        {"YZ", [](glm::vec2 p) { return glm::vec3(-1.0f, p.x, p.y); }, false},
        {"XZ", [](glm::vec2 p) { return glm::vec3(p.x, 2.0f, p.y); }, false},
        {"XZ reversed", [](glm::vec2 p) { return glm::vec3(p.x, 2.0f, p.y); }, true},
        {"tilted", [](glm::vec2 p) { return glm::vec3(p.x, 0.3f * p.x + 0.2f * p.y, p.y); }, true},
    };
    for (const Shape& shape : shapes) {
        for (const Embedding& e : embeddings) {
            std::vector<glm::vec2> outline = shape.outline;
            if (e.reverse)
                std::reverse(outline.begin(), outline.end());
            std::vector<glm::vec3> corners;
            for (const glm::vec2& p : outline)
                corners.push_back(e.place(p));
            const Mesh m = polygonMesh(corners);
            const std::vector<Tri> tris = m.triangulateFace(0);
            const std::string what = std::string(shape.name) + " in " + e.name + ": " + str(tris);

            // An outline of n corners must give n - 2 triangles, so none is dropped and none is
            // doubled.
            ASSERT_EQ(tris.size(), outline.size() - 2) << what;
            const double polygonArea = polygonArea2D(outline);
            double sum = 0.0;
            for (const Tri& t : tris) {
                // polygonMesh keeps corner order, so triangle corners index the 2D outline
                // directly and every check runs in 2D whatever the embedding.
                const double area = signedArea2D(outline[t[0]], outline[t[1]], outline[t[2]]);
                // Matching the polygon's sign means the triangle keeps its winding; a zero-area
                // triangle over the collinear corners fails this too.
                EXPECT_GT(area * polygonArea, 0.0) << what;
                sum += area;
                const glm::vec2 centre = (outline[t[0]] + outline[t[1]] + outline[t[2]]) / 3.0f;
                // The centroid test catches a triangle laid across a notch, whose centre would
                // fall outside the outline.
                EXPECT_TRUE(insidePolygon2D(centre, outline)) << what;
            }
            // Together with the sign check, an exact area sum rules out both overlaps and gaps.
            EXPECT_NEAR(sum, polygonArea, 1e-5) << what;
        }
    }
}

// No corner of a polygon on one line is convex by more than the tolerance: the fallback fan.
TEST(Mesh, TriangulateFaceOfCollinearPolygonIsAFan) {
    const Mesh line = polygonMesh({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}});
    // With no convex corner the result fans from corner 0: (0, k, k + 1) for k = 1 to n - 2.
    EXPECT_EQ(line.triangulateFace(0), (std::vector<Tri>{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}))
        << str(line.triangulateFace(0));
    const Mesh point = polygonMesh({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    // Four coincident corners give the same fan.
    EXPECT_EQ(point.triangulateFace(0), (std::vector<Tri>{{0, 1, 2}, {0, 2, 3}}));
}

// [SECTION] Triangulation of the whole mesh

namespace {

// Every output triangle must carry the positions of its face's corners in triangulateFace's order.
void expectConsistentTriangulation(const Mesh& m, const TriangleMesh& t, const std::string& what) {
    // Every output vertex carries a position, a normal and a UV, so the three arrays must be the
    // same length.
    ASSERT_EQ(t.positions.size(), t.normals.size()) << what;
    ASSERT_EQ(t.positions.size(), t.uvs.size()) << what;
    size_t at = 0;
    for (uint32_t f = 0; f < m.faces.size(); ++f) {
        // Indices are consumed three at a time in face order, against each face's triangulateFace
        // output.
        for (const Tri& tri : m.triangulateFace(f)) {
            ASSERT_LT(at + 2, t.indices.size()) << what;
            for (int k = 0; k < 3; ++k) {
                const uint32_t out = t.indices[at + k];
                ASSERT_LT(out, t.positions.size()) << what;
                EXPECT_EQ(t.positions[out], m.vertices[m.faces[f].indices[tri[k]]].position) << what << " face " << f;
                // UVs are compared only for faces that have them, and normals only for flat faces,
                // where every corner takes the face normal.
                if (m.faces[f].hasUVs()) {
                    EXPECT_EQ(t.uvs[out], m.faces[f].uvs[tri[k]]) << what << " face " << f;
                }
                if (!m.faces[f].smooth) {
                    EXPECT_EQ(t.normals[out], m.faceNormal(f)) << what << " face " << f;
                }
            }
            at += 3;
        }
    }
    // No indices may be left over once every face is consumed.
    EXPECT_EQ(at, t.indices.size()) << what;
}

} // namespace

TEST(Mesh, TriangulateSharesCornersOnlyWhenVertexNormalAndUvMatch) {
    struct Case {
        const char* what;
        Mesh mesh;
        size_t outputVertices;
    };
    // Identical UVs on every face still leave 24 output vertices, because the flat normals differ
    // at each cube corner.
    Mesh flatUV = makeBox(false);
    for (Face& f : flatUV.faces)
        f.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two coplanar triangles of a square: the shared corners merge, also where one UV is -0.
    Mesh square;
    square.addVertex({0, 0, 0});
    square.addVertex({1, 0, 0});
    square.addVertex({1, 1, 0});
    square.addVertex({0, 1, 0});
    // The -0 at vertex 0 meets a +0 from the other face; the expected count of 4 requires the two
    // to compare equal.
    square.addFace({0, 1, 2}, {{-0.0f, 0}, {1, 0}, {1, 1}});
    square.addFace({0, 2, 3}, {{0, -0.0f}, {1, 1}, {0, 1}});
    // The same square with a UV seam along the diagonal splits the two shared vertices.
    Mesh seam = square;
    // Face 1 now disagrees at vertices 0 and 2, which adds two output vertices: 4 + 2 = 6.
    seam.faces[1].uvs = {{0.5f, 0}, {1, 1.5f}, {0, 1}};

    // A fan of 40 flat faces, each listed twice: the centre vertex carries 40 distinct corners (more
    // than a vertex's short list of corners holds), and every corner is met twice.
    Mesh fan;
    fan.addVertex({0, 1, 0});
    for (int i = 0; i < 40; ++i)
        fan.addVertex({std::sin(float(i) * 0.15707963f), 0, std::cos(float(i) * 0.15707963f)});
    for (int pass = 0; pass < 2; ++pass)
        for (uint32_t i = 0; i < 40; ++i)
            fan.addFace({0, 1 + i, 1 + (i + 1) % 40});
    Mesh smoothFan = fan;
    smoothFan.setSmooth(true);

    // Flat faces get their own corners: 6 × 4 = 24 for the cube and 40 × 3 = 120 for the fan,
    // whose duplicate faces merge fully. Smooth meshes keep one output vertex per mesh vertex, 41
    // and 8.
    const Case cases[] = {
        {"flat cube", makeBox(false), 24},
        {"flat fan", fan, 120},
        {"smooth fan", smoothFan, 41},
        {"smooth cube", makeBox(true), 8},
        {"flat cube with per-face UVs", flatUV, 24},
        {"square with signed zero UVs", square, 4},
        {"square with a UV seam", seam, 6},
    };
    for (const Case& c : cases) {
        const TriangleMesh t = c.mesh.triangulate();
        EXPECT_EQ(t.positions.size(), c.outputVertices) << c.what;
        size_t triangles = 0;
        for (const Face& f : c.mesh.faces)
            triangles += f.indices.size() - 2;
        EXPECT_EQ(t.indices.size(), triangles * 3) << c.what;
        for (const glm::vec3& n : t.normals)
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f) << c.what;
        expectConsistentTriangulation(c.mesh, t, c.what);
    }
}

TEST(Mesh, TriangulateSkipsFacesItCannotDraw) {
    Mesh m;
    for (int i = 0; i < 4; ++i)
        m.addVertex({float(i & 1), float(i >> 1), 0});
    m.addFace({0, 1}, {}, true);    // two corners: nothing to draw
    m.addFace({0, 1, 3});           // the only drawable face
    m.addFace({1, 9, 3}, {}, true); // names a vertex that does not exist: skipped, not a crash
    m.addFace({}, {});
    const TriangleMesh t = m.triangulate();
    // Only face 1 is drawn: 3 output vertices, normal +Z because 0, 1, 3 runs counterclockwise
    // seen from +Z, and UV (0, 0) because the face has none.
    EXPECT_EQ(t.positions.size(), 3u);
    EXPECT_EQ(t.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(t.normals[0], glm::vec3(0, 0, 1));
    EXPECT_EQ(t.uvs[0], glm::vec2(0, 0));

    const TriangleMesh empty = Mesh().triangulate();
    EXPECT_TRUE(empty.positions.empty());
    EXPECT_TRUE(empty.indices.empty());
}

TEST(Mesh, TriangulateOfConcaveFaceUsesItsEars) {
    const Mesh l = polygonMesh({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
    const TriangleMesh t = l.triangulate();
    // The L's six corners share one flat normal and have no UVs, giving 6 output vertices and 4
    // triangles, 12 indices.
    EXPECT_EQ(t.positions.size(), 6u);
    EXPECT_EQ(t.indices.size(), 12u);
    expectConsistentTriangulation(l, t, "L hexagon");
}

// [SECTION] Validation

TEST(Mesh, ValidateReportsTheFirstFault) {
    struct Case {
        const char* what;
        std::function<void(Mesh&)> damage;
        const char* message; // nullptr: valid
    };
    // The first failing face is reported. Within one face the checks run corner count, then UV
    // count, then index range, as the last two cases show.
    const Case cases[] = {
        {"intact", [](Mesh&) {}, nullptr},
        {"no faces, loose vertices", [](Mesh& m) { m.faces.clear(); }, nullptr},
        {"missing vertex", [](Mesh& m) { m.faces[2].indices[1] = 9; }, "face 2 references missing vertex 9"},
        {"index equal to the count", [](Mesh& m) { m.faces[5].indices[3] = 8; }, "face 5 references missing vertex 8"},
        {"two corners", [](Mesh& m) { m.faces[3].indices.resize(2); }, "face 3 has fewer than 3 vertices"},
        {"no corners", [](Mesh& m) { m.faces[1].indices.clear(); }, "face 1 has fewer than 3 vertices"},
        {"short UV list", [](Mesh& m) { m.faces[4].uvs.resize(3); }, "face 4 has mismatched UV count"},
        {"long UV list", [](Mesh& m) { m.faces[0].uvs.resize(5); }, "face 0 has mismatched UV count"},
        {"several faults, first one wins",
         [](Mesh& m) {
             m.faces[0].indices.resize(2);
             m.faces[1].uvs.resize(1);
             m.faces[2].indices[0] = 100;
         },
         "face 0 has fewer than 3 vertices"},
        {"UV fault before index fault in one face",
         [](Mesh& m) {
             m.faces[1].uvs.resize(2);
             m.faces[1].indices[0] = 100;
         },
         "face 1 has mismatched UV count"},
    };
    for (const Case& c : cases) {
        // Every face gets four UVs first, so the UV-count cases have a correct list to break.
        Mesh m = makeBox(false);
        for (Face& f : m.faces)
            f.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        c.damage(m);
        // The error starts as "untouched" to show that validate writes it only on failure.
        std::string error = "untouched";
        EXPECT_EQ(m.validate(&error), c.message == nullptr) << c.what;
        EXPECT_EQ(error, c.message ? c.message : "untouched") << c.what;
        // Without a pointer the verdict is the same.
        EXPECT_EQ(m.validate(), c.message == nullptr) << c.what << " (without a message)";
    }
}
