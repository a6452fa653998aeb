#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orva::test {

// Makes file permissions bite for the calling thread while it lives, as they do for a normal
// user. Root ignores them through two capabilities (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH); the
// thread drops those from its effective set and takes them back at the end. Capabilities are per
// thread, and the editor's file work runs on the test's thread. `active()` is false when
// permissions still do not apply (a root without a way to drop them): skip the case then.
class PermissionsApply {
public:
    PermissionsApply() {
        if (::geteuid() != 0) {
            active_ = true;
            return;
        }
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, lowered) == 0;
        active_ = dropped_;
    }
    ~PermissionsApply() {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

    bool active() const { return active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
    bool active_ = false;
};

} // namespace orva::test
