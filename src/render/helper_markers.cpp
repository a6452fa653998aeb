/*
 * Builds line-segment lists for the viewport's non-mesh objects. Each visible spawn point, camera,
 * light and group gets a small wire marker placed in its world frame with scale removed.
 * buildHelperLines clears the output and chooses each object's colour from its type and selection
 * state. It then turns the world matrix into a Frame and passes a LineWriter, tied to the output
 * and that colour, to the shape function for the type. Every segment is two ColorVertex entries,
 * so the list is drawn as a line list.
 */
#include "render/helper_markers.h"

#include <cmath>

#include "render/overlay_colors.h"

namespace orva {

namespace {

constexpr float kPi = 3.14159265f;
// Each circle is 24 segments, that is 48 vertices.
constexpr int kCircleSegments = 24;

// The object's frame without its scale: (x, y, z) maps to O + x X + y Y + z Z.
struct Frame {
    glm::vec3 origin;
    glm::vec3 x, y, z;

    // For example, at(0, 1.7, 0) is the origin plus 1.7 along the frame's Y.
    glm::vec3 at(float a, float b, float c) const { return origin + a * x + b * y + c * z; }
};

glm::vec3 unitOrAsIs(const glm::vec3& v) {
    const float length = glm::length(v);
    // A zero-length axis (a zero scale) is returned as it is, which avoids dividing by zero; the
    // marker then collapses along that axis.
    return length > 1e-8f ? v / length : v;
}

Frame frameOf(const glm::mat4& world) {
    // Columns 0 to 2 of the world matrix are the scaled axes and column 3 is the translation.
    // Normalising the axes keeps markers the same size whatever the object's scale.
    return {glm::vec3(world[3]), unitOrAsIs(glm::vec3(world[0])), unitOrAsIs(glm::vec3(world[1])),
            unitOrAsIs(glm::vec3(world[2]))};
}

struct LineWriter {
    std::vector<ColorVertex>& out;
    glm::vec4 color;

