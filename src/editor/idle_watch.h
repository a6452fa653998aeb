#pragma once

#include <cstdint>
#include <string>

namespace orva {

// What an idle editor last saw of the things that change outside its frames: whether the game
// server ran and the Explorer's folder with its modification time.
struct IdleWatch {
    bool serving = false;
    std::string folder;
    long long folderStamp = 0; // nanoseconds; 0 when the folder could not be read
};

// Who has the keyboard, as the end of the last frames saw it: a hash of the open popups, and how
// many more frames typed keys wait for the owner to settle.
struct KeyboardOwner {
    uint64_t popups = 0;
    int settleFrames = 0;
};

// True when `serving` differs from what `watch` saw or a file was added, removed or renamed in
// `folder` since the last call (a folder seen for the first time is no change); `watch` then
// holds what is seen now.
bool watchOutside(IdleWatch& watch, bool serving, const std::string& folder);

} // namespace orva
