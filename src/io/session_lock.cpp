/*
 * Keeps one lock file per running editor and finds what editors that are gone left behind. A
 * process is named by its pid plus its start tick read from /proc/<pid>/stat, so processAlive can
 * tell a reused pid from the process that wrote the lock. writeSessionLock stores that pair as the
 * text "pid start\n" and parseLock reads it back. staleSessionLocks lists the locks whose pair
 * fails processAlive. removeStaleTemporaryFiles takes a pid from a '.tmp' file name, borrows the
 * start time from that pid's lock when there is one, and deletes the file when its owner is gone.
 */
#include "io/session_lock.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string_view>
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
    // close + 2 skips the ')' and the space after it; when that reaches the end there are no
    // fields to scan.
    if (close == std::string::npos || close + 2 >= stat.size())
        return 0;
    unsigned long long start = 0;
    // Skips field 3 (the state letter) and fields 4 to 21, so %llu lands on field 22; anything but
    // exactly one assignment gives 0.
    if (std::sscanf(stat.c_str() + close + 2,
                    "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu", &start) != 1)
        return 0;
    return start;
}

bool parseLock(const std::string& text, ProcessIdentity& out) {
    long long pid = 0;
    unsigned long long start = 0;
    // Only the pid is required: the text "42" alone parses with start 0, which processAlive treats
    // as unknown and checks by pid only. Pids outside 1..INT32_MAX are rejected before the
    // narrowing cast.
    if (std::sscanf(text.c_str(), "%lld %llu", &pid, &start) < 1 || pid <= 0 || pid > INT32_MAX)
        return false;
    out.pid = int32_t(pid);
    out.start = start;
    return true;
}

// The process id that ends the stem of `name` after a '_' or '-' ("x_42.autosave" gives 42); 0 when
// there is none.
int32_t trailingProcessId(const std::string& name) {
    const size_t dot = name.rfind('.');
    // A leading dot (dot == 0, as in ".42") is not taken for an extension, so the whole name stays
    // the stem.
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    size_t digits = stem.size();
    while (digits > 0 && stem[digits - 1] >= '0' && stem[digits - 1] <= '9')
        --digits;
    // Rejects a stem without trailing digits, one made only of digits, digits not preceded by '_'
    // or '-', and runs of more than 9 digits, which keeps std::stol within int32 range. Example:
    // in "Level_ab_4242" digits stops at 9, just after '_', giving 4242; "session4242" gives 0.
    if (digits == stem.size() || digits == 0 || (stem[digits - 1] != '_' && stem[digits - 1] != '-') ||
        stem.size() - digits > 9)
        return 0;
    return int32_t(std::stol(stem.substr(digits)));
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
    // Without a recorded start time the pid alone decides.
    if (process.start == 0)
        return true;
    const uint64_t start = processStartTicks(process.pid);
    // When /proc cannot be read now, the process still counts as alive; a different start time
    // means the pid now belongs to another process.
    return start == 0 || start == process.start;
}

bool writeSessionLock(const std::string& folder, std::string* lockPath, std::string* error) {
    std::error_code ec;
    // Failure here is ignored; a folder that cannot be made shows up as a failed write below.
    fs::create_directories(pathFromUtf8(folder), ec);
    const ProcessIdentity self = currentProcess();
    // The pid in the name is what trailingProcessId recovers from "session-<pid>.lock.tmp" if this
    // write is cut short.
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
    // A folder that cannot be opened, or an error while iterating, ends the scan with what was
    // found so far.
    for (fs::directory_iterator it(pathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = pathToUtf8(it->path().filename());
        // A leftover "session-<pid>.lock.tmp" has the extension ".tmp", so it is not taken for a
        // lock here.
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

std::vector<std::string> removeStaleTemporaryFiles(const std::string& folder) {
    constexpr std::string_view kTemporary = ".tmp";
    std::vector<std::string> removed;
    std::error_code ec;
    for (fs::directory_iterator it(pathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = pathToUtf8(it->path().filename());
        std::error_code typeEc;
        if (name.size() <= kTemporary.size() || name.compare(name.size() - kTemporary.size(), kTemporary.size(), kTemporary) != 0 ||
            !it->is_regular_file(typeEc))
            continue;
        ProcessIdentity owner;
        // Example: "Level_<hash>_4242.autosave.tmp" minus ".tmp" is "Level_<hash>_4242.autosave",
        // whose stem ends in "_4242".
        owner.pid = trailingProcessId(name.substr(0, name.size() - kTemporary.size()));
        if (owner.pid <= 0)
            continue;
        // The owner's lock tells its start time, so a pid the system gave to another process since
        // does not keep the file.
        std::string lockText;
        ProcessIdentity locked;
        // The pid check rejects a lock whose text names another process; then start stays 0 and
        // the pid alone decides.
        if (readFile(pathToUtf8(pathFromUtf8(folder) / ("session-" + std::to_string(owner.pid) + ".lock")), lockText) &&
            parseLock(lockText, locked) && locked.pid == owner.pid)
            owner.start = locked.start;
        if (processAlive(owner))
            continue;
        std::error_code removeEc;
        // A file that cannot be removed is left out of the result.
        if (fs::remove(it->path(), removeEc))
            removed.push_back(pathToUtf8(it->path()));
    }
    return removed;
}

} // namespace orva::io
