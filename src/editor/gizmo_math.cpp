// Gizmo geometry without a window: handle kinds, projection, the screen layout of the handles,
// picking and the drags they start.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Handles and snapping
// [SECTION] Projection
// [SECTION] Layout
// [SECTION] Picking
// [SECTION] Drags

#include "editor/gizmo_math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace orva {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265358979f;
// The lowest scale factor a drag may produce, whether snapped or not.
constexpr float kMinScaleFactor = 0.001f;

// Fade ranges: below the first value a handle is invisible, above the second fully drawn. Axes use the
// sine of their angle to the line of sight, planes and rings the cosine of their normal's angle to it.
constexpr float kAxisFadeMin = 0.1f, kAxisFadeMax = 0.25f;
constexpr float kPlaneFadeMin = 0.1f, kPlaneFadeMax = 0.25f;
constexpr float kRingFadeMin = 0.05f, kRingFadeMax = 0.15f;
// How far, as a dot product with the eye direction, a ring segment may point away from the viewer
// and still count as front.
constexpr float kRingBackTolerance = 0.1f;

bool isFinite(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool isFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool isFinite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r]))
                return false;
    return true;
}

// A linear ramp clamped to [0, 1]. For example, an axis whose sine is 0.175 gets (0.175 - 0.1) /
// 0.15 = 0.5.
float fade(float x, float lo, float hi) { return std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f); }

// A step of 0 (what gizmoSnapStep returns with snapping off), a negative step or a non-finite step
// means no snapping.
bool snapping(float step) { return std::isfinite(step) && step > 0.0f; }

// Rounds to the nearest multiple of the step. For example, 0.37 with step 0.25 gives round(1.48) *
// 0.25 = 0.25.
float snapValue(float value, float step) { return snapping(step) ? std::round(value / step) * step : value; }

// A scale factor snapped to 1 + k * step and kept positive: a zero factor would make the matrix
// singular and the object unrecoverable by further scaling.
float snapFactor(float factor, float step) {
    // A non-finite factor becomes 1, so the matrix is left as it started.
    if (!std::isfinite(factor))
        return 1.0f;
    if (!snapping(step))
        return std::max(factor, kMinScaleFactor);
    // The factor's distance from 1 is snapped. For example, step 0.25 and factor 0.1 give 1 +
    // round(-3.6) * 0.25 = 0, which is below the minimum.
    factor = 1.0f + snapValue(factor - 1.0f, step);
    if (factor < kMinScaleFactor) {
        // Such a factor becomes the smallest positive snapped one. With step 0.25, k = floor(0.999
        // / 0.25) = 3, so the factor is 1 - 0.75 = 0.25.
        const float k = std::floor((1.0f - kMinScaleFactor) / step);
        factor = std::max(1.0f - k * step, kMinScaleFactor);
    }
    return factor;
}

// Angle wrapped into [-pi, pi].
float wrapAngle(float a) { return a - 2.0f * kPi * std::round(a / (2.0f * kPi)); }

std::array<glm::vec3, 3> worldAxes() { return {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)}; }

// Local axes are the matrix's normalised columns. World axes are used instead when any column is
// near zero or not finite, or when the three columns are nearly coplanar (triple product below
// 1e-3), since plane normals and ring bases need three independent axes.
std::array<glm::vec3, 3> frameAxes(const glm::mat4& m, bool local) {
    if (!local)
        return worldAxes();
    std::array<glm::vec3, 3> axes;
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 v(m[i]);
        const float len = glm::length(v);
        if (!(len > 1e-8f) || !std::isfinite(len))
            return worldAxes();
        axes[i] = v / len;
    }
    if (std::abs(glm::dot(glm::cross(axes[0], axes[1]), axes[2])) < 1e-3f)
        return worldAxes();
    return axes;
}

