#pragma once

#include <string>
#include <vector>

#include "io/recovery_files.h"

namespace orva {

// The crash-recovery prompt and the "Recover Auto-Save" window between frames.
struct RecoveryState {
    // The prompt: the newest copy left by an editor that ended without quitting, shown once the
    // splash has gone; the locks of those editors are removed once the user has chosen.
    bool promptPending = false;
    io::RecoveryEntry candidate;
    std::vector<std::string> staleLocks;
    // The window listing every recovery file, read again each time it opens.
    bool listOpen = false;
    std::vector<io::RecoveryEntry> listed;
};

} // namespace orva
