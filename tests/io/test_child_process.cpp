#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "io/child_arena.h"
#include "io/child_process.h"

using orva::io::runInChildProcess;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A real invalid memory access, as a broken parser would make.
[[noreturn]] void writeThroughNull() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    std::abort();
}

// Work that allocates and frees as a reader does: small blocks of many sizes freed and taken
// again, blocks too large to keep, and aligned ones. Returns a digest of what it built.
std::string churn(int seed) {
    std::map<int, std::string> map;
    for (int i = 0; i < 40000; ++i)
        map[i] = std::string(size_t(i % 97), char('a' + (i + seed) % 26));
    for (int i = 0; i < 40000; i += 2)
        map.erase(i);
    std::vector<std::unique_ptr<std::vector<int>>> lists;
    for (int i = 0; i < 5000; ++i) {
        lists.push_back(std::make_unique<std::vector<int>>());
        for (int k = 0; k < i % 40; ++k)
            lists.back()->push_back(i * k + seed);
    }
    std::vector<double> large(size_t(1) << 18, 0.5); // freed below: its pages go back
    large = std::vector<double>(size_t(3) << 17, 0.25);
    struct alignas(64) Aligned {
        char c[64];
    };
    auto aligned = std::make_unique<Aligned>();
    size_t digest = (reinterpret_cast<uintptr_t>(aligned.get()) % 64 == 0 ? 1 : 1000) + large.size();
    for (const auto& [key, value] : map)
        digest = digest * 31 + size_t(key) + value.size() + size_t(value.empty() ? 0 : value[0]);
    for (const auto& list : lists)
        for (int v : *list)
            digest = digest * 7 + size_t(v);
    for (double v : large)
        digest += v == 0.25 ? 1 : 0;
    return std::to_string(digest);
}

} // namespace

// A child that allocates from the arena builds the same things as with the system's heap, on
// two threads at once; asking for more than any arena holds still fails cleanly; the parent keeps
// its own heap.
TEST(ChildProcess, TheArenaServesTheChildsMemory) {
    const std::string expected = churn(1) + " " + churn(2);
    orva::io::ChildProcessLimits limits;
    limits.arena = true;
    std::string out, error;
    ASSERT_TRUE(runInChildProcess(
        [] {
            std::string refused = "no";
            try {
                (void)new char[size_t(1) << 62];
            } catch (const std::bad_alloc&) {
                refused = "yes";
            }
            const size_t before = orva::io::childArenaUsed();
            std::string first;
            std::thread other([&] { first = churn(1); });
            const std::string second = churn(2);
            other.join();
            return first + " " + second + " " + refused + " " +
                   (orva::io::childArenaUsed() > before + (size_t(1) << 20) ? "arena" : "heap");
        },
        out, &error, limits))
        << error;
    EXPECT_EQ(out, expected + " yes arena");
    EXPECT_EQ(orva::io::childArenaUsed(), 0u);
}

// Under a limit on address room the arena takes only part of it: a block too large for the arena
// still has room in the system's heap.
TEST(ChildProcess, TheArenaLeavesRoomUnderAnAddressLimit) {
    std::string out, error;
    ASSERT_TRUE(runInChildProcess(
        [] {
            size_t pages = 0;
            if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%zu", &pages) != 1)
                    pages = 0;
                std::fclose(f);
            }
            const rlimit limit{pages * size_t(::sysconf(_SC_PAGESIZE)) + (size_t(2) << 30), RLIM_INFINITY};
            if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                return std::string("no limit");
            orva::io::startChildArena();
            try {
                std::unique_ptr<char[]> block(new char[size_t(600) << 20]);
                block[0] = 1;
                return std::string("fits");
            } catch (const std::bad_alloc&) {
                return std::string("refused");
            }
        },
        out, &error))
        << error;
    if (out == "no limit")
        GTEST_SKIP() << "no address limit could be set here";
    EXPECT_EQ(out, "fits");
}

// Through shared memory and through the pipe (as on a system without shared memory), the same.
TEST(ChildProcess, HandsBackTheBytesOfTheWork) {
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared memory" : "pipe");
        orva::io::ChildProcessLimits limits;
        limits.sharedMemory = shared;
        std::string out, error;
        ASSERT_TRUE(runInChildProcess([] { return std::string("abc\0def", 7); }, out, &error, limits)) << error;
        EXPECT_EQ(out, std::string("abc\0def", 7));

        // Larger than any pipe buffer, so the parent must read while the child writes.
        std::string big(size_t(30) << 20, 'x');
        big[12345] = 'y';
        ASSERT_TRUE(runInChildProcess([&] { return big; }, out, &error, limits)) << error;
        EXPECT_TRUE(out == big);

        ASSERT_TRUE(runInChildProcess([] { return std::string(); }, out, &error, limits)) << error;
        EXPECT_TRUE(out.empty());

        // Written in place; a second allocation replaces the first.
        orva::io::ChildBytes bytes;
        const orva::io::ChildWork inPlace = [](const orva::io::ChildReport&, orva::io::ChildOutput& output) {
            output.allocate(5);
            char* room = output.allocate(size_t(3) << 20);
            if (!room)
                throw std::bad_alloc();
            std::memset(room, 'z', size_t(3) << 20);
            room[7] = 'q';
        };
        ASSERT_TRUE(runInChildProcess(inPlace, bytes, &error, limits)) << error;
        ASSERT_EQ(bytes.size(), size_t(3) << 20);
        EXPECT_EQ(std::string(bytes.data(), 9), "zzzzzzzqz");
        EXPECT_EQ(bytes.data()[bytes.size() - 1], 'z');
        orva::io::ChildBytes moved = std::move(bytes);
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(moved.size(), size_t(3) << 20);
        moved.clear();
        EXPECT_TRUE(moved.empty());
    }
}