// Parameter s of the point origin + s * axis closest to the ray's line; false when they are parallel
// or the closest point lies behind the ray's start.
bool closestOnAxis(const Ray& ray, const glm::vec3& origin, const glm::vec3& axis, float* s) {
    // These are the closest points of two lines with unit directions: s along the axis and t along
    // the ray. den = 1 - b² is the squared sine of the angle between them, so near-parallel lines
    // are rejected. A negative t would put the grabbed point behind the camera.
    const glm::vec3 w0 = origin - ray.origin;
    const float b = glm::dot(axis, ray.direction);
    const float den = 1.0f - b * b;
    if (den < 1e-6f)
        return false;
    const float d = glm::dot(axis, w0), e = glm::dot(ray.direction, w0);
    const float t = (e - b * d) / den;
    if (t < 0.0f)
        return false;
    *s = (b * e - d) / den;
    return std::isfinite(*s);
}

bool intersectPlane(const Ray& ray, const glm::vec3& point, const glm::vec3& normal, glm::vec3* hit) {
    const float den = glm::dot(normal, ray.direction);
    if (std::abs(den) < 1e-6f)
        return false;
    // The hit's distance along the ray. `!(t >= 0)` rejects NaN as well as hits behind the ray's
    // start.
    const float t = glm::dot(normal, point - ray.origin) / den;
    if (!(t >= 0.0f) || !std::isfinite(t))
        return false;
    *hit = ray.origin + t * ray.direction;
    return true;
}

float segmentDistance(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
    // The square root is taken, so the result of distanceToSegment2D is treated as a squared
    // distance.
    return std::sqrt(distanceToSegment2D(p, a, b));
}

// Distance from p to a convex quad's outline, and whether p is inside (either winding).
float quadDistance(const glm::vec2& p, const std::array<glm::vec2, 4>& q, bool* inside) {
    float d = 1e30f;
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = q[i], b = q[(i + 1) % 4];
        d = std::min(d, segmentDistance(p, a, b));
        const glm::vec2 e = b - a, r = p - a;
        const float cross = e.x * r.y - e.y * r.x;
        // Both counts take zero, so a point lying on an edge counts for either side. Inside means
        // all four edges agree, whichever way the quad is wound.
        positive += cross >= 0.0f;
        negative += cross <= 0.0f;
    }
    *inside = positive == 4 || negative == 4;
    return d;
}

// Unit vectors u, v spanning the plane of ring `k`, u taken from the next axis so that world rings
// start at a predictable place.
void ringBasis(const std::array<glm::vec3, 3>& axes, int k, glm::vec3* u, glm::vec3* v) {
    const glm::vec3 n = axes[k];
    // The next axis has its part along n removed. If that leaves almost nothing, the axis after it
    // is used. With n and u unit and perpendicular, v = n × u is also unit.
    glm::vec3 a = axes[(k + 1) % 3] - glm::dot(axes[(k + 1) % 3], n) * n;
    if (glm::length(a) < 1e-6f)
        a = axes[(k + 2) % 3] - glm::dot(axes[(k + 2) % 3], n) * n;
    *u = glm::normalize(a);
    *v = glm::cross(n, *u);
}

