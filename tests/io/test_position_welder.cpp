#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "io/position_welder.h"

namespace orva::io {
namespace {

std::vector<uint32_t> firstEqual(const std::vector<PositionKey>& keys) {
    std::vector<uint32_t> first;
    findFirstEqualPositions(keys, first);
    return first;
}

TEST(PositionWelder, EqualPositionsPointAtTheirFirstVertex) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* why;
        std::vector<PositionKey> keys;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"nothing to weld", {}, {}},
        {"a cube's corners: the first of each position wins, wherever the repeats are",
         {positionKey(0, 0, 0), positionKey(1, 0, 0), positionKey(0, 0, 0), positionKey(1, 0, 0), positionKey(0, 1, 0),
          positionKey(0, 0, 0)},
         {0, 1, 0, 1, 4, 0}},
        {"-0 and +0 are one position", {positionKey(-0.0f, 1, -0.0f), positionKey(0, 1, 0)}, {0, 0}},
        {"NaNs weld by their bits, not by comparison", {positionKey(nan, 0, 0), positionKey(nan, 0, 0)}, {0, 0}},
        {"the same numbers in another order are another position",
         {positionKey(1, 2, 3), positionKey(3, 2, 1), positionKey(2, 1, 3)},
         {0, 1, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstEqual(c.keys), c.expected) << c.why;
}

// Enough distinct positions that some of them share the 32 bits of hash the sort groups by
// (hundreds of thousands of keys give a few such pairs): each must still keep its own group.
TEST(PositionWelder, PositionsWhoseHashesCollideStayApart) {
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> bits(0, 0x7F7FFFFFu); // finite positive floats
    std::vector<PositionKey> keys;
    for (int i = 0; i < 400000; ++i) {
        keys.push_back({bits(random), bits(random), bits(random)});
        if (i % 3 == 0) // and repeats, some far from their first appearance
            keys.push_back(keys[size_t(random() % keys.size())]);
    }
    std::map<PositionKey, uint32_t> seen;
    std::vector<uint32_t> expected;
    for (size_t i = 0; i < keys.size(); ++i)
        expected.push_back(seen.try_emplace(keys[i], uint32_t(i)).first->second);
    const std::vector<uint32_t> first = firstEqual(keys);
    ASSERT_EQ(first.size(), expected.size());
    size_t wrong = 0;
    for (size_t i = 0; i < keys.size(); ++i)
        if (first[i] != expected[i] && wrong++ < 5)
            ADD_FAILURE() << "vertex " << i << " points at " << first[i] << ", expected " << expected[i];
    EXPECT_EQ(wrong, 0u);
}

} // namespace
} // namespace orva::io
