#pragma once

#include <string>

namespace orva {

// What an idle editor last saw of the things that change outside its frames: whether the game
// server ran and the Explorer's folder with its modification time.
struct IdleWatch {
    bool serving = false;
    std::string folder;
    long long folderStamp = 0; // nanoseconds; 0 when the folder could not be read
};

// True when `serving` differs from what `watch` saw or a file was added, removed or renamed in
// `folder` since the last call (a folder seen for the first time is no change); `watch` then
// holds what is seen now.
bool watchOutside(IdleWatch& watch, bool serving, const std::string& folder);

} // namespace orva