glm::vec3 planeNormal(const std::array<glm::vec3, 3>& axes, int k) {
    // Plane k spans the two other axes. The result is normalised because local axes may be
    // oblique, and then their cross product is not unit length.
    return glm::normalize(glm::cross(axes[(k + 1) % 3], axes[(k + 2) % 3]));
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Handles and snapping
//-----------------------------------------------------------------------------

GizmoOperation gizmoHandleOperation(GizmoHandle handle) {
    switch (handle) {
    case GizmoHandle::RotateX:
    case GizmoHandle::RotateY:
    case GizmoHandle::RotateZ:
    case GizmoHandle::RotateScreen:
        return GizmoOperation::Rotate;
    case GizmoHandle::ScaleX:
    case GizmoHandle::ScaleY:
    case GizmoHandle::ScaleZ:
    case GizmoHandle::ScaleUniform:
        return GizmoOperation::Scale;
    // The move handles, and any other value, count as Move.
    default:
        return GizmoOperation::Move;
    }
}

// A plane handle maps to the axis normal to its plane, so MoveYZ maps to 0. The screen handles and
// the uniform-scale handle map to -1.
int gizmoHandleAxis(GizmoHandle handle) {
    switch (handle) {
    case GizmoHandle::MoveX:
    case GizmoHandle::MoveYZ:
    case GizmoHandle::RotateX:
    case GizmoHandle::ScaleX:
        return 0;
    case GizmoHandle::MoveY:
    case GizmoHandle::MoveZX:
    case GizmoHandle::RotateY:
    case GizmoHandle::ScaleY:
        return 1;
    case GizmoHandle::MoveZ:
    case GizmoHandle::MoveXY:
    case GizmoHandle::RotateZ:
    case GizmoHandle::ScaleZ:
        return 2;
    default:
        return -1;
    }
}

float gizmoSnapStep(const EditorSettings& settings, GizmoHandle handle) {
    // 0 is returned when snapping is off or there is no handle, and snapping() reads 0 as no snap.
    if (!settings.snap || handle == GizmoHandle::None)
        return 0.0f;
    switch (gizmoHandleOperation(handle)) {
    case GizmoOperation::Rotate:
        return settings.snapRotate;
    case GizmoOperation::Scale:
        return settings.snapScale;
    default:
        return settings.snapMove;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Projection
//-----------------------------------------------------------------------------

bool gizmoProject(const GizmoCamera& camera, const glm::vec3& world, glm::vec2* screen) {
    const glm::vec4 clip = camera.projection * camera.view * glm::vec4(world, 1.0f);
    // A point at or behind the camera plane has no screen position. The `!(...)` form also rejects
    // NaN.
    if (!(clip.w > 1e-6f))
        return false;
    const glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    // Screen y grows downward, so NDC y is flipped. NDC (0, 0) lands at the rect's centre.
    const glm::vec2 p(camera.rectPos.x + (ndc.x * 0.5f + 0.5f) * camera.rectSize.x,
                      camera.rectPos.y + (0.5f - ndc.y * 0.5f) * camera.rectSize.y);
    if (!isFinite(p))
        return false;
    *screen = p;
    return true;
}

bool gizmoScreenRay(const GizmoCamera& camera, const glm::vec2& screen, Ray* ray) {
    if (!(camera.rectSize.x > 0.0f && camera.rectSize.y > 0.0f) || !isFinite(screen))
        return false;
    const glm::mat4 inv = glm::inverse(camera.projection * camera.view);
    if (!isFinite(inv))
        return false;
    const float x = (screen.x - camera.rectPos.x) / camera.rectSize.x * 2.0f - 1.0f;
    const float y = 1.0f - (screen.y - camera.rectPos.y) / camera.rectSize.y * 2.0f;
    // The screen point is unprojected at NDC depths -1 and 1. The ray runs from the near point
    // towards the far one, so it works for orthographic views too, where all rays are parallel.
    const glm::vec4 n = inv * glm::vec4(x, y, -1.0f, 1.0f);
    const glm::vec4 f = inv * glm::vec4(x, y, 1.0f, 1.0f);
    if (std::abs(n.w) < 1e-12f || std::abs(f.w) < 1e-12f)
        return false;
    const glm::vec3 nearPoint = glm::vec3(n) / n.w, farPoint = glm::vec3(f) / f.w;
    const glm::vec3 dir = farPoint - nearPoint;
    const float len = glm::length(dir);
    if (!(len > 0.0f) || !isFinite(nearPoint) || !std::isfinite(len))
        return false;
    ray->origin = nearPoint;
    ray->direction = dir / len;
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Layout
//-----------------------------------------------------------------------------

GizmoLayout computeGizmoLayout(const GizmoCamera& camera, GizmoOperation operation, bool local, float sizePx,
                               const glm::mat4& matrix) {
    GizmoLayout layout;
    // Any operation other than Rotate or Scale lays out as Move.
    layout.operation =
        (operation == GizmoOperation::Rotate || operation == GizmoOperation::Scale) ? operation : GizmoOperation::Move;
    layout.sizePx = sizePx;
    layout.rectMin = camera.rectPos;
    layout.rectMax = camera.rectPos + camera.rectSize;
    // visible is set true only at the end, so every early return hands back a layout that this
    // function has not made visible.
    if (!isFinite(matrix) || !isFinite(camera.view) || !isFinite(camera.projection) || !(sizePx > 0.0f) ||
        !std::isfinite(sizePx) || !(camera.rectSize.x > 0.0f && camera.rectSize.y > 0.0f))
        return layout;

    // Constant on-screen size: one pixel at the origin's depth is 2w / (P[1][1] * height) world units,
    // with w = 1 in orthographic views.
    layout.origin = glm::vec3(matrix[3]);
    const glm::vec4 clip = camera.projection * camera.view * glm::vec4(layout.origin, 1.0f);
    const float yScale = std::abs(camera.projection[1][1]);
    if (!(clip.w > 1e-6f) || !(yScale > 0.0f))
        return layout;
    // For example, sizePx 100, clip.w 10, P[1][1] 1.732 and a height of 800 give 100 * 2 * 10 /
    // (1.732 * 800) ≈ 1.44 world units.
    layout.worldLength = sizePx * 2.0f * clip.w / (yScale * camera.rectSize.y);
    if (!gizmoProject(camera, layout.origin, &layout.originScreen) || !std::isfinite(layout.worldLength))
        return layout;

    const glm::mat4 invView = glm::inverse(camera.view);
    const glm::vec3 back = glm::vec3(invView[2]); // the camera's +Z: from the scene towards the viewer
    if (!isFinite(back) || !(glm::length(back) > 0.0f))
        return layout;
    layout.toEye = glm::normalize(back);
    // In perspective the direction to the eye depends on the gizmo's position, so the camera
    // position (the inverse view's translation) replaces the fixed view direction.
    if (!camera.orthographic) {
        const glm::vec3 toEye = glm::vec3(invView[3]) - layout.origin;
        if (glm::length(toEye) > 0.0f)
            layout.toEye = glm::normalize(toEye);
    }

    // Scale handles always use the object's own axes, because a scale drag multiplies the matrix's
    // own columns.
    layout.axes = frameAxes(matrix, local || layout.operation == GizmoOperation::Scale);
    const float len = layout.worldLength;
    const glm::vec3 o = layout.origin;
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 a = layout.axes[i];
        // Axes pointing at the viewer fade.
        const float c = std::abs(glm::dot(a, layout.toEye));
        // c is the |cosine| between the axis and the line of sight, and sqrt(1 - c²) is the sine.
        // An axis pointing straight at the viewer has sine 0 and vanishes.
        layout.axisAlpha[i] = fade(std::sqrt(std::max(0.0f, 1.0f - c * c)), kAxisFadeMin, kAxisFadeMax);
        // An axis with an endpoint that cannot be projected is hidden, and so is never picked.
        if (!gizmoProject(camera, o + a * len, &layout.axisEnd[i]) ||
            !gizmoProject(camera, o + a * (len * kGizmoAxisStart), &layout.axisStart[i]))
            layout.axisAlpha[i] = 0.0f;

        // Planes and rings seen edge-on fade.
        const glm::vec3 n = planeNormal(layout.axes, i);
        layout.planeAlpha[i] = fade(std::abs(glm::dot(n, layout.toEye)), kPlaneFadeMin, kPlaneFadeMax);
        // Plane i spans axes i+1 and i+2, the same pair planeNormal(i) crosses.
        const glm::vec3 u = layout.axes[(i + 1) % 3], v = layout.axes[(i + 2) % 3];
        const float corners[4][2] = {{kGizmoPlaneMin, kGizmoPlaneMin},
                                     {kGizmoPlaneMax, kGizmoPlaneMin},
                                     {kGizmoPlaneMax, kGizmoPlaneMax},
                                     {kGizmoPlaneMin, kGizmoPlaneMax}};
        for (int k = 0; k < 4; ++k)
            if (!gizmoProject(camera, o + (u * corners[k][0] + v * corners[k][1]) * len, &layout.planeQuad[i][k]))
                layout.planeAlpha[i] = 0.0f;

        // Ring i lies in the plane normal to axis i, so it is edge-on when that axis is
        // perpendicular to the line of sight, which is when c is near 0.
        layout.ringAlpha[i] = fade(c, kRingFadeMin, kRingFadeMax);
        glm::vec3 ru, rv;
        ringBasis(layout.axes, i, &ru, &rv);
        // One extra point is computed, and s % segments makes it equal to the first, so the
        // outline closes exactly.
        for (int s = 0; s <= kGizmoRingSegments; ++s) {
            const float t = 2.0f * kPi * float(s % kGizmoRingSegments) / float(kGizmoRingSegments);
            if (!gizmoProject(camera, o + (ru * std::cos(t) + rv * std::sin(t)) * len, &layout.ring[i][s]))
                layout.ringAlpha[i] = 0.0f;
        }
        for (int s = 0; s < kGizmoRingSegments; ++s) {
            // Front or back is judged at each segment's middle angle.
            const float t = 2.0f * kPi * (float(s) + 0.5f) / float(kGizmoRingSegments);
            const glm::vec3 dir = ru * std::cos(t) + rv * std::sin(t);
            // A little of the back half counts as front, so a ring seen nearly face-on stays whole.
            layout.ringFront[i][s] = glm::dot(dir, layout.toEye) >= -kRingBackTolerance;
        }
    }
    layout.visible = true;
    return layout;
}

//-----------------------------------------------------------------------------
// [SECTION] Picking
//-----------------------------------------------------------------------------

GizmoHandle pickGizmoHandle(const GizmoLayout& layout, const glm::vec2& mouse) {
    if (!layout.visible || !isFinite(mouse))
        return GizmoHandle::None;
    if (mouse.x < layout.rectMin.x || mouse.y < layout.rectMin.y || mouse.x > layout.rectMax.x ||
        mouse.y > layout.rectMax.y)
        return GizmoHandle::None;

    // The pick tolerance scales with the gizmo size, so picking feels the same at any zoom.
    const float tolerance = kGizmoPickRadius * layout.sizePx;
    GizmoHandle best = GizmoHandle::None;
    float bestDistance = tolerance;
    // Strictly nearer wins, so on a tie the handle offered first keeps it.
    auto offer = [&](GizmoHandle handle, float distance) {
        // The first handle is taken even at exactly the tolerance. After that, only a strictly
        // nearer handle replaces it.
        if (distance < bestDistance || (best == GizmoHandle::None && distance <= bestDistance)) {
            best = handle;
            bestDistance = distance;
        }
    };
    auto area = [&](bool inside, float outlineDistance) {
        return inside ? tolerance * 0.5f : tolerance * 0.5f + outlineDistance;
    };

    const GizmoOperation op = layout.operation;
    if (op == GizmoOperation::Move || op == GizmoOperation::Scale) {
        // This is the distance past the disc's edge, negative inside the disc.
        const float d = glm::length(mouse - layout.originScreen) - kGizmoDiscRadius * layout.sizePx;
        offer(op == GizmoOperation::Move ? GizmoHandle::MoveScreen : GizmoHandle::ScaleUniform, area(d <= 0.0f, d));
        // The row is chosen by op == Scale: 0 for move handles, 1 for scale handles.
        const GizmoHandle axisHandles[2][3] = {{GizmoHandle::MoveX, GizmoHandle::MoveY, GizmoHandle::MoveZ},
                                               {GizmoHandle::ScaleX, GizmoHandle::ScaleY, GizmoHandle::ScaleZ}};
        for (int i = 0; i < 3; ++i)
            if (layout.axisAlpha[i] >= kGizmoPickableAlpha)
                offer(axisHandles[op == GizmoOperation::Scale][i],
                      segmentDistance(mouse, layout.axisStart[i], layout.axisEnd[i]));
    }
    if (op == GizmoOperation::Rotate) {
        const GizmoHandle rings[3] = {GizmoHandle::RotateX, GizmoHandle::RotateY, GizmoHandle::RotateZ};
        for (int i = 0; i < 3; ++i) {
            if (layout.ringAlpha[i] < kGizmoPickableAlpha)
                continue;
            // A ring with no front segments keeps 1e30, which offer always rejects. The back half
            // of a ring can never be grabbed through the gizmo.
            float d = 1e30f;
            for (int s = 0; s < kGizmoRingSegments; ++s)
                if (layout.ringFront[i][s])
                    d = std::min(d, segmentDistance(mouse, layout.ring[i][s], layout.ring[i][s + 1]));
            offer(rings[i], d);
        }
        const float r = kGizmoScreenRing * layout.sizePx;
        // The distance to the circle itself, from inside or outside.
        offer(GizmoHandle::RotateScreen, std::abs(glm::length(mouse - layout.originScreen) - r));
    }
    // Planes are offered after the disc and axes, so they win only when strictly nearer.
    if (op == GizmoOperation::Move) {
        const GizmoHandle planes[3] = {GizmoHandle::MoveYZ, GizmoHandle::MoveZX, GizmoHandle::MoveXY};
        for (int i = 0; i < 3; ++i) {
            if (layout.planeAlpha[i] < kGizmoPickableAlpha)
                continue;
            bool inside = false;
            const float d = quadDistance(mouse, layout.planeQuad[i], &inside);
            offer(planes[i], area(inside, d));
        }
    }
    return best;
}

//-----------------------------------------------------------------------------
// [SECTION] Drags
//-----------------------------------------------------------------------------

bool beginGizmoDrag(const GizmoLayout& layout, const GizmoCamera& camera, GizmoHandle handle, const glm::vec2& mouse,
                    const glm::mat4& matrix, GizmoDrag* drag) {
    if (handle == GizmoHandle::None || !layout.visible || !drag)
        return false;
    Ray ray;
    if (!gizmoScreenRay(camera, mouse, &ray))
        return false;

    GizmoDrag d;
    d.handle = handle;
    d.startMatrix = matrix;
    d.origin = layout.origin;
    d.axes = layout.axes;
    d.startMouse = mouse;
    d.sizePx = layout.sizePx;
    const int axis = gizmoHandleAxis(handle);
    switch (handle) {
    case GizmoHandle::MoveX:
    case GizmoHandle::MoveY:
    case GizmoHandle::MoveZ:
    case GizmoHandle::ScaleX:
    case GizmoHandle::ScaleY:
    case GizmoHandle::ScaleZ:
        // startParam is where the ray meets the axis line, the reference for both move and scale.
        if (!closestOnAxis(ray, d.origin, d.axes[axis], &d.startParam))
            return false;
        // A scale drag divides by this distance from the origin.
        if (gizmoHandleOperation(handle) == GizmoOperation::Scale &&
            std::abs(d.startParam) < 1e-3f * layout.worldLength)
            return false;
        // The grabbed point on the axis.
        d.startHit = d.origin + d.axes[axis] * d.startParam;
        break;
    case GizmoHandle::MoveYZ:
    case GizmoHandle::MoveZX:
    case GizmoHandle::MoveXY:
    case GizmoHandle::MoveScreen:
        // A screen move happens in the plane facing the viewer, through the gizmo origin.
        d.planeNormal = axis >= 0 ? planeNormal(d.axes, axis) : layout.toEye;
        if (!intersectPlane(ray, d.origin, d.planeNormal, &d.startHit))
            return false;
        break;
    case GizmoHandle::RotateX:
    case GizmoHandle::RotateY:
    case GizmoHandle::RotateZ:
    case GizmoHandle::RotateScreen: {
        // A ring drag measures angles in the ring's plane. The screen ring uses the line of sight
        // as its axis.
        d.planeNormal = axis >= 0 ? d.axes[axis] : layout.toEye;
        if (!intersectPlane(ray, d.origin, d.planeNormal, &d.startHit))
            return false;
        const glm::vec3 v = d.startHit - d.origin;
        // A grab too close to the origin gives no direction to measure angles from.
        if (!(glm::length(v) > 1e-4f * layout.worldLength))
            return false;
        d.startVector = glm::normalize(v);
        break;
    }
    // A uniform scale reads only the mouse's x, so it needs no hit point.
    case GizmoHandle::ScaleUniform:
        break;
    default:
        return false;
    }
    *drag = d;
    return true;
}

bool updateGizmoDrag(GizmoDrag* drag, const GizmoCamera& camera, const glm::vec2& mouse, float snapStep,
                     glm::mat4* result) {
    if (!drag || !result || drag->handle == GizmoHandle::None)
        return false;
    GizmoDrag& d = *drag;
    // Each update starts again from the start matrix, so repeated calls never pile up.
    glm::mat4 m = d.startMatrix;
    const int axis = gizmoHandleAxis(d.handle);

    // With sizePx 100, dragging 100 px right gives factor 2 and 50 px left gives 0.5. Only the
    // three axis columns are scaled, so the position stays.
    if (d.handle == GizmoHandle::ScaleUniform) {
        if (!isFinite(mouse))
            return false;
        // Dragging right by one axis length doubles the size.
        const float f = snapFactor(1.0f + (mouse.x - d.startMouse.x) / d.sizePx, snapStep);
        d.scale = glm::vec3(f);
        for (int i = 0; i < 3; ++i)
            m[i] *= f;
        *result = m;
        return true;
    }

    Ray ray;
    if (!gizmoScreenRay(camera, mouse, &ray))
        return false;
    switch (d.handle) {
    case GizmoHandle::MoveX:
    case GizmoHandle::MoveY:
    case GizmoHandle::MoveZ: {
        float s = 0.0f;
        if (!closestOnAxis(ray, d.origin, d.axes[axis], &s))
            return false;
        // The offset along the axis is snapped, not the absolute position.
        d.delta = d.axes[axis] * snapValue(s - d.startParam, snapStep);
        m[3] += glm::vec4(d.delta, 0.0f);
        break;
    }
    case GizmoHandle::MoveYZ:
    case GizmoHandle::MoveZX:
    case GizmoHandle::MoveXY: {
        glm::vec3 hit;
        if (!intersectPlane(ray, d.origin, d.planeNormal, &hit))
            return false;
        // Rebuilt from its coordinates along the plane's two axes, so that the third stays exactly
        // untouched (an object on the ground stays on it).
        const glm::vec3 u = d.axes[(axis + 1) % 3], v = d.axes[(axis + 2) % 3];
        const glm::vec3 r = hit - d.startHit;
        // This solves x u + y v = r through the 2×2 Gram matrix of the unit axes. With
        // perpendicular axes g = 0 and x = ru. For near-parallel axes (det ≤ 1e-6) the plain dot
        // products are kept.
        const float g = glm::dot(u, v), det = 1.0f - g * g;
        const float ru = glm::dot(r, u), rv = glm::dot(r, v);
        float x = ru, y = rv;
        if (det > 1e-6f) { // the axes may be oblique in local orientation
            x = (ru - g * rv) / det;
            y = (rv - g * ru) / det;
        }
        const glm::vec3 delta = u * snapValue(x, snapStep) + v * snapValue(y, snapStep);
        d.delta = delta;
        m[3] += glm::vec4(delta, 0.0f);
        break;
    }
    case GizmoHandle::MoveScreen: {
        glm::vec3 hit;
        if (!intersectPlane(ray, d.origin, d.planeNormal, &hit))
            return false;
        glm::vec3 delta = hit - d.startHit;
        if (snapping(snapStep)) {
            // With snapping on, the offset is split into its components along the gizmo's axes,
            // each is snapped, and the offset is rebuilt (mat3 takes columns).
            const glm::mat3 basis(d.axes[0], d.axes[1], d.axes[2]);
            glm::vec3 c = glm::inverse(basis) * delta;
            for (int i = 0; i < 3; ++i)
                c[i] = snapValue(c[i], snapStep);
            delta = basis * c;
        }
        d.delta = delta;
        m[3] += glm::vec4(delta, 0.0f);
        break;
    }
    case GizmoHandle::RotateX:
    case GizmoHandle::RotateY:
    case GizmoHandle::RotateZ:
    case GizmoHandle::RotateScreen: {
        glm::vec3 hit;
        if (!intersectPlane(ray, d.origin, d.planeNormal, &hit))
            return false;
        const glm::vec3 v = hit - d.origin;
        if (!(glm::length(v) > 0.0f))
            return false;
        // The signed angle from the start direction to the current one, about the plane's normal.
        const float raw = std::atan2(glm::dot(d.planeNormal, glm::cross(d.startVector, v)), glm::dot(d.startVector, v));
        // Follow the mouse round and round rather than jumping back at 180 degrees.
        d.rawAngle += wrapAngle(raw - d.rawAngle);
        // Snapping happens in degrees. For example, 0.3 rad (≈17.2°) with step 15 becomes 15°, or
        // 0.262 rad.
        d.angle = snapValue(d.rawAngle * kRadToDeg, snapStep) * kDegToRad;
        // Only the three axis columns are turned. Column 3 keeps the start translation, so the
        // matrix turns in place.
        const glm::mat3 r(glm::rotate(glm::mat4(1.0f), d.angle, d.planeNormal));
        for (int i = 0; i < 3; ++i)
            m[i] = glm::vec4(r * glm::vec3(d.startMatrix[i]), d.startMatrix[i].w);
        break;
    }
    case GizmoHandle::ScaleX:
    case GizmoHandle::ScaleY:
    case GizmoHandle::ScaleZ: {
        float s = 0.0f;
        if (!closestOnAxis(ray, d.origin, d.axes[axis], &s))
            return false;
        // The factor is the ratio of the current to the grabbed distance along the axis: grabbed
        // at 2 and dragged to 3 gives 1.5. beginGizmoDrag refused a start parameter near zero.
        // Crossing the origin gives a negative ratio, which snapFactor raises to the minimum.
        const float f = snapFactor(s / d.startParam, snapStep);
        d.scale = glm::vec3(1.0f);
        d.scale[axis] = f;
        m[axis] *= f;
        break;
    }
    default:
        return false;
    }
    // A non-finite result is refused, and the caller's matrix is left as it was.
    if (!isFinite(m))
        return false;
    *result = m;
    return true;
}

// Puts the gizmo on `target` as far as the handle allows: along its axis, within its plane, or
// anywhere for the screen disc. No snap step is applied.
bool snapGizmoMoveTo(GizmoDrag* drag, const glm::vec3& target, glm::mat4* result) {
    if (!drag || !result || gizmoHandleOperation(drag->handle) != GizmoOperation::Move || drag->handle == GizmoHandle::None)
        return false;
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return false;
    GizmoDrag& d = *drag;
    const int axis = gizmoHandleAxis(d.handle);
    // The offset from where the drag started, not from the last update.
    const glm::vec3 r = target - glm::vec3(d.startMatrix[3]);
    glm::vec3 delta = r;
    switch (d.handle) {
    case GizmoHandle::MoveX:
    case GizmoHandle::MoveY:
    case GizmoHandle::MoveZ:
        // The axes are unit, so the dot product is the target's coordinate along the dragged axis.
        delta = d.axes[axis] * glm::dot(r, d.axes[axis]);
        break;
    case GizmoHandle::MoveYZ:
    case GizmoHandle::MoveZX:
    case GizmoHandle::MoveXY: {
        // The target's coordinates along the plane's two axes, as a plane drag computes them, so the
        // axes may be oblique (local orientation under a sheared parent).
        const glm::vec3 u = d.axes[(axis + 1) % 3], v = d.axes[(axis + 2) % 3];
        const float g = glm::dot(u, v), det = 1.0f - g * g;
        const float ru = glm::dot(r, u), rv = glm::dot(r, v);
        float x = ru, y = rv;
        if (det > 1e-6f) {
            x = (ru - g * rv) / det;
            y = (rv - g * ru) / det;
        }
        delta = u * x + v * y;
        break;
    }
    default: // the centre disc
        break;
    }
    d.delta = delta;
    glm::mat4 m = d.startMatrix;
    // The screen handle places the translation on the target itself instead of computing start +
    // delta.
    if (d.handle == GizmoHandle::MoveScreen)
        m[3] = glm::vec4(target, m[3].w); // exactly on the target, with no rounding from start + delta
    else
        m[3] += glm::vec4(delta, 0.0f);
    if (!isFinite(m))
        return false;
    *result = m;
    return true;
}

} // namespace orva
