#include "game/default_spawn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace orva::game {

namespace {

// cos(60 degrees): steeper faces are walls.
constexpr float kMinGroundNormalY = 0.5f;
// How many of the largest surfaces are tried when the centre has none.
constexpr size_t kMaxCandidates = 64;

enum class Ground : uint8_t { Stand, Blocked };

struct Triangle {
    glm::vec3 a, b, c;
    Ground ground;
};

// The role that decides what an object is in the game: its own, else the nearest ancestor's (a
// role on a parent covers its children).
GameRoleType effectiveRole(const Scene& scene, const SceneObject& object) {
    const SceneObject* at = &object;
    for (int steps = 0; at && steps < 4096; ++steps) {
        if (at->game.type != GameRoleType::None)
            return at->game.type;
        at = scene.find(at->parent);
    }
    return GameRoleType::None;
}

// World-space triangles of the visible meshes that hold the player up or get in the way.
std::vector<Triangle> solidTriangles(const Scene& scene, glm::vec3* lo, glm::vec3* hi) {
    std::vector<Triangle> triangles;
    for (const auto& object : scene.objects) {
        if (object->type != ObjectType::Mesh || !object->visible || !object->mesh)
            continue;
        const glm::mat4 world = scene.worldMatrix(object->id);
        const Mesh& mesh = *object->mesh;
        for (const Vertex& v : mesh.vertices) {
            const glm::vec3 p(world * glm::vec4(v.position, 1.0f));
            *lo = glm::min(*lo, p);
            *hi = glm::max(*hi, p);
        }
        const GameRoleType role = effectiveRole(scene, *object);
        if (role == GameRoleType::Pickup || role == GameRoleType::Checkpoint || role == GameRoleType::Message ||
            role == GameRoleType::Mover)
            continue;
        const Ground ground = role == GameRoleType::Hazard ? Ground::Blocked : Ground::Stand;
        for (uint32_t f = 0; f < mesh.faces.size(); ++f) {
            const FaceIndices& corners = mesh.faces[f].indices;
            for (const auto& t : mesh.triangulateFace(f)) {
                auto at = [&](uint32_t corner) {
                    return glm::vec3(world * glm::vec4(mesh.vertices[corners[corner]].position, 1.0f));
                };
                triangles.push_back({at(t[0]), at(t[1]), at(t[2]), ground});
            }
        }
    }
    return triangles;
}

bool isGround(const Triangle& t) {
    const glm::vec3 n = glm::cross(t.b - t.a, t.c - t.a);
    const float length = glm::length(n);
    // Faces render and collide from both sides, so a plane turned upside down is ground too.
    return length > 0.0f && std::abs(n.y) >= kMinGroundNormalY * length;
}

// Height of `t` above (x, z), or nothing when (x, z) lies outside its outline seen from above.
// Points on an edge count, so the centre of a grid (a shared corner) finds its faces.
bool heightAt(const Triangle& t, float x, float z, float* y) {
    const float d = (t.b.x - t.a.x) * (t.c.z - t.a.z) - (t.c.x - t.a.x) * (t.b.z - t.a.z);
    if (std::abs(d) < 1e-12f)
        return false; // a wall, seen edge on
    const float u = ((x - t.a.x) * (t.c.z - t.a.z) - (t.c.x - t.a.x) * (z - t.a.z)) / d;
    const float v = ((t.b.x - t.a.x) * (z - t.a.z) - (x - t.a.x) * (t.b.z - t.a.z)) / d;
    constexpr float kEdge = -1e-5f;
    if (u < kEdge || v < kEdge || u + v > 1.0f - kEdge)
        return false;
    *y = t.a.y + u * (t.b.y - t.a.y) + v * (t.c.y - t.a.y);
    return true;
}

// The highest face above (x, z): true with its height when it can be stood on.
bool standAt(const std::vector<Triangle>& triangles, float x, float z, float* y) {
    float top = std::numeric_limits<float>::lowest();
    Ground topGround = Ground::Blocked;
    for (const Triangle& t : triangles) {
        float h = 0.0f;
        if (!heightAt(t, x, z, &h) || h <= top)
            continue;
        top = h;
        topGround = isGround(t) ? t.ground : Ground::Blocked;
    }
    if (top == std::numeric_limits<float>::lowest() || topGround != Ground::Stand)
        return false;
    *y = top;
    return true;
}

} // namespace

bool findStandingPoint(const Scene& scene, glm::vec3* feet) {
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    const std::vector<Triangle> triangles = solidTriangles(scene, &lo, &hi);
    if (triangles.empty())
        return false;

    const float cx = (lo.x + hi.x) * 0.5f;
    const float cz = (lo.z + hi.z) * 0.5f;
    float y = 0.0f;
    if (standAt(triangles, cx, cz, &y)) {
        *feet = glm::vec3(cx, y, cz);
        return true;
    }

    // The centre is over a hole or a hazard: the middles of the largest floor faces, largest first,
    // each checked for something above it.
    std::vector<std::pair<float, uint32_t>> byArea;
    for (uint32_t i = 0; i < triangles.size(); ++i) {
        const Triangle& t = triangles[i];
        if (t.ground == Ground::Stand && isGround(t))
            byArea.push_back({glm::length(glm::cross(t.b - t.a, t.c - t.a)), i});
    }
    const size_t count = std::min(byArea.size(), kMaxCandidates);
    std::partial_sort(byArea.begin(), byArea.begin() + count, byArea.end(), [](const auto& p, const auto& q) {
        return p.first > q.first || (p.first == q.first && p.second < q.second);
    });
    for (size_t i = 0; i < count; ++i) {
        const Triangle& t = triangles[byArea[i].second];
        const glm::vec3 middle = (t.a + t.b + t.c) / 3.0f;
        if (standAt(triangles, middle.x, middle.z, &y)) {
            *feet = glm::vec3(middle.x, y, middle.z);
            return true;
        }
    }
    return false;
}

} // namespace orva::game
