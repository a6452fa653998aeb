#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Finds the vertices that share a position. The model reader hands out one vertex per face corner
// (OBJ, FBX) or per distinct position/normal/UV (glTF, PLY); welding them by exact position brings
// back the shared vertices of the original mesh (and also merges separate shells that touch,
// which the editor tolerates).
namespace orva::io {

// A position by its float bits, with -0 counted as +0; NaNs compare by their bits.
using PositionKey = std::array<uint32_t, 3>;
inline PositionKey positionKey(float x, float y, float z) {
    const auto bits = [](float f) {
        if (f == 0.0f)
            f = 0.0f;
        uint32_t u;
        std::memcpy(&u, &f, sizeof(u));
        return u;
    };
    return {bits(x), bits(y), bits(z)};
}

// Fills `first` (resized to keys.size()) with, for each vertex, the smallest index of a vertex
// whose key is equal to its own (its own index when it is the first of its position).
//
// Sorts by a hash instead of probing a table: the work is a few passes over flat arrays, which
// stays fast when the keys are millions and all distinct (an indexed glTF mesh), where a hash
// table would miss the cache at every vertex. Keys whose hashes collide are still told apart.
// Takes about 20 bytes of scratch memory per vertex.
void findFirstEqualPositions(const std::vector<PositionKey>& keys, std::vector<uint32_t>& first);

} // namespace orva::io
