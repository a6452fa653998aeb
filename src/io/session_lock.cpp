#include "io/session_lock.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/types.h>
#include <unistd.h>

#include "io/file_utils.h"

namespace orva::io {

namespace {

namespace fs = std::filesystem;

// Field 22 of /proc/<pid>/stat: the start time in clock ticks since boot; 0 when unreadable.
uint64_t processStartTicks(int32_t pid) {
    std::string stat;
    if (!readFile("/proc/" + std::to_string(pid) + "/stat", stat))
        return 0;
    // The fields after the command name (which may hold spaces and parentheses) follow the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return 0;
    unsigned long long start = 0;
    if (std::sscanf(stat.c_str() + close + 2,
                    "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu", &start) != 1)
        return 0;
    return start;
}

bool parseLock(const std::string& text, ProcessIdentity& out) {
    long long pid = 0;
    unsigned long long start = 0;
    if (std::sscanf(text.c_str(), "%lld %llu", &pid, &start) < 1 || pid <= 0 || pid > INT32_MAX)
        return false;
    out.pid = int32_t(pid);
    out.start = start;
    return true;
}

} // namespace

ProcessIdentity currentProcess() {
    ProcessIdentity self;
    self.pid = int32_t(::getpid());
    self.start = processStartTicks(self.pid);
    return self;
}

bool processAlive(const ProcessIdentity& process) {
    if (process.pid <= 0)
        return false;
    // EPERM: the process exists but belongs to someone else.
    if (::kill(pid_t(process.pid), 0) != 0 && errno != EPERM)
        return false;
    if (process.start == 0)
        return true;
    const uint64_t start = processStartTicks(process.pid);
    return start == 0 || start == process.start;
}

bool writeSessionLock(const std::string& folder, std::string* lockPath, std::string* error) {
    std::error_code ec;
    fs::create_directories(pathFromUtf8(folder), ec);
    const ProcessIdentity self = currentProcess();
    const std::string path = pathToUtf8(pathFromUtf8(folder) / ("session-" + std::to_string(self.pid) + ".lock"));
    const std::string text = std::to_string(self.pid) + " " + std::to_string(self.start) + "\n";
    if (!writeFileAtomic(path, text.data(), text.size(), error))
        return false;
    if (lockPath)
        *lockPath = path;
    return true;
}

std::vector<StaleLock> staleSessionLocks(const std::string& folder) {
    std::vector<StaleLock> stale;
    std::error_code ec;
    for (fs::directory_iterator it(pathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = pathToUtf8(it->path().filename());
        if (name.rfind("session-", 0) != 0 || it->path().extension() != ".lock")
            continue;
        StaleLock lock;
        lock.file = pathToUtf8(it->path());
        std::string text;
        // A lock cut short or emptied names no live process.
        if (readFile(lock.file, text) && parseLock(text, lock.process) && processAlive(lock.process))
            continue;
        stale.push_back(std::move(lock));
    }
    return stale;
}

} // namespace orva::io
