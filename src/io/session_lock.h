#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The lock file a running editor keeps beside the recovery files: "session-<pid>.lock" holding its
// process id and start time. A clean quit removes it; a lock whose process is gone says that an
// editor ended without quitting, so its recovery files are offered back. Each editor has its own
// lock, so two editors running at once never take each other's recovery files.
namespace orva::io {

// A process as the locks and recovery files name it: the pid and when the process started (clock
// ticks since boot, from /proc; 0 when unknown), so a pid the system has since reused for another
// process does not count as the same editor.
struct ProcessIdentity {
    int32_t pid = 0;
    uint64_t start = 0;
};

// This process.
ProcessIdentity currentProcess();

// The process is running (with the same start time, when both are known).
bool processAlive(const ProcessIdentity& process);

// Writes this process's lock into `folder` (created when missing); false with one sentence when it
// cannot be written. `lockPath` receives the lock's path.
bool writeSessionLock(const std::string& folder, std::string* lockPath, std::string* error = nullptr);

// The locks in `folder` whose process is gone (a lock that does not read counts as gone), each
// with the path of its file.
struct StaleLock {
    std::string file;
    ProcessIdentity process;
};
std::vector<StaleLock> staleSessionLocks(const std::string& folder);

// Removes from `folder` what writes of editors that are gone left behind: the temporary file of an
// atomic write ("<name>.tmp") cut short by a kill or a crash. Such a file belongs to the process
// whose id ends the stem of <name> after a '_' or '-' (recovery files and session locks carry it:
// "Level_<hash>_4242.autosave.tmp", "session-4242.lock.tmp"), with the start time of that
// process's lock in `folder` when there is one. A file of a process that still runs, and a file
// whose name carries no process id, are left alone: another editor may be writing it. Returns the
// paths removed.
std::vector<std::string> removeStaleTemporaryFiles(const std::string& folder);

} // namespace orva::io
