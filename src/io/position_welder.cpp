#include "io/position_welder.h"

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

} // namespace

void findFirstEqualPositions(const std::vector<PositionKey>& keys, std::vector<uint32_t>& first) {
    const size_t n = keys.size();
    first.clear();
    if (n == 0)
        return;

    // Step 1: (hash, index) pairs sorted by the hash's high 32 bits, least significant digit
    // first. Each pass is stable, so indices ascend within one hash.
    std::vector<uint64_t> pairs(n), scratch(n);
    for (size_t i = 0; i < n; ++i)
        pairs[i] = (mixKey(keys[i]) & 0xFFFFFFFF00000000ull) | uint64_t(uint32_t(i));
    constexpr int kShift[3] = {32, 43, 54};
    constexpr int kWidth[3] = {11, 11, 10};
    for (int pass = 0; pass < 3; ++pass) {
        size_t offsets[1 << 11] = {};
        const int shift = kShift[pass];
        const uint64_t mask = (uint64_t(1) << kWidth[pass]) - 1;
        for (uint64_t p : pairs)
            ++offsets[(p >> shift) & mask];
        size_t sum = 0;
        for (size_t& o : offsets) {
            const size_t count = o;
            o = sum;
            sum += count;
        }
        for (uint64_t p : pairs)
            scratch[offsets[(p >> shift) & mask]++] = p;
        pairs.swap(scratch);
    }
    scratch = std::vector<uint64_t>();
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
    pairs = std::vector<uint64_t>();

    // Step 3: a vertex whose key differs from that first vertex's shares only the hash. Every
    // vertex with its key then differs in the same way (equal keys have equal hashes), so these
    // few are grouped again by key, in index order.
    std::unordered_map<PositionKey, uint32_t, KeyHash> collided;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t head = first[i];
        if (head != i && keys[head] != keys[i])
            first[i] = collided.try_emplace(keys[i], uint32_t(i)).first->second;
    }
}

} // namespace orva::io
