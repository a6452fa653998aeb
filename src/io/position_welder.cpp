#include "io/position_welder.h"

#include "io/two_threads.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace orva::io {

namespace {

// Float bits of simple numbers end in long runs of zeros: every input bit reaches the high 32
// bits that the sort uses.
uint64_t mixKey(const PositionKey& key) {
    uint64_t h = ((uint64_t(key[0]) << 32) | key[1]) ^ (uint64_t(key[2]) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

struct KeyHash {
    size_t operator()(const PositionKey& key) const { return size_t(mixKey(key)); }
};

// Keys compared field by field: the library's array comparison calls memcmp, which costs more than
// the rest of the work here.
bool samePosition(const PositionKey& a, const PositionKey& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

} // namespace

void findFirstEqualPositions(const std::vector<PositionKey>& keys, std::vector<uint32_t>& first) {
    const size_t n = keys.size();
    first.clear();
    if (n == 0)
        return;

    // Step 1: (hash, index) pairs sorted by the hash's high 32 bits, least significant digit
    // first, in three passes. Each pass is stable, so indices ascend within one hash. A large mesh
    // is sorted on two threads, each with its half of the array: its elements go first into each
    // digit's range. The arrays are left uninitialised, so that each thread makes its own half
    // of their fresh pages.
    constexpr int kShift[3] = {32, 43, 54};
    constexpr uint64_t kMask[3] = {0x7FF, 0x7FF, 0x3FF};
    constexpr size_t kDigits = 1 << 11;
    constexpr size_t kWorthTwoThreads = 1 << 17;
    const int parts = n >= kWorthTwoThreads ? 2 : 1;
    const size_t bounds[3] = {0, parts == 2 ? n / 2 : n, n};
    std::unique_ptr<uint64_t[]> pairs(new uint64_t[n]), scratch(new uint64_t[n]);
    std::vector<size_t> counts(size_t(parts) * kDigits);
    const auto eachPart = [&](const auto& work) {
        if (parts == 2)
            onTwoThreads(work);
        else
            work(0);
    };
    eachPart([&](int part) {
        for (size_t i = bounds[part]; i < bounds[part + 1]; ++i)
            pairs[i] = (mixKey(keys[i]) & 0xFFFFFFFF00000000ull) | uint64_t(uint32_t(i));
    });
    for (int pass = 0; pass < 3; ++pass) {
        const int shift = kShift[pass];
        const uint64_t mask = kMask[pass];
        eachPart([&](int part) {
            size_t* count = counts.data() + size_t(part) * kDigits;
            std::fill(count, count + kDigits, size_t(0));
            for (size_t i = bounds[part]; i < bounds[part + 1]; ++i)
                ++count[(pairs[i] >> shift) & mask];
        });
        // Where each part's elements of each digit go: digit by digit, the first part's first.
        size_t sum = 0;
        for (size_t d = 0; d < kDigits; ++d) {
            for (int part = 0; part < parts; ++part) {
                size_t& c = counts[size_t(part) * kDigits + d];
                const size_t count = c;
                c = sum;
                sum += count;
            }
        }
        eachPart([&](int part) {
            size_t* offset = counts.data() + size_t(part) * kDigits;
            for (size_t i = bounds[part]; i < bounds[part + 1]; ++i) {
                const uint64_t p = pairs[i];
                scratch[offset[(p >> shift) & mask]++] = p;
            }
        });
        pairs.swap(scratch);
    }
    scratch.reset();
    first.resize(n);

    // Step 2: every vertex points at the first vertex of its hash.
    for (size_t i = 0; i < n;) {
        const uint64_t hash = pairs[i] >> 32;
        const uint32_t head = uint32_t(pairs[i]);
        size_t j = i;
        for (; j < n && (pairs[j] >> 32) == hash; ++j)
            first[uint32_t(pairs[j])] = head;
        i = j;
    }
    pairs.reset();

    // Step 3: a vertex whose key differs from that first vertex's shares only the hash. Every
    // vertex with its key then differs in the same way (equal keys have equal hashes), so these
    // few are grouped again by key, in index order.
    std::unordered_map<PositionKey, uint32_t, KeyHash> collided;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t head = first[i];
        if (head != i && !samePosition(keys[head], keys[i]))
            first[i] = collided.try_emplace(keys[i], uint32_t(i)).first->second;
    }
}

} // namespace orva::io