// A child that keeps a way to change its result after handing it over (here: a writable mapping
// of its shared memory of its own) is refused: the parent only reads what can no longer change.
TEST(ChildProcess, AResultTheChildCouldStillChangeIsRefused) {
    const orva::io::ChildWork keepsWriting = [](const orva::io::ChildReport&, orva::io::ChildOutput& output) {
        char* room = output.allocate(1 << 20);
        if (!room)
            throw std::bad_alloc();
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
            if (target.rfind("/memfd:", 0) != 0)
                continue;
            const int fd = std::stoi(entry.path().filename().string());
            if (::mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) != MAP_FAILED)
                return;
        }
        ::_exit(9); // no shared memory here: nothing to test
    };
    orva::io::ChildBytes bytes;
    std::string error;
    EXPECT_FALSE(runInChildProcess(keepsWriting, bytes, &error));
    if (error == "exited with status 9")
        GTEST_SKIP() << "this system gives children no shared memory";
    EXPECT_EQ(error, "could not hand over its result");
    EXPECT_TRUE(bytes.empty());
}

// The child's state is its own: what it changes does not reach the parent.
TEST(ChildProcess, ChangesInTheChildStayThere) {
    int counter = 1;
    std::string out;
    ASSERT_TRUE(runInChildProcess(
        [&] {
            counter = 2;
            return std::to_string(counter);
        },
        out));
    EXPECT_EQ(out, "2");
    EXPECT_EQ(counter, 1);
}

TEST(ChildProcess, CrashesAndEarlyExitsAreReportedNotShared) {
    struct Case {
        const char* what;
        std::function<std::string()> work;
        const char* reason;
    } cases[] = {
        {"abort", []() -> std::string { std::abort(); }, "crashed (signal 6"},
        {"segfault", []() -> std::string { writeThroughNull(); }, "crashed (signal 11"},
        {"exit", []() -> std::string { ::_exit(3); }, "exited with status 3"},
        {"throw", []() -> std::string { throw std::runtime_error("no"); }, "unexpected internal error"},
    };
    for (const Case& c : cases) {
        std::string out = "stale", error;
        EXPECT_FALSE(runInChildProcess(c.work, out, &error)) << c.what;
        EXPECT_TRUE(contains(error, c.reason)) << c.what << ": " << error;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(ChildProcess, WorkThatTakesTooLongIsStopped) {
    std::string out, error;
    orva::io::ChildProcessLimits limits;
    limits.timeoutSeconds = 1;
    EXPECT_FALSE(runInChildProcess(
        [] {
            ::sleep(30);
            return std::string("late");
        },
        out, &error, limits));
    EXPECT_EQ(error, "was stopped after running for 1 seconds");
    EXPECT_TRUE(out.empty());
}

// Reports arrive in order while the work runs; a caller that says stop gets the child killed and
// reaped, even one that would never finish by itself.
TEST(ChildProcess, ProgressIsHeardAndCancelStopsTheChild) {
    std::vector<std::pair<int, float>> heard;
    orva::io::ChildProcessLimits limits;
    limits.progress = [&](uint8_t phase, float fraction) {
        if (fraction >= 0.0f)
            heard.emplace_back(phase, fraction);
        return true;
    };
    const std::function<std::string(const orva::io::ChildReport&)> counted = [](const orva::io::ChildReport& report) {
        report(0, 0.25f);
        report(1, 0.5f);
        report(2, 1.0f);
        return std::string("done");
    };
    std::string out, error;
    ASSERT_TRUE(runInChildProcess(counted, out, &error, limits)) << error;
    EXPECT_EQ(out, "done");
    EXPECT_EQ(heard, (std::vector<std::pair<int, float>>{{0, 0.25f}, {1, 0.5f}, {2, 1.0f}}));

    limits.progress = [](uint8_t phase, float) { return phase < 1; };
    const std::function<std::string(const orva::io::ChildReport&)> endless = [](const orva::io::ChildReport& report) {
        report(1, 0.0f);
        for (;;)
            ::pause();
        return std::string();
    };
    EXPECT_FALSE(runInChildProcess(endless, out, &error, limits));
    EXPECT_EQ(error, "was cancelled");
    EXPECT_TRUE(out.empty());
}
