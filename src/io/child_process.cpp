#include "io/child_process.h"
#include "io/file_utils.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>
#include <fcntl.h>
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
// 8-byte length and the result's bytes.
constexpr char kProgressTag = 'P';
constexpr char kResultTag = 'R';
constexpr size_t kProgressRecord = 1 + 1 + sizeof(float);

// The child: run the work and send its result. Never returns.
[[noreturn]] void childMain(int writeFd, pid_t parent, const std::function<std::string(const ChildReport&)>& work) {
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
    std::string bytes;
    try {
        bytes = work(report);
    } catch (...) {
        ::_exit(kChildThrew);
    }
    const uint64_t size = bytes.size();
    char header[9] = {kResultTag};
    std::memcpy(header + 1, &size, sizeof(size));
    if (!writeAll(writeFd, header, sizeof(header)) || !writeAll(writeFd, bytes.data(), bytes.size()))
        ::_exit(kChildWriteFailed);
    // The parent sees the end of the bytes now, not only after the kernel has torn down this
    // process's memory (which it does before closing descriptors on exit).
    ::close(writeFd);
    ::_exit(0);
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

bool runInChildProcess(const std::function<std::string()>& work, std::string& output, std::string* error,
                       const ChildProcessLimits& limits) {
    return runInChildProcess([&](const ChildReport&) { return work(); }, output, error, limits);
}

bool runInChildProcess(const std::function<std::string(const ChildReport&)>& work, std::string& output,
                       std::string* error, const ChildProcessLimits& limits) {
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
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        setError(error, std::string("could not be started: ") + std::strerror(err));
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        childMain(fds[1], parent, work);
    }
    ::close(fds[1]);

    // Read until the child closes its end (it exits right after writing), or time runs out.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.timeoutSeconds);
    // Small records go through `record`; the result's bytes are read straight into `output`.
    char record[9];
    size_t recordFill = 0, filled = 0;
    bool inResult = false; // the result's header is complete: bytes now belong to `output`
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
            if (filled == output.size() && filled < expected)
                output.resize(size_t(std::min<uint64_t>(expected, std::max<uint64_t>(filled * 2, uint64_t(1) << 28))));
            target = filled < output.size() ? output.data() + filled : spare;
            room = filled < output.size() ? output.size() - filled : sizeof(spare);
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
        if (record[0] != kProgressTag && record[0] != kResultTag) {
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
        } else if (record[0] == kResultTag && recordFill == sizeof(record)) {
            std::memcpy(&expected, record + 1, sizeof(expected));
            inResult = true;
        }
    }
    output.resize(filled);
    ::close(fds[0]);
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
