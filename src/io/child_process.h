#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Running untrusted work (a third-party parser on a file the user picked) where its crashes
// cannot reach the editor: in a forked copy of this process that hands back one block of bytes.
namespace orva::io {

// How the work in the child says how far it got: a phase number of the caller's choosing and the
// fraction of it done (0..1, or negative when unknown). Each call is one small write to the parent.
using ChildReport = std::function<void(uint8_t phase, float fraction)>;

struct ChildProcessLimits {
    // Work still running after this long is killed and counts as a failure.
    int timeoutSeconds = 600;
    // Called in the parent with each report of the child, and about every 50 ms in between with
    // the last one (phase 0, fraction -1 before the first), so a caller can draw progress and
    // offer Cancel. Returning false stops the child: it is killed and reaped before the call
    // returns, with the error "was cancelled".
    std::function<bool(uint8_t phase, float fraction)> progress;
    // False: the result always comes through the pipe, as on systems that cannot share memory.
    bool sharedMemory = true;
    // The work allocates from an arena that keeps most freed memory until the child exits (see
    // child_arena.h): much faster for work that builds a large structure and exits, wasteful for
    // work that frees a lot.
    bool arena = false;
};

// The bytes a child handed over. Large results stay in the memory the child filled, shared and
// sealed before the parent looks at them, so nobody can change them any more and reading them
// costs no copy; results that came through the pipe live in this process's memory.
class ChildBytes {
public:
    ChildBytes() = default;
    ChildBytes(ChildBytes&& other) noexcept;
    ChildBytes& operator=(ChildBytes&& other) noexcept;
    ChildBytes(const ChildBytes&) = delete;
    ChildBytes& operator=(const ChildBytes&) = delete;
    ~ChildBytes() { clear(); }

    const char* data() const { return mapped_ ? static_cast<const char*>(mapped_) : owned_.data(); }
    size_t size() const { return mapped_ ? mappedSize_ : owned_.size(); }
    bool empty() const { return size() == 0; }
    // Gives the memory back; the bytes are empty afterwards.
    void clear();

private:
    friend struct ChildBytesAccess;
    std::string owned_;
    void* mapped_ = nullptr;
    size_t mappedSize_ = 0;
};

// Where work in the child puts its result.
class ChildOutput {
public:
    // Room for the `size` bytes of the result, for the work to fill before it returns. The parent
    // reads them where they are when the system shares memory between processes, else they go
    // through the pipe. Null when not even that memory could be had. A later call replaces the
    // room of an earlier one; work that never calls this hands back no bytes.
    virtual char* allocate(size_t size) = 0;

protected:
    ~ChildOutput() = default;
};

using ChildWork = std::function<void(const ChildReport& report, ChildOutput& output)>;

// Runs `work` in a child process and hands the bytes it wrote into `output`. Everything else is
// as for the forms below, which copy the bytes into a string.
bool runInChildProcess(const ChildWork& work, ChildBytes& output, std::string* error = nullptr,
                       const ChildProcessLimits& limits = {});

// Runs `work` in a child process and moves the bytes it returned into `output`.
// Returns false and fills `error` (when given) with a short predicate for a sentence about the
// child, without a full stop ("crashed (signal 11: Segmentation fault)", "exited with status 3",
// "was stopped after running for 600 seconds"), when the child could not be started,
// crashed, exited before handing over all of its bytes, or ran out of time; `output` is then
// empty. The child ends with _exit: it runs no destructors or exit handlers and flushes no
// stdio buffers, so nothing the parent owns (files, windows, GL contexts) is touched twice.
// Exceptions thrown by `work` count as a failure. Only the calling thread exists in the child,
// so `work` must not wait for locks that other threads of this process may hold.
// A child that handed over all of its bytes is not waited for: it is reaped once it has exited,
// by this or a later call.
bool runInChildProcess(const std::function<std::string()>& work, std::string& output, std::string* error = nullptr,
                       const ChildProcessLimits& limits = {});
// The same for work that reports its progress.
bool runInChildProcess(const std::function<std::string(const ChildReport&)>& work, std::string& output,
                       std::string* error = nullptr, const ChildProcessLimits& limits = {});

} // namespace orva::io
