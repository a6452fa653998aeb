#pragma once

#include <imgui.h>

// Sizes written in interface points (the size at 100 % on an ordinary display) become pixels by
// the interface scale: the display's scale times the user's "Interface scale", which the theme puts
// into the style's font scales. Fonts, paddings and spacing follow it already; a panel that draws
// with a fixed width or radius of its own multiplies it by uiScale().
namespace orva {

inline float uiScale() {
    const ImGuiStyle& style = ImGui::GetStyle();
    return style.FontScaleMain * style.FontScaleDpi;
}

// `points` interface points in pixels at the current scale.
inline float scaled(float points) { return points * uiScale(); }
inline ImVec2 scaled(ImVec2 points) { return ImVec2(points.x * uiScale(), points.y * uiScale()); }

} // namespace orva
