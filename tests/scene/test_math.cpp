/*
 * Checks the rotation and transform math against GLM's own axis rotations, then matrix
 * decomposition, ray–triangle hits and 2D point–segment distance. One table of Euler cases drives
 * the first three tests and includes pole angles, near-pole angles and half turns. Rotations are
 * compared by the absolute quaternion dot product, so a sign flip alone never fails a check.
 * Separate tests then pin the sign, the zero cleanup and the mirror placement that the code is
 * expected to produce.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "scene/math.h"
#include "support/vec_text.h"

using namespace orva;

namespace {

using orva::test::expectNear;
using orva::test::str;

// The same rotation whatever the sign: q and -q are one rotation.
void expectSameRotation(const glm::quat& a, const glm::quat& b, const std::string& what) {
    // For unit quaternions |dot| is 1 only when both give one rotation; a and -a give dot -1, so
    // the absolute value is 1 and the check passes.
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f) << what;
}

// Rz * Ry * Rx built from GLM's axis rotations: an independent statement of the XYZ order.
glm::quat referenceQuat(const glm::vec3& degrees) {
    const glm::quat qx = glm::angleAxis(glm::radians(degrees.x), glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(glm::radians(degrees.y), glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(glm::radians(degrees.z), glm::vec3(0, 0, 1));
    // GLM quaternion products apply the right factor first, so x turns first, then y, then z.
    return qz * qy * qx;
}

// Includes the poles y = ±90, 89.5 just off a pole, half turns of ±180, the near-wrap 179/-179,
// and a tiny 0.001 angle.
const glm::vec3 kEulerCases[] = {
    {0, 0, 0},    {10, 20, 30}, {-45, 60, 170}, {179, -89, -179}, {90, 0, 0},     {0, 90, 0},
    {0, -90, 45}, {0, 0, 180},  {180, 0, 0},    {-120, 35, 95},   {30, 89.5f, 0}, {0.001f, 0, 0},
};

} // namespace

TEST(Math, EulerToQuaternionMatchesAxisRotationsInXyzOrder) {
    for (const glm::vec3& e : kEulerCases) {
        const glm::quat q = eulerXYZDegreesToQuat(e);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f) << str(e);
        expectSameRotation(q, referenceQuat(e), "euler " + str(e));
        // The largest component is the positive one, which fixes the sign that exports write. Where
        // two components tie in magnitude (gimbal cases) either may be the chosen one.
        const float comps[4] = {q.w, q.x, q.y, q.z};
        // Largest magnitude over all four components, so the next loop can require that a positive
        // component reaches it.
        float largest = 0.0f;
        for (float c : comps)
            largest = std::max(largest, std::fabs(c));
        bool positiveLargest = false;
        for (float c : comps)
            positiveLargest = positiveLargest || (c > 0.0f && c >= largest - 1e-6f);
        EXPECT_TRUE(positiveLargest) << "euler " << str(e) << " quat w " << q.w << " x " << q.x << " y " << q.y << " z "
                                     << q.z;
    }
}

TEST(Math, MatrixRotationMatchesAxisRotationsInXyzOrder) {
    for (const glm::vec3& e : kEulerCases) {
        Transform t;
        t.rotationEulerDeg = e;
        // glm::rotate multiplies on the right, so this builds Rz * Ry * Rx starting from the
        // identity, the matrix form of referenceQuat.
        const glm::mat4 expected = glm::rotate(glm::mat4(1.0f), glm::radians(e.z), glm::vec3(0, 0, 1)) *
                                   glm::rotate(glm::mat4(1.0f), glm::radians(e.y), glm::vec3(0, 1, 0)) *
                                   glm::rotate(glm::mat4(1.0f), glm::radians(e.x), glm::vec3(1, 0, 0));
        const glm::mat4 m = t.matrix();
        // glm::mat4 is column-major: m[c][r] is column c, row r.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(m[c][r], expected[c][r], 1e-5f) << "euler " << str(e) << " column " << c << " row " << r;
    }
}

// Away from y = +-90 the angles come back themselves; at the poles only the rotation is kept.
TEST(Math, EulerRoundTripsThroughQuaternion) {
    for (const glm::vec3& e : kEulerCases) {
        const glm::quat q = eulerXYZDegreesToQuat(e);
        const glm::vec3 back = quatToEulerXYZDegrees(q);
        // The rotation is compared rather than the angles, because at a pole many angle triples
        // give one rotation.
        expectSameRotation(eulerXYZDegreesToQuat(back), q, "euler " + str(e) + " back " + str(back));
        // Pole cases and any ±180 angle are skipped, because 180 and -180 are one angle and either
        // may come back; {179, -89, -179} and {30, 89.5, 0} fail the y test and are skipped.
        if (std::fabs(e.y) < 89.0f && std::fabs(e.x) < 180.0f && std::fabs(e.z) < 180.0f)
            expectNear(back, e, 2e-3f, "round trip");
        // For every case the recovered y stays within [-90, 90].
        EXPECT_GE(back.y, -90.0f);
        EXPECT_LE(back.y, 90.0f);
    }
    Transform t;
    // setRotation stores Euler angles taken from the quaternion; rotation() rebuilds a quaternion
    // from them.
    t.setRotation(eulerXYZDegreesToQuat({10, 20, 30}));
    expectNear(t.rotationEulerDeg, {10, 20, 30}, 1e-3f, "setRotation");
    expectSameRotation(t.rotation(), referenceQuat({10, 20, 30}), "rotation()");
}

TEST(Math, QuaternionSignConventionAndDegenerateInput) {
    const glm::quat identity = eulerXYZDegreesToQuat({0, 0, 0});
    // Exact comparisons: the identity must give exact zeros and exactly 1, not values that are
    // merely close.
    EXPECT_EQ(identity.x, 0.0f);
    EXPECT_EQ(identity.y, 0.0f);
    EXPECT_EQ(identity.z, 0.0f);
    EXPECT_EQ(identity.w, 1.0f);

    // Half a turn about z: z is chosen and positive, never -1.
    const glm::quat half = eulerXYZDegreesToQuat({0, 0, 180});
    // A half turn about z has w = cos 90° = 0 and |z| = sin 90° = 1; the sign convention picks +1.
    EXPECT_NEAR(half.z, 1.0f, 1e-6f);
    EXPECT_NEAR(half.w, 0.0f, 1e-6f);

    // A zero quaternion carries no rotation and must give exactly zero angles, with a tolerance of
    // 0.
    expectNear(quatToEulerXYZDegrees(glm::quat(0, 0, 0, 0)), {0, 0, 0}, 0.0f, "zero quaternion");
    const glm::quat q = eulerXYZDegreesToQuat({10, 20, 30});
    // Multiplying every component by 3 triples the length but keeps the rotation, so the angles
    // must not change.
    const glm::quat scaled(q.w * 3.0f, q.x * 3.0f, q.y * 3.0f, q.z * 3.0f);
    expectNear(quatToEulerXYZDegrees(scaled), quatToEulerXYZDegrees(q), 1e-4f, "non-unit quaternion");
}

TEST(Math, FromMatrixRecoversTransforms) {
    // Fields in order: position, Euler degrees, scale. The last two cases mirror on x, which
    // fromMatrix can return unchanged.
    const Transform cases[] = {
        {{1, 2, 3}, {10, 20, 30}, {2, 2, 2}},
        {{-4, 0.5f, 7}, {-60, 45, 120}, {0.5f, 3, 1.25f}},
        {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}},
        {{0, 1, 0}, {15, -30, 45}, {-2, 0.5f, 1}},
    };
    for (const Transform& in : cases) {
        Transform out;
        out.fromMatrix(in.matrix());
        expectNear(out.position, in.position, 1e-5f, "position of " + str(in.rotationEulerDeg));
        expectNear(out.rotationEulerDeg, in.rotationEulerDeg, 2e-3f, "rotation of " + str(in.rotationEulerDeg));
        expectNear(out.scale, in.scale, 1e-5f, "scale of " + str(in.rotationEulerDeg));
    }
}

// Any mirror ends up on x; the rest becomes a rotation, and the matrix is reproduced.
TEST(Math, FromMatrixPutsMirrorsOnX) {
    struct Case {
        glm::vec3 scale;
        glm::vec3 expectedScale;
        glm::vec3 expectedRotation;
    };
    // A y mirror becomes an x mirror plus a z half turn: Rz(180) = diag(-1, -1, 1), and that times
    // diag(-1, 1, 1) gives diag(1, -1, 1).
    const Case cases[] = {
        {{-1, 1, 1}, {-1, 1, 1}, {0, 0, 0}},
        {{1, -1, 1}, {-1, 1, 1}, {0, 0, -180}},
        {{-2, 3, 4}, {-2, 3, 4}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const glm::mat4 m = glm::scale(glm::mat4(1.0f), c.scale);
        Transform t;
        t.fromMatrix(m);
        expectNear(t.scale, c.expectedScale, 1e-6f, "scale of " + str(c.scale));
        expectNear(t.rotationEulerDeg, c.expectedRotation, 1e-4f, "rotation of " + str(c.scale));
    }
    // Mirrors in y or z with a rotation still rebuild the same matrix.
    for (const glm::vec3 scale : {glm::vec3(1, -1, 1), glm::vec3(1, 1, -1), glm::vec3(-1, -1, -1)}) {
        Transform in;
        in.rotationEulerDeg = {20, -35, 50};
        const glm::mat4 m = in.matrix() * glm::scale(glm::mat4(1.0f), scale);
        Transform out;
        out.fromMatrix(m);
        EXPECT_LT(out.scale.x, 0.0f) << str(scale);
        // The rebuilt matrix is compared instead of the fields, because a mirror and a rotation
        // can be traded between them.
        const glm::mat4 rebuilt = out.matrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(rebuilt[c][r], m[c][r], 1e-5f) << "mirror " << str(scale);
    }
}

// A collapsed axis has no direction to read: (0, 1, 0) stands in, so a pure y rotation survives.
TEST(Math, FromMatrixWithZeroColumn) {
    Transform in;
    in.rotationEulerDeg = {0, 30, 0};
    // A zero y scale turns column 1 of the matrix into all zeros.
    in.scale = {2, 0, 3};
    Transform out;
    out.fromMatrix(in.matrix());
    // Exactly zero: a collapsed axis must not come back as a tiny scale.
    EXPECT_EQ(out.scale.y, 0.0f);
    expectNear(out.scale, {2, 0, 3}, 1e-6f, "scale");
    expectNear(out.rotationEulerDeg, {0, 30, 0}, 1e-3f, "rotation");
}

TEST(Math, FromMatrixOfIdentityIsExact) {
    // Non-default starting values show that fromMatrix overwrites every field.
    Transform t;
    t.position = {5, 5, 5};
    t.rotationEulerDeg = {1, 2, 3};
    t.scale = {4, 4, 4};
    t.fromMatrix(glm::mat4(1.0f));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.position[i], 0.0f) << i;
        EXPECT_EQ(t.rotationEulerDeg[i], 0.0f) << i;
        // -0 compares equal to 0, so only signbit can catch a negative zero.
        EXPECT_FALSE(std::signbit(t.rotationEulerDeg[i])) << "rotation axis " << i << " is -0";
        EXPECT_EQ(t.scale[i], 1.0f) << i;
    }
    // Tiny noise is cleaned up too: near-unit scales become 1, near-zero angles +0.
    glm::mat4 noisy(1.0f);
    // Off from 1 by 5e-7; the result is expected to snap to exactly 1.
    noisy[0][0] = 1.0f + 5e-7f;
    noisy[0][1] = -1e-9f; // a z rotation of about -6e-8 degrees
    t.fromMatrix(noisy);
    EXPECT_EQ(t.scale.x, 1.0f);
    EXPECT_FALSE(std::signbit(t.rotationEulerDeg.z));
    EXPECT_EQ(t.rotationEulerDeg.z, 0.0f);
}

TEST(Math, RayTriangleIntersection) {
    // Counter-clockwise seen from +Z.
    const glm::vec3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case {
        const char* what;
        Ray ray;
        float t;
    };
    // t is the ray parameter and -1 means a miss. A hit behind the origin still reports its
    // negative t (-2). With direction z = -4 from z = 1, the plane is reached at t = 0.25.
    const Case cases[] = {
        {"front, inside", {{0.25f, 0.25f, 1}, {0, 0, -1}}, 1.0f},
        {"from behind (no culling)", {{0.25f, 0.25f, -1}, {0, 0, 1}}, 1.0f},
        {"through corner a", {{0, 0, 1}, {0, 0, -1}}, 1.0f},
        {"through corner b", {{1, 0, 1}, {0, 0, -1}}, 1.0f},
        {"on edge u + v = 1", {{0.5f, 0.5f, 1}, {0, 0, -1}}, 1.0f},
        {"on edge v = 0", {{0.5f, 0, 1}, {0, 0, -1}}, 1.0f},
        {"triangle behind origin", {{0.25f, 0.25f, -2}, {0, 0, -1}}, -2.0f},
        {"non-unit direction", {{0.25f, 0.25f, 1}, {0, 0, -4}}, 0.25f},
        {"outside beyond hypotenuse", {{0.6f, 0.6f, 1}, {0, 0, -1}}, -1.0f},
        {"outside u < 0", {{-0.1f, 0.5f, 1}, {0, 0, -1}}, -1.0f},
        {"parallel to the plane", {{0.25f, 0.25f, 1}, {1, 0, 0}}, -1.0f},
        {"parallel, in the plane", {{-1, 0.25f, 0}, {1, 0, 0}}, -1.0f},
        {"zero direction", {{0.25f, 0.25f, 1}, {0, 0, 0}}, -1.0f},
    };
    for (const Case& tc : cases)
        EXPECT_NEAR(intersectRayTriangle(tc.ray, a, b, c), tc.t, 1e-6f) << tc.what;
}

TEST(Math, DistanceToSegment2D) {
    struct Case {
        glm::vec2 p, a, b;
        float distance2, t;
    };
    // The distance returned is squared; t is the clamped position along a→b. For (3, 1) the
    // nearest point is b = (1, 0), so the offset is (2, 1), the result is 5 and t is 1.
    const Case cases[] = {
        {{3, 4}, {0, 0}, {0, 0}, 25.0f, 0.0f},   // degenerate segment: squared, not 5
        {{3, 1}, {0, 0}, {1, 0}, 5.0f, 1.0f},    // beyond b
        {{-2, 0}, {0, 0}, {1, 0}, 4.0f, 0.0f},   // before a
        {{0.5f, 2}, {0, 0}, {1, 0}, 4.0f, 0.5f}, // beside the middle
        {{1, 1}, {0, 0}, {2, 2}, 0.0f, 0.5f},    // on the segment
    };
    for (const Case& c : cases) {
        // Starting t at -7 proves every case writes t, the degenerate segment included.
        float t = -7.0f;
        EXPECT_FLOAT_EQ(distanceToSegment2D(c.p, c.a, c.b, &t), c.distance2) << c.p.x << ", " << c.p.y;
        EXPECT_FLOAT_EQ(t, c.t) << c.p.x << ", " << c.p.y;
        // The t pointer is optional; leaving it out must not change the distance.
        EXPECT_FLOAT_EQ(distanceToSegment2D(c.p, c.a, c.b), c.distance2) << "without t";
    }
}
