#include "io/child_process.h"
#include "io/child_arena.h"
#include "io/file_utils.h"
#include "io/memory_pages.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace orva::io {

namespace {

// Exit statuses of the child; anything else (or a signal) means it did not get that far.
constexpr int kChildThrew = 70;
constexpr int kChildWriteFailed = 71;

// The child's records on the pipe: 'P', the phase byte and a float fraction; then once, 'R', an
// 8-byte length and the result's bytes, or 'S' and the length of the result in shared memory.
constexpr char kProgressTag = 'P';
constexpr char kResultTag = 'R';
constexpr char kSharedTag = 'S';
constexpr size_t kProgressRecord = 1 + 1 + sizeof(float);
constexpr size_t kResultRecord = 1 + sizeof(uint64_t);

#ifdef __linux__
// Shared memory the parent reads only once the child can no longer write, grow or shrink it.
constexpr int kSeals = F_SEAL_SEAL | F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW;
#endif

bool writeRecord(int fd, char tag, uint64_t size) {
    char record[kResultRecord] = {tag};
    std::memcpy(record + 1, &size, sizeof(size));
    return writeAll(fd, record, sizeof(record));
}

// The child's side of ChildOutput: the shared memory in `fd` when there is one and the system
// gives the room, else a buffer that goes through the pipe.
class ChildResult final : public ChildOutput {
public:
    explicit ChildResult(int fd) : fd_(fd) {}

    char* allocate(size_t size) override {
        release();
        if (size > 0 && mapShared(size))
            return static_cast<char*>(mapped_);
        try {
            buffer_.assign(size, '\0');
        } catch (const std::bad_alloc&) {
            buffer_ = std::string();
            return nullptr;
        }
        return buffer_.data();
    }

    // Seals and announces the shared memory, or writes the buffer.
    bool send(int writeFd) {
#ifdef __linux__
        if (mapped_) {
            const size_t size = mappedSize_;
            ::munmap(mapped_, size); // sealing against writes needs every writable mapping gone
            mapped_ = nullptr;
            return ::fcntl(fd_, F_ADD_SEALS, kSeals) == 0 && writeRecord(writeFd, kSharedTag, size);
        }
#endif
        return writeRecord(writeFd, kResultTag, buffer_.size()) && writeAll(writeFd, buffer_.data(), buffer_.size());
    }

private:
    bool mapShared(size_t size) {
#ifdef __linux__
        if (fd_ < 0 || ::ftruncate(fd_, off_t(size)) != 0)
            return false;
        // The memory is claimed up front: a write to shared memory that the system cannot back
        // would kill the process, where a refusal here falls back to the pipe. Mapping it in on
        // two threads claims it fastest; where the system cannot, fallocate claims it.
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (p != MAP_FAILED && !mapInPages(p, size) && ::fallocate(fd_, 0, 0, off_t(size)) != 0) {
            ::munmap(p, size);
            p = MAP_FAILED;
        }
        if (p == MAP_FAILED) {
            (void)::ftruncate(fd_, 0);
            return false;
        }
        mapped_ = p;
        mappedSize_ = size;
        return true;
#else
        (void)size;
        return false;
#endif
    }

    void release() {
        if (mapped_) {
            ::munmap(mapped_, mappedSize_);
            mapped_ = nullptr;
            (void)::ftruncate(fd_, 0);
        }
        buffer_ = std::string();
    }

    int fd_;
    void* mapped_ = nullptr;
    size_t mappedSize_ = 0;
    std::string buffer_;
};

// The child: run the work and send its result. Never returns.
[[noreturn]] void childMain(int writeFd, int sharedFd, pid_t parent, const ChildWork& work, bool arena) {
#ifdef __linux__
    // Do not outlive an editor that is killed while we read.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(kChildWriteFailed);
#else
    (void)parent;
#endif
    const ChildReport report = [writeFd](uint8_t phase, float fraction) {
        char record[kProgressRecord] = {kProgressTag, char(phase)};
        std::memcpy(record + 2, &fraction, sizeof(float));
        if (!writeAll(writeFd, record, sizeof(record)))
            ::_exit(kChildWriteFailed);
    };
#ifdef __GLIBC__
    // Memory the parent had freed but kept would be the first choice for this process's own
    // allocations, and each of its pages is copied when first written here. Handed back, it gives
    // way to fresh pages, which cost less than the copies. The parent's memory stays as it was.
    ::malloc_trim(0);
#endif
    if (arena)
        (void)startChildArena();
    ChildResult result(sharedFd);
    try {
        work(report, result);
    } catch (...) {
        ::_exit(kChildThrew);
    }
    if (!result.send(writeFd))
        ::_exit(kChildWriteFailed);
    // The parent sees the end of the bytes now, not only after the kernel has torn down this
    // process's memory (which it does before closing descriptors on exit).
    ::close(writeFd);
    ::_exit(0);
}

// Maps a child's sealed result of `size` bytes; false when the memory is not sealed against
// every change or not of that size.
bool mapSealedResult(int fd, uint64_t size, void*& mapped) {
#ifdef __linux__
    struct stat info {};
    if (fd < 0 || size == 0 || (::fcntl(fd, F_GET_SEALS) & kSeals) != kSeals || ::fstat(fd, &info) != 0 ||
        uint64_t(info.st_size) != size || size > SIZE_MAX)
        return false;
    void* p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED)
        return false;
    mapped = p;
    return true;
#else
    (void)fd;
    (void)size;
    (void)mapped;
    return false;
#endif
}

