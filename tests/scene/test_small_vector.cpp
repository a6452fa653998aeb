#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/math.h"
#include "scene/small_vector.h"

// Every case runs against std::vector as the reference: the same operations on both must leave the
// same elements. Capacity 4 inside, so sizes 3..5 cross between the inline and heap states.
namespace {

using orva::SmallVector;
using Small = SmallVector<uint32_t, 4>;
using Ref = std::vector<uint32_t>;

std::vector<uint32_t> iota(uint32_t count, uint32_t first = 1) {
    std::vector<uint32_t> v(count);
    for (uint32_t i = 0; i < count; ++i)
        v[i] = first + i;
    return v;
}

std::string show(const Small& s) {
    std::string out = "[";
    for (uint32_t v : s)
        out += std::to_string(v) + " ";
    return out + "] inline=" + (s.isInline() ? "yes" : "no");
}

TEST(SmallVector, StaysInsideUpToItsInlineCapacityAndMovesToTheHeapBeyond) {
    Small s;
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.isInline());
    EXPECT_EQ(s.capacity(), 4u);
    for (uint32_t i = 1; i <= 4; ++i)
        s.push_back(i);
    EXPECT_TRUE(s.isInline()) << show(s);
    s.push_back(5);
    EXPECT_FALSE(s.isInline()) << show(s);
    EXPECT_GE(s.capacity(), 5u);
    EXPECT_EQ(s, iota(5)) << show(s);
    for (uint32_t i = 6; i <= 100; ++i)
        s.emplace_back(i);
    EXPECT_EQ(s, iota(100));
    EXPECT_EQ(s.front(), 1u);
    EXPECT_EQ(s.back(), 100u);
    EXPECT_EQ(s.at(99), 100u);
    EXPECT_THROW((void)s.at(100), std::out_of_range);

    // Shrinking keeps the heap block: the elements do not move back.
    const uint32_t* block = s.data();
    s.resize(2);
    s.pop_back();
    EXPECT_EQ(s, Ref{1});
    EXPECT_EQ(s.data(), block);
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.data(), block);
}

// Each edit runs on a SmallVector and a std::vector that start from the same `size` elements; the
// starting sizes put the vector inline (3), full inline (4) and on the heap (6), and the edits grow
// across the boundary where they can.
TEST(SmallVector, EditsMatchStdVectorInBothStates) {
    struct Case {
        const char* name;
        void (*small)(Small&);
        void (*ref)(Ref&);
    };
    const Case cases[] = {
        {"insert at front", [](Small& s) { s.insert(s.begin(), 90u); }, [](Ref& r) { r.insert(r.begin(), 90u); }},
        {"insert in middle", [](Small& s) { s.insert(s.begin() + 2, 90u); },
         [](Ref& r) { r.insert(r.begin() + 2, 90u); }},
        {"insert at end", [](Small& s) { s.insert(s.end(), 90u); }, [](Ref& r) { r.insert(r.end(), 90u); }},
        {"insert three copies in middle", [](Small& s) { s.insert(s.begin() + 1, 3, 90u); },
         [](Ref& r) { r.insert(r.begin() + 1, 3, 90u); }},
        {"insert a range in middle", [](Small& s) { s.insert(s.begin() + 1, {90u, 91u, 92u}); },
         [](Ref& r) { r.insert(r.begin() + 1, {90u, 91u, 92u}); }},
        // The inserted range is the vector's own elements, which the insert moves.
        {"insert own elements", [](Small& s) { s.insert(s.begin() + 1, s.begin(), s.end()); },
         [](Ref& r) {
             const Ref copy = r;
             r.insert(r.begin() + 1, copy.begin(), copy.end());
         }},
        // The value is the vector's own element, which the growth moves.
        {"push_back own element", [](Small& s) { s.push_back(s[0]); }, [](Ref& r) { r.push_back(r[0]); }},
        {"insert own element at front", [](Small& s) { s.insert(s.begin(), s.back()); },
         [](Ref& r) {
             const uint32_t v = r.back();
             r.insert(r.begin(), v);
         }},
        {"erase front", [](Small& s) { s.erase(s.begin()); }, [](Ref& r) { r.erase(r.begin()); }},
        {"erase middle", [](Small& s) { s.erase(s.begin() + 1); }, [](Ref& r) { r.erase(r.begin() + 1); }},
        {"erase back", [](Small& s) { s.erase(s.end() - 1); }, [](Ref& r) { r.erase(r.end() - 1); }},
        {"erase middle range", [](Small& s) { s.erase(s.begin() + 1, s.end() - 1); },
         [](Ref& r) { r.erase(r.begin() + 1, r.end() - 1); }},
        {"erase empty range", [](Small& s) { s.erase(s.begin() + 1, s.begin() + 1); },
         [](Ref& r) { r.erase(r.begin() + 1, r.begin() + 1); }},
        {"erase all", [](Small& s) { s.erase(s.begin(), s.end()); }, [](Ref& r) { r.erase(r.begin(), r.end()); }},
        {"resize larger", [](Small& s) { s.resize(9); }, [](Ref& r) { r.resize(9); }},
        {"resize larger with value", [](Small& s) { s.resize(7, 42u); }, [](Ref& r) { r.resize(7, 42u); }},
        {"resize with own element", [](Small& s) { s.resize(12, s[1]); }, [](Ref& r) { r.resize(12, Ref(r)[1]); }},
        {"resize smaller", [](Small& s) { s.resize(1); }, [](Ref& r) { r.resize(1); }},
        {"reserve", [](Small& s) { s.reserve(20); }, [](Ref& r) { r.reserve(20); }},
        {"assign count", [](Small& s) { s.assign(5, 7u); }, [](Ref& r) { r.assign(5, 7u); }},
        {"assign list", [](Small& s) { s.assign({4u, 3u}); }, [](Ref& r) { r.assign({4u, 3u}); }},
        {"assign own tail", [](Small& s) { s.assign(s.begin() + 1, s.end()); },
         [](Ref& r) { r = Ref(r.begin() + 1, r.end()); }},
        {"assign longer range",
         [](Small& s) {
             const Ref more = iota(11, 50);
             s.assign(more.begin(), more.end());
         },
         [](Ref& r) { r = iota(11, 50); }},
        {"assign from std::vector", [](Small& s) { s = iota(8, 20); }, [](Ref& r) { r = iota(8, 20); }},
        {"assign braced list", [](Small& s) { s = {9u, 8u, 7u, 6u, 5u}; }, [](Ref& r) { r = {9u, 8u, 7u, 6u, 5u}; }},
        {"assign empty braces", [](Small& s) { s = {}; }, [](Ref& r) { r = {}; }},
        {"reverse", [](Small& s) { std::reverse(s.begin(), s.end()); },
         [](Ref& r) { std::reverse(r.begin(), r.end()); }},
    };
    for (uint32_t size : {3u, 4u, 6u}) {
        for (const Case& c : cases) {
            const Ref start = iota(size);
            Small s(start.begin(), start.end());
            Ref r = iota(size);
            c.small(s);
            c.ref(r);
            EXPECT_EQ(s, r) << c.name << " from " << size << " elements: got " << show(s);
            EXPECT_EQ(s.size(), r.size()) << c.name;
            EXPECT_GE(s.capacity(), s.size()) << c.name;
        }
    }
}