    void line(const glm::vec3& a, const glm::vec3& b) {
        out.push_back({a, color});
        out.push_back({b, color});
    }
    // A circle of radius r around `center` in the plane spanned by p and q (world directions).
    void circle(const glm::vec3& center, float r, const glm::vec3& p, const glm::vec3& q) {
        // The loop starts at angle 0 (center + r p) and ends at k = 24, theta = 2 pi, back on the
        // start point, which closes the loop. At k = 6, theta is pi/2 and the point is center + r
        // q.
        glm::vec3 previous = center + r * p;
        for (int k = 1; k <= kCircleSegments; ++k) {
            const float theta = float(k) * 2.0f * kPi / float(kCircleSegments);
            const glm::vec3 next = center + r * std::cos(theta) * p + r * std::sin(theta) * q;
            line(previous, next);
            previous = next;
        }
    }
};

// A group's origin, where its transform places its children: a small three-axis cross.
void group(const Frame& f, LineWriter& w) {
    // Each arm runs from -0.25 to 0.25, so it is 0.5 long.
    constexpr float r = 0.25f;
    w.line(f.at(-r, 0, 0), f.at(r, 0, 0));
    w.line(f.at(0, -r, 0), f.at(0, r, 0));
    w.line(f.at(0, 0, -r), f.at(0, 0, r));
}

// A standing figure 1.7 high facing -Z, with an arrow on the ground.
void spawnPoint(const Frame& f, LineWriter& w) {
    // Rings of radius 0.3 in the X-Z plane at the feet (height 0) and the head (height 1.7).
    w.circle(f.at(0, 0, 0), 0.3f, f.x, f.z);
    w.circle(f.at(0, 1.7f, 0), 0.3f, f.x, f.z);
    for (int i = 0; i < 4; ++i) {
        // phi takes 45, 135, 225 and 315 degrees; at 45 degrees, c = s is about 0.212, so the
        // uprights sit on the rings.
        const float phi = kPi / 4.0f + float(i) * kPi / 2.0f;
        const float c = 0.3f * std::cos(phi), s = 0.3f * std::sin(phi);
        w.line(f.at(c, 0, s), f.at(c, 1.7f, s));
    }
    // Head profile: a ring in the Y-Z plane at height 1.6.
    w.circle(f.at(0, 1.6f, 0), 0.12f, f.y, f.z);
    // The ground arrow is lifted 0.02 and runs 1 unit toward -Z. Its two barbs return to -0.78.
    w.line(f.at(0, 0.02f, 0), f.at(0, 0.02f, -1));
    w.line(f.at(0, 0.02f, -1), f.at(-0.18f, 0.02f, -0.78f));
    w.line(f.at(0, 0.02f, -1), f.at(0.18f, 0.02f, -0.78f));
    // Line of sight: 0.6 forward from the head.
    w.line(f.at(0, 1.6f, 0), f.at(0, 1.6f, -0.6f));
}

// A frustum of depth 1 looking along -Z with a 16:9 far rectangle and an "up" triangle above it.
void camera(const Frame& f, float yfovDeg, LineWriter& w) {
    // h is half the far rectangle's height at depth 1, tan(fov / 2). For yfov 60, h is about 0.577
    // and wd about 1.026.
    const float h = std::tan(yfovDeg * 0.5f * kPi / 180.0f);
    const float wd = h * 16.0f / 9.0f;
    const glm::vec3 corners[4] = {f.at(-wd, -h, -1), f.at(wd, -h, -1), f.at(wd, h, -1), f.at(-wd, h, -1)};
    for (int i = 0; i < 4; ++i) {
        w.line(f.origin, corners[i]);
        // (i + 1) % 4 joins the last corner back to the first, which closes the rectangle.
        w.line(corners[i], corners[(i + 1) % 4]);
    }
    // The up triangle's base spans half the rectangle's width at 1.1 h, with its apex at 1.6 h.
    const glm::vec3 left = f.at(-0.5f * wd, 1.1f * h, -1), right = f.at(0.5f * wd, 1.1f * h, -1);
    const glm::vec3 apex = f.at(0, 1.6f * h, -1);
    w.line(left, right);
    w.line(left, apex);
    w.line(right, apex);
}

void light(const Frame& f, const SceneObject& object, LineWriter& w) {
    // Three rings in the three frame planes form a wire ball of radius 0.18.
    w.circle(f.origin, 0.18f, f.y, f.z);
    w.circle(f.origin, 0.18f, f.x, f.z);
    w.circle(f.origin, 0.18f, f.x, f.y);
    if (object.lightType == LightType::Directional || object.lightType == LightType::Spot)
        w.line(f.origin, f.at(0, 0, -1.5f));
    if (object.lightType == LightType::Spot) {
        // outerConeDeg is the cone's half-angle.
        const float r = 1.5f * std::tan(object.outerConeDeg * kPi / 180.0f);
        w.circle(f.at(0, 0, -1.5f), r, f.x, f.y);
        for (int i = 0; i < 4; ++i) {
            // Four rim lines at 0, 90, 180 and 270 degrees.
            const float phi = float(i) * kPi / 2.0f;
            w.line(f.origin, f.at(r * std::cos(phi), r * std::sin(phi), -1.5f));
        }
    }
}

} // namespace

void buildHelperLines(const ViewportRenderParams& params, std::vector<ColorVertex>& lines) {
    lines.clear();
    // A null scene leaves the list empty, since it was cleared above.
    if (!params.scene)
        return;
    const Scene& scene = *params.scene;
    for (const auto& object : scene.objects) {
        // Meshes are skipped here because they are drawn as surfaces.
        if (!object->visible || object->type == ObjectType::Mesh)
            continue;
        glm::vec4 color = object->type == ObjectType::SpawnPoint ? kSpawnGreen : kHelperColor;
        if (isObjectSelected(params, object->id))
            color = object->id == params.activeObject ? kActiveOrange : kSelectedOrange;

        const Frame frame = frameOf(scene.worldMatrix(object->id));
        LineWriter writer{lines, color};
        switch (object->type) {
        case ObjectType::SpawnPoint:
            spawnPoint(frame, writer);
            break;
        case ObjectType::Camera:
            camera(frame, object->yfovDeg, writer);
            break;
        case ObjectType::Light:
            light(frame, *object, writer);
            break;
        case ObjectType::Group:
            group(frame, writer);
            break;
        // Never reached, because meshes are skipped above.
        case ObjectType::Mesh:
            break;
        }
    }
}

} // namespace orva