// Children that handed over all of their bytes are reaped when they are done, without waiting:
// their exit status no longer matters, and tearing down a large address space takes a while.
std::mutex gFinishedMutex;
std::vector<pid_t> gFinished;

void reapFinishedChildren() {
    std::lock_guard<std::mutex> lock(gFinishedMutex);
    std::vector<pid_t> running;
    for (pid_t pid : gFinished) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == 0 || (r < 0 && errno == EINTR))
            running.push_back(pid);
    }
    gFinished.swap(running);
}

void reapLater(pid_t pid) {
    std::lock_guard<std::mutex> lock(gFinishedMutex);
    gFinished.push_back(pid);
}

std::string describeStatus(int status) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = ::strsignal(sig);
        return "crashed (signal " + std::to_string(sig) + (name ? std::string(": ") + name : std::string()) + ")";
    }
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
        case kChildThrew:
            return "failed with an unexpected internal error";
        case kChildWriteFailed:
            return "could not hand over its result";
        default:
            return "exited with status " + std::to_string(WEXITSTATUS(status));
        }
    }
    return "ended in an unknown way";
}

pid_t waitForChild(pid_t pid, int& status) {
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    return r;
}

} // namespace

ChildBytes::ChildBytes(ChildBytes&& other) noexcept { *this = std::move(other); }

ChildBytes& ChildBytes::operator=(ChildBytes&& other) noexcept {
    if (this != &other) {
        clear();
        owned_ = std::move(other.owned_);
        mapped_ = std::exchange(other.mapped_, nullptr);
        mappedSize_ = std::exchange(other.mappedSize_, 0);
        other.owned_.clear();
    }
    return *this;
}

void ChildBytes::clear() {
    if (mapped_)
        ::munmap(mapped_, mappedSize_);
    mapped_ = nullptr;
    mappedSize_ = 0;
    owned_ = std::string();
}

// Lets runInChildProcess fill in the bytes.
struct ChildBytesAccess {
    static std::string& owned(ChildBytes& b) { return b.owned_; }
    static void setMapped(ChildBytes& b, void* mapped, size_t size) {
        b.clear();
        b.mapped_ = mapped;
        b.mappedSize_ = size;
    }
};

bool runInChildProcess(const std::function<std::string()>& work, std::string& output, std::string* error,
                       const ChildProcessLimits& limits) {
    return runInChildProcess([&](const ChildReport&) { return work(); }, output, error, limits);
}

bool runInChildProcess(const std::function<std::string(const ChildReport&)>& work, std::string& output,
                       std::string* error, const ChildProcessLimits& limits) {
    output.clear();
    ChildBytes bytes;
    const ChildWork copied = [&](const ChildReport& report, ChildOutput& out) {
        const std::string result = work(report);
        char* room = out.allocate(result.size());
        if (!room)
            throw std::bad_alloc();
        if (!result.empty())
            std::memcpy(room, result.data(), result.size());
    };
    if (!runInChildProcess(copied, bytes, error, limits))
        return false;
    output.assign(bytes.data(), bytes.size());
    return true;
}

bool runInChildProcess(const ChildWork& work, ChildBytes& output, std::string* error,
                       const ChildProcessLimits& limits) {
    output.clear();
    reapFinishedChildren();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        setError(error, std::string("could not be started: ") + std::strerror(errno));
        return false;
    }
#ifdef F_SETPIPE_SZ
    ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20); // fewer trips for large results; the default is fine too
#endif
    // Where the child may put a large result; without it everything goes through the pipe.
    int sharedFd = -1;
