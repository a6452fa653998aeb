#include "document/snapping.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "scene/orbit_camera.h"
#include "scene/primitives.h"
#include "scene/scene.h"

namespace orva {
namespace {

const glm::vec2 kSize(800.0f, 600.0f);

// A camera 10 m from the origin turned by yaw and pitch (degrees).
PickView viewFrom(float yawDeg, float pitchDeg, bool ortho) {
    OrbitCamera cam;
    cam.distance = 10.0f;
    cam.setView(yawDeg, pitchDeg);
    cam.orthographic = ortho;
    PickView v;
    v.view = cam.view();
    v.proj = cam.projection(kSize.x / kSize.y);
    v.size = kSize;
    return v;
}

// Eye at (0, 0, 10) looking down -z: x grows to the right on screen, y upwards.
PickView frontView(bool ortho = false) { return viewFrom(0.0f, 0.0f, ortho); }

glm::vec2 screenOf(const PickView& view, const glm::vec3& p) {
    glm::vec2 s(-1.0f);
    EXPECT_TRUE(view.project(p, s)) << "fixture point does not project";
    return s;
}

std::string str(const std::vector<glm::vec3>& points) {
    std::ostringstream s;
    for (const glm::vec3& p : points)
        s << "(" << p.x << ", " << p.y << ", " << p.z << ") ";
    return s.str();
}

bool contains(const std::vector<glm::vec3>& points, const glm::vec3& p) {
    return std::any_of(points.begin(), points.end(), [&](const glm::vec3& q) { return glm::length(q - p) < 1e-5f; });
}

// A unit square facing +z at the origin plus a triangle fan corner (a pentagon's worth of edges would
// add nothing): vertices 0-3 the square's corners, 4 the apex of a triangle on its right side.
// The triangle shares the edge 1-2 with the square, so that edge must give one midpoint, not two.
std::shared_ptr<Mesh> squareAndTriangle() {
    auto m = std::make_shared<Mesh>();
    m->addVertex({0, 0, 0});
    m->addVertex({1, 0, 0});
    m->addVertex({1, 1, 0});
    m->addVertex({0, 1, 0});
    m->addVertex({2, 0.5f, 0});
    m->addFace({0, 1, 2, 3});
    m->addFace({1, 4, 2});
    return m;
}

SceneObject* addMesh(Scene& scene, std::shared_ptr<Mesh> mesh, const glm::vec3& position) {
    SceneObject* object = scene.createObject(ObjectType::Mesh, "Mesh");
    object->mesh = std::move(mesh);
    object->transform.position = position;
    return object;
}

TEST(Snapping, GathersEachKindOfTargetInWorldSpace) {
    Scene scene;
    addMesh(scene, squareAndTriangle(), {10, 0, 0}); // moved, so local positions would be wrong
    const glm::vec3 o(10, 0, 0);
    struct Case {
        SnapTarget target;
        size_t count;
        std::vector<glm::vec3> expected; // a few of the points, world space
    };
    const Case cases[] = {
        {SnapTarget::Vertex, 5, {o + glm::vec3(0, 0, 0), o + glm::vec3(2, 0.5f, 0)}},
        // 4 sides of the square and 2 more of the triangle: the shared side only once.
        {SnapTarget::EdgeMidpoint, 6, {o + glm::vec3(1, 0.5f, 0), o + glm::vec3(0.5f, 0, 0), o + glm::vec3(1.5f, 0.75f, 0)}},
        {SnapTarget::FaceCentre, 2, {o + glm::vec3(0.5f, 0.5f, 0), o + glm::vec3(4.0f / 3.0f, 0.5f, 0)}},
        {SnapTarget::Grid, 0, {}},
        {SnapTarget(7), 0, {}}, // a stored value outside the list behaves as Grid
    };
    std::vector<glm::vec3> points{glm::vec3(99)}; // cleared first
    for (const Case& c : cases) {
        gatherSnapPoints(scene, c.target, {}, &points);
        EXPECT_EQ(points.size(), c.count) << snapTargetLabel(c.target) << ": " << str(points);
        for (const glm::vec3& p : c.expected)
            EXPECT_TRUE(contains(points, p)) << snapTargetLabel(c.target) << " lacks (" << p.x << ", " << p.y
                                             << ", " << p.z << "): " << str(points);
    }
}

// What a drag moves never attracts it: the moved object and its children, hidden objects, and in
// Edit Mode every edge and face that touches a moving vertex (their midpoints and centres move too).
TEST(Snapping, LeavesOutWhatMovesAndWhatIsHidden) {
    Scene scene;
    SceneObject* moved = addMesh(scene, squareAndTriangle(), {0, 0, 0});
    SceneObject* child = addMesh(scene, squareAndTriangle(), {0, 5, 0});
    ASSERT_TRUE(scene.setParent(child->id, moved->id, false));
    SceneObject* hidden = addMesh(scene, squareAndTriangle(), {0, -5, 0});
    hidden->visible = false;
    SceneObject* other = addMesh(scene, squareAndTriangle(), {5, 0, 0});

    std::vector<glm::vec3> points;
    SnapExclusion objects;
    objects.objects = {moved->id};
    gatherSnapPoints(scene, SnapTarget::Vertex, objects, &points);
    EXPECT_EQ(points.size(), 5u) << "only the other object's vertices: " << str(points);
    EXPECT_TRUE(contains(points, glm::vec3(5, 0, 0)));

    // Edit Mode on `other` with vertex 1 moving: the rest of `other` and the whole of `moved` and its
    // child stay targets.
    const std::vector<uint8_t> moving{0, 1, 0}; // shorter than the vertex count: the rest are still
    SnapExclusion edit;
    edit.editObject = other->id;
    edit.movingVertices = &moving;
    struct Case {
        SnapTarget target;
        size_t ofOther; // targets left on `other`
        glm::vec3 gone; // one that must not be offered (world space)
    };
    const Case cases[] = {
        {SnapTarget::Vertex, 4, glm::vec3(6, 0, 0)},
        // Sides 0-1, 1-2 and 1-4 touch vertex 1; 2-3, 3-0 and 4-2 remain.
        {SnapTarget::EdgeMidpoint, 3, glm::vec3(5.5f, 0, 0)},
        {SnapTarget::FaceCentre, 0, glm::vec3(5.5f, 0.5f, 0)},
    };
    for (const Case& c : cases) {
        gatherSnapPoints(scene, c.target, edit, &points);
        std::vector<glm::vec3> all;
        gatherSnapPoints(scene, c.target, {}, &all);
        const size_t perMesh = all.size() / 3; // three visible copies of the same mesh
        EXPECT_EQ(points.size(), 2 * perMesh + c.ofOther) << snapTargetLabel(c.target) << ": " << str(points);
        EXPECT_FALSE(contains(points, c.gone)) << snapTargetLabel(c.target);
    }
}

TEST(Snapping, NearestPointOnScreenWithinTheRadius) {
    const PickView view = frontView();
    // Two points along one line of sight (the nearer wins the tie), one off to the side, and one
    // behind the eye that would otherwise project (mirrored) near the mouse.
    const std::vector<glm::vec3> points{
        {0, 0, -2}, // 0: far
        {1, 0, 0},  // 1: to the right
        {0, 0, 2},  // 2: near, same screen point as 0
        {0, 0, 20}, // 3: behind the eye
    };
    const glm::vec2 centre = screenOf(view, {0, 0, 0});
    const glm::vec2 right = screenOf(view, {1, 0, 0});
    struct Case {
        const char* why;
        glm::vec2 mouse;
        float radius;
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        {"on the centre: the nearer of two equal screen points", centre, 16.0f, 2u},
        {"a few points off the right point", right + glm::vec2(3, -4), 16.0f, 1u},
        {"exactly at the radius still counts", right + glm::vec2(16, 0), 16.0f, 1u},
        {"just beyond the radius", right + glm::vec2(16.5f, 0), 16.0f, std::nullopt},
        {"a zero radius finds nothing", right, 0.0f, std::nullopt},
        {"a mouse that is not a number finds nothing", glm::vec2(NAN, 0), 16.0f, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearestSnapPoint(points, view, c.mouse, c.radius), c.expected) << c.why;
    EXPECT_EQ(nearestSnapPoint({}, view, centre, 16.0f), std::nullopt) << "no points";
    EXPECT_EQ(nearestSnapPoint({{0, 0, 20}}, view, centre, 1e6f), std::nullopt) << "behind the eye never counts";

    // Orthographic: depth does not shrink anything, the tie still goes to the nearer point. (The
    // orthographic view draws what lies behind its nominal eye, so point 3 is left out here.)
    const std::vector<glm::vec3> inFront(points.begin(), points.begin() + 3);
    EXPECT_EQ(nearestSnapPoint(inFront, frontView(true), centre, 16.0f), std::optional<uint32_t>(2u));
}

// A 2 m cube at the origin seen from the front-right and above (yaw 30, pitch 25): the faces +x, +y
// and +z turn to the camera, corner (1, 1, 1) is nearest, and corner (-1, -1, -1) projects inside
// the cube's outline. The outline (silhouette) runs through the six other corners, along edges such
// as (1, 1, -1)-(1, -1, -1) between a face turned to the camera and one turned away: rays to those
// graze the cube, which is where a visibility test with no tolerance goes wrong.
PickView obliqueView(bool ortho) { return viewFrom(30.0f, 25.0f, ortho); }

TEST(Snapping, TargetsHiddenBehindASurfaceAreNotOffered) {
    Scene scene;
    addMesh(scene, std::make_shared<Mesh>(primitives::makeCube(2.0f)), {0, 0, 0});
    TriangleBvh occluders;
    gatherSnapOccluders(scene, {}, &occluders);
    ASSERT_EQ(occluders.triangleCount(), 12u);

    OrbitCamera cam;
    cam.setView(30.0f, 25.0f);
    const glm::vec3 toEye = -cam.forward();
    struct Case {
        const char* why;
        std::vector<glm::vec3> points;
        glm::vec3 mouseOn; // the mouse is on this point's screen position
        float radius;
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        {"the corner turned to the camera", {{1, 1, 1}}, {1, 1, 1}, 16.0f, 0u},
        {"the far corner, behind the cube", {{-1, -1, -1}}, {-1, -1, -1}, 16.0f, std::nullopt},
        {"a corner on the outline", {{1, -1, -1}}, {1, -1, -1}, 16.0f, 0u},
        {"the midpoint of an outline edge", {{1, 0, -1}}, {1, 0, -1}, 16.0f, 0u},
        {"the centre of a face turned to the camera", {{0, 1, 0}}, {0, 1, 0}, 16.0f, 0u},
        {"the centre of a face turned away", {{0, 0, -1}}, {0, 0, -1}, 16.0f, std::nullopt},
        {"a point inside the cube", {{0, 0, 0}}, {0, 0, 0}, 16.0f, std::nullopt},
        {"a point in front of the cube", {3.0f * toEye}, {0, 0, 0}, 16.0f, 0u},
        {"the same screen point behind the cube", {-3.0f * toEye}, {0, 0, 0}, 16.0f, std::nullopt},
        {"a hidden point under the mouse loses to a visible one farther off",
         {-3.0f * toEye, {1, 1, 1}},
         {0, 0, 0},
         400.0f,
         1u},
    };
    for (const bool ortho : {false, true}) {
        const PickView view = obliqueView(ortho);
        for (const Case& c : cases) {
            const glm::vec2 mouse = screenOf(view, c.mouseOn);
            EXPECT_EQ(nearestSnapPoint(c.points, view, mouse, c.radius, &occluders), c.expected)
                << c.why << (ortho ? " (orthographic)" : " (perspective)");
            // Without surfaces every point counts: the hidden ones are really there to be found.
            EXPECT_TRUE(nearestSnapPoint(c.points, view, mouse, c.radius).has_value()) << c.why;
        }
    }
}

// Only what stays still hides targets: a moved object, a hidden one, and in Edit Mode the faces that
// touch a moving vertex let the point inside the cube through.
TEST(Snapping, OnlyStillVisibleSurfacesHideTargets) {
    Scene scene;
    SceneObject* cube = addMesh(scene, std::make_shared<Mesh>(primitives::makeCube(2.0f)), {0, 0, 0});
    const PickView view = obliqueView(false);
    const std::vector<glm::vec3> inside{{0, 0, 0}};
    const glm::vec2 mouse = screenOf(view, {0, 0, 0});

    // The near corner moving takes the three faces turned to the camera with it.
    std::vector<uint8_t> nearCornerMoves(cube->mesh->vertices.size(), 0);
    for (size_t i = 0; i < nearCornerMoves.size(); ++i)
        nearCornerMoves[i] = cube->mesh->vertices[i].position == glm::vec3(1, 1, 1) ? 1 : 0;
    // The far corner moving leaves the near faces in place.
    std::vector<uint8_t> farCornerMoves(cube->mesh->vertices.size(), 0);
    for (size_t i = 0; i < farCornerMoves.size(); ++i)
        farCornerMoves[i] = cube->mesh->vertices[i].position == glm::vec3(-1, -1, -1) ? 1 : 0;

    struct Case {
        const char* why;
        SnapExclusion exclude;
        bool cubeVisible;
        size_t triangles;
        bool found;
    };
    SnapExclusion moved;
    moved.objects = {cube->id};
    SnapExclusion nearEdit;
    nearEdit.editObject = cube->id;
    nearEdit.movingVertices = &nearCornerMoves;
    SnapExclusion farEdit = nearEdit;
    farEdit.movingVertices = &farCornerMoves;
    const Case cases[] = {
        {"still and visible", {}, true, 12, false},
        {"the cube is the moved object", moved, true, 0, true},
        {"the cube is hidden", {}, false, 0, true},
        {"Edit Mode, the near corner moves", nearEdit, true, 6, true},
        {"Edit Mode, the far corner moves", farEdit, true, 6, false},
    };
    for (const Case& c : cases) {
        cube->visible = c.cubeVisible;
        TriangleBvh occluders;
        gatherSnapOccluders(scene, c.exclude, &occluders);
        EXPECT_EQ(occluders.triangleCount(), c.triangles) << c.why;
        EXPECT_EQ(nearestSnapPoint(inside, view, mouse, 16.0f, &occluders).has_value(), c.found) << c.why;
    }
}

} // namespace
} // namespace orva
