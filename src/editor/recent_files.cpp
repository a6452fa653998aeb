/*
 * Moves a path to the front of a duplicate-free list capped at maxCount.
 */
#include "editor/recent_files.h"

#include <algorithm>

namespace orva {

bool pushRecentFile(std::vector<std::string>& list, const std::string& path, size_t maxCount) {
    // Already first and within maxCount: nothing to change.
    if (path.empty() || (!list.empty() && list.front() == path && list.size() <= maxCount))
        return false;
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    list.insert(list.begin(), path);
    if (list.size() > maxCount)
        list.resize(maxCount);
    return true;
}

} // namespace orva