#ifdef __linux__
    if (limits.sharedMemory)
        sharedFd = ::memfd_create("orva-child-result", MFD_CLOEXEC | MFD_ALLOW_SEALING);
#endif
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        if (sharedFd >= 0)
            ::close(sharedFd);
        setError(error, std::string("could not be started: ") + std::strerror(err));
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        childMain(fds[1], sharedFd, parent, work, limits.arena);
    }
    ::close(fds[1]);

    // Read until the child closes its end (it exits right after writing), or time runs out.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.timeoutSeconds);
    std::string& owned = ChildBytesAccess::owned(output);
    // Small records go through `record`; the result's bytes are read straight into `owned`.
    char record[kResultRecord];
    size_t recordFill = 0, filled = 0;
    bool inResult = false; // the result's record is complete: bytes now belong to `owned`
    bool shared = false;   // ... and they are in the shared memory, mapped into `output`
    uint64_t expected = 0;
    uint8_t phase = 0;
    float fraction = -1.0f;
    bool timedOut = false, readFailed = false, overflow = false, cancelled = false, badRecord = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int wait = limits.progress ? 50 : 60'000;
        const int ready = ::poll(&p, 1, int(std::min<long long>(left, wait)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            readFailed = true;
            break;
        }
        if (ready == 0) {
            if (limits.progress && !limits.progress(phase, fraction)) {
                cancelled = true;
                break;
            }
            continue;
        }
        char* target;
        size_t room;
        char spare[4096];
        if (!inResult) {
            // The tag first, then the rest of its record.
            const size_t need = recordFill == 0 ? 1 : (record[0] == kProgressTag ? kProgressRecord : sizeof(record));
            target = record + recordFill;
            room = need - recordFill;
        } else {
            // Room for the announced size at once (up to 256 MiB; beyond that it grows as bytes come).
            if (!shared && filled == owned.size() && filled < expected)
                owned.resize(size_t(std::min<uint64_t>(expected, std::max<uint64_t>(filled * 2, uint64_t(1) << 28))));
            const bool fits = !shared && filled < owned.size();
            target = fits ? owned.data() + filled : spare;
            room = fits ? owned.size() - filled : sizeof(spare);
        }
        const ssize_t n = ::read(fds[0], target, room);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            readFailed = true;
            break;
        }
        if (n == 0)
            break;
        if (inResult) {
            if (target == spare)
                overflow = true; // more than announced
            else
                filled += size_t(n);
            continue;
        }
        recordFill += size_t(n);
        if (record[0] != kProgressTag && record[0] != kResultTag && record[0] != kSharedTag) {
            badRecord = true;
            break;
        }
        if (record[0] == kProgressTag && recordFill == kProgressRecord) {
            phase = uint8_t(record[1]);
            std::memcpy(&fraction, record + 2, sizeof(float));
            recordFill = 0;
            if (limits.progress && !limits.progress(phase, fraction)) {
                cancelled = true;
                break;
            }
        } else if (record[0] != kProgressTag && recordFill == sizeof(record)) {
            std::memcpy(&expected, record + 1, sizeof(expected));
            inResult = true;
            if (record[0] == kSharedTag) {
                void* mapped = nullptr;
                if (!mapSealedResult(sharedFd, expected, mapped)) {
                    badRecord = true;
                    break;
                }
                ChildBytesAccess::setMapped(output, mapped, size_t(expected));
                shared = true;
                filled = size_t(expected);
            }
        }
    }
    if (!shared)
        owned.resize(filled);
    ::close(fds[0]);
    if (sharedFd >= 0)
        ::close(sharedFd); // a mapping keeps the memory
    if (timedOut || readFailed || cancelled || badRecord)
        ::kill(pid, SIGKILL);

    const bool complete = inResult && expected == filled && !overflow;
    if (complete && !timedOut && !readFailed && !cancelled) {
        reapLater(pid);
        reapFinishedChildren();
        return true;
    }
    output.clear();
    int status = 0;
    if (waitForChild(pid, status) < 0) {
        setError(error, std::string("could not be waited for: ") + std::strerror(errno));
        return false;
    }
    if (cancelled) {
        setError(error, "was cancelled");
        return false;
    }
    if (timedOut) {
        setError(error, "was stopped after running for " + std::to_string(limits.timeoutSeconds) + " seconds");
        return false;
    }
    if (readFailed || badRecord) {
        setError(error, "could not hand over its result");
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        setError(error, describeStatus(status));
    else
        setError(error, "ended without handing over its whole result");
    return false;
}

} // namespace orva::io
