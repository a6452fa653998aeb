#include "io/child_arena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <new>
#include <system_error>
#include <thread>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Set once, in a child, before any other thread exists; never changed afterwards.
char* gBase = nullptr;
size_t gSize = 0;
std::atomic<size_t> gUsed{0};

constexpr size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr size_t kMiB = size_t(1) << 20;
// A freed block at least this large gives its whole pages back to the system.
constexpr size_t kReturnedBlock = 256 * 1024;
// Freed small blocks whose size is known are kept, one list per size, for the next block of that
// size on the same thread: readers free many of their small blocks again while they work.
constexpr size_t kSmallBlock = 512;
thread_local void* tFreeBlocks[kSmallBlock / kAlignment + 1] = {};

size_t rounded(size_t n) { return (std::max<size_t>(n, 1) + kAlignment - 1) & ~(kAlignment - 1); }

bool inArena(const void* p) { return uintptr_t(p) - uintptr_t(gBase) < gSize; }

void* arenaAllocate(size_t n) {
    if (!gBase || n >= gSize / 4) // a block of a size the machine may not have is the heap's to refuse
        return nullptr;
    n = rounded(n);
    if (n <= kSmallBlock) {
        void*& head = tFreeBlocks[n / kAlignment];
        if (void* p = head) {
            head = *static_cast<void**>(p);
            return p;
        }
    }
    const size_t at = gUsed.fetch_add(n, std::memory_order_relaxed);
    return at <= gSize && n <= gSize - at ? gBase + at : nullptr; // full: the system's heap takes over
}

void* allocate(size_t n) {
    if (void* p = arenaAllocate(n))
        return p;
    for (;;) {
        if (void* p = std::malloc(n ? n : 1))
            return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void release(void* p) {
    if (!inArena(p))
        std::free(p);
}

void release(void* p, size_t n) {
    if (!inArena(p)) {
        std::free(p);
        return;
    }
    if (rounded(n) <= kSmallBlock) {
        void*& head = tFreeBlocks[rounded(n) / kAlignment];
        *static_cast<void**>(p) = head;
        head = p;
        return;
    }
#ifdef MADV_DONTNEED
    if (n >= kReturnedBlock) {
        // The pages wholly inside the block; its first and last may hold neighbours.
        const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
        const uintptr_t from = (uintptr_t(p) + page - 1) & ~(page - 1), to = (uintptr_t(p) + n) & ~(page - 1);
        if (to > from)
            (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    }
#else
    (void)n;
#endif
}

// Keeps the pages ahead of the arena's next block mapped in, so that the work never waits for the
// system to find one. The lead is a quarter of what the work has used so far, from 4 to 32 MiB.
void mapAhead() {
#ifdef MADV_POPULATE_WRITE
    const size_t step = 2 * kMiB;
    size_t mapped = 0;
    while (mapped < gSize) {
        const size_t used = gUsed.load(std::memory_order_relaxed);
        const size_t want = std::min(gSize, used + std::clamp(used / 4, 4 * kMiB, 32 * kMiB));
        if (mapped < used)
            mapped = (used / step) * step; // the work got ahead: no use mapping what it has touched
        if (mapped >= want) {
            const timespec pause{0, 200 * 1000};
            ::nanosleep(&pause, nullptr);
            continue;
        }
        const size_t n = std::min(step, gSize - mapped);
        if (::madvise(gBase + mapped, n, MADV_POPULATE_WRITE) != 0)
            return; // an old system or no memory left: pages come in as they are touched
        mapped += n;
    }
#endif
}

} // namespace

namespace orva::io {

bool startChildArena() {
    if (gBase)
        return true;
    // Address room only; memory is used as the work touches it. As much as the machine has, so
    // that any model this machine could read fits.
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    size_t size = pages > 0 && pageSize > 0 ? size_t(pages) * size_t(pageSize) : 1024 * kMiB;
    size = std::clamp(size, 256 * kMiB, size_t(64) << 30);
    // Under a limit on address room, half of it, so that blocks too large for the arena still fit.
    rlimit room{};
    if (::getrlimit(RLIMIT_AS, &room) == 0 && room.rlim_cur != RLIM_INFINITY)
        size = std::min<size_t>(size, size_t(room.rlim_cur / 2));
    void* base = MAP_FAILED;
    for (; size >= 256 * kMiB; size /= 2) {
        base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base != MAP_FAILED)
            break;
    }
    if (base == MAP_FAILED)
        return false;
    gBase = static_cast<char*>(base);
    gSize = size;
    try {
        std::thread(mapAhead).detach();
    } catch (const std::system_error&) {
        // No second thread: the arena still saves the heap's bookkeeping.
    }
    return true;
}

size_t childArenaUsed() { return gBase ? std::min(gUsed.load(std::memory_order_relaxed), gSize) : 0; }

} // namespace orva::io

// This program's operator new and delete: the system's heap, or the arena once a child started it.
// The aligned and nothrow forms of the standard library come here or to the heap, never to the
// arena, so every block goes back where it came from.
void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t n) noexcept { release(p, n); }
void operator delete[](void* p, size_t n) noexcept { release(p, n); }
