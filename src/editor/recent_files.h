#pragma once

#include <string>
#include <vector>

// The list behind File > Open Recent: projects (their folders) and scenes outside projects,
// newest first.
namespace orva {

// Puts `path` at the front of `list`, dropping an older entry equal to it and the oldest entries
// beyond `maxCount`. An empty `path` leaves the list as it is. True when the list changed.
bool pushRecentFile(std::vector<std::string>& list, const std::string& path, size_t maxCount);

} // namespace orva