// Copy, move and swap between every pair of states, including an object with itself: the target
// must hold the source's elements, a moved-from vector must be empty and usable, and nothing may be
// freed twice (AddressSanitizer builds catch that).
TEST(SmallVector, CopyMoveAndSwapBetweenInlineAndHeapStates) {
    const Ref contents[] = {{}, {1, 2}, iota(4), iota(5), iota(40, 100)};
    for (const Ref& a : contents) {
        for (const Ref& b : contents) {
            const std::string what = std::to_string(a.size()) + " <- " + std::to_string(b.size());
            {
                Small target(a), source(b);
                target = source;
                EXPECT_EQ(target, b) << "copy assign " << what;
                EXPECT_EQ(source, b) << "copy assign leaves the source " << what;
                target.push_back(7); // the copy owns its elements
                EXPECT_EQ(source, b) << what;
            }
            {
                Small target(a), source(b);
                target = std::move(source);
                EXPECT_EQ(target, b) << "move assign " << what;
                EXPECT_TRUE(source.empty()) << what;
                EXPECT_TRUE(source.isInline()) << what;
                source.push_back(3);
                EXPECT_EQ(source, Ref{3}) << "reuse after move " << what;
            }
            {
                Small x(a), y(b);
                x.swap(y);
                EXPECT_EQ(x, b) << "swap " << what;
                EXPECT_EQ(y, a) << "swap " << what;
                swap(x, y);
                EXPECT_EQ(x, a) << "swap back " << what;
            }
        }
        Small copied(a);
        Small built(copied);
        EXPECT_EQ(built, a) << "copy construct from " << a.size();
        Small moved(std::move(built));
        EXPECT_EQ(moved, a) << "move construct from " << a.size();
        EXPECT_TRUE(built.empty());

        Small self(a);
        const Small& alias = self;
        self = alias;
        EXPECT_EQ(self, a) << "self copy of " << a.size();
        Small& moveAlias = self;
        self = std::move(moveAlias);
        EXPECT_EQ(self, a) << "self move of " << a.size();
        self.swap(self);
        EXPECT_EQ(self, a) << "self swap of " << a.size();
    }
}

// std::vector<Face> relocates its faces by moving them only when the move cannot throw.
static_assert(std::is_nothrow_move_constructible_v<Small>);
static_assert(std::is_nothrow_move_assignable_v<Small>);

TEST(SmallVector, ComparesAndConvertsWithStdVector) {
    const Small s{1, 2, 3};
    EXPECT_TRUE(s == (Ref{1, 2, 3}));
    EXPECT_TRUE((Ref{1, 2, 3}) == s);
    EXPECT_FALSE(s != (Ref{1, 2, 3}));
    EXPECT_TRUE(s != (Ref{1, 2}));       // shorter
    EXPECT_TRUE(s != (Ref{1, 2, 3, 4})); // longer
    EXPECT_TRUE(s != (Ref{1, 2, 4}));
    EXPECT_TRUE(Small{} == Ref{});
    EXPECT_EQ(std::vector<uint32_t>(s), (Ref{1, 2, 3}));
    EXPECT_EQ(static_cast<Ref>(Small(iota(9))), iota(9));

    // Elements compare with ==, as std::vector's do: bitwise different values can be equal.
    using Uvs = SmallVector<glm::vec2, 4>;
    EXPECT_EQ(Uvs{glm::vec2(0.0f, 1.0f)}, Uvs{glm::vec2(-0.0f, 1.0f)});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(Uvs{glm::vec2(nan, 1.0f)}, Uvs{glm::vec2(nan, 1.0f)});
}

} // namespace
