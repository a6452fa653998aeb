#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "scene/mesh.h"

// Small meshes and selections shared by the mesh operation tests.
namespace orva::test {

using Selection = std::vector<uint8_t>; // one flag per vertex, as Edit Mode keeps them

inline const std::vector<glm::vec2> kQuadUvs{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// An n x n grid of quads in the XZ plane facing +Y, each mapping the whole texture; vertex (x, z)
// is z * (n + 1) + x.
inline Mesh quadGrid(int n) {
    Mesh m;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            m.addVertex({float(x), 0.0f, float(-z)});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const uint32_t a = uint32_t(z * (n + 1) + x);
            m.addFace({a, a + 1, a + 1 + uint32_t(n + 1), a + uint32_t(n + 1)}, kQuadUvs);
        }
    return m;
}

// The given vertices of `m` selected, the rest not.
inline Selection selectionOf(const Mesh& m, std::initializer_list<uint32_t> vertices) {
    Selection s(m.vertices.size(), 0);
    for (uint32_t v : vertices)
        s[v] = 1;
    return s;
}

} // namespace orva::test
