#pragma once

#include "io/two_threads.h"

#include <cstddef>
#include <cstdint>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

// Fresh memory mapped in before it is written. On a large block the first touch of each page costs
// more than filling it (the system finds, clears and maps a page), and two threads take that in
// about half the time.
namespace orva::io {

// Maps in the pages of [data, data + bytes) for writing, half of them on another thread (both halves
// on this one when no thread can be had); the contents stay as they are. For shared memory this also
// claims it: afterwards a write cannot fail for want of memory. False when the system could not do
// it (an old system without the call, or no memory left); the pages then come in as they are
// first written, as usual.
inline bool mapInPages(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (bytes == 0)
        return true;
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(data) & ~(page - 1), end = uintptr_t(data) + bytes;
    const uintptr_t middle = (begin + (end - begin) / 2) & ~(page - 1);
    bool done[2] = {false, false};
    onTwoThreads([&](int half) {
        const uintptr_t from = half == 0 ? begin : middle, to = half == 0 ? middle : end;
        done[half] = to <= from || ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
    });
    return done[0] && done[1];
#else
    (void)data;
    (void)bytes;
    return false;
#endif
}

// Reserves room for `count` elements in the empty `v`, mapped in as above when `mapIn` (a large
// array about to be filled).
template <typename T> void reserveMappedIn(std::vector<T>& v, size_t count, bool mapIn = true) {
    v.reserve(count);
    if (mapIn)
        (void)mapInPages(v.data(), count * sizeof(T));
}

} // namespace orva::io
