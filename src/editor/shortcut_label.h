#pragma once

#include <string>

namespace orva {

// The label of a chord with the primary modifier: "Cmd+" + key on macOS, "Ctrl+" + key elsewhere
// (ImGui's Ctrl modifier is the Command key on macOS).
inline std::string shortcutLabel(const char* key) {
#ifdef __APPLE__
    return std::string("Cmd+") + key;
#else
    return std::string("Ctrl+") + key;
#endif
}

} // namespace orva
