#pragma once

#include <csignal>
#include <sys/resource.h>

namespace orva::test {

// While this lives, a write that would make a file larger than `bytes` fails ("File too large"),
// part-way through as on a disk that fills up, without root or a file system of its own. The
// limit holds for the whole process: use it where no other thread writes files.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previous_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        active_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        if (active_) {
            rlimit lowered = saved_;
            lowered.rlim_cur = bytes;
            active_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        }
    }
    ~FileSizeLimit() {
        if (active_)
            ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set: skip the case then.
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
    bool active_ = false;
};

} // namespace orva::test
