#pragma once

#include <imgui.h>

namespace orva {

// The accent blue of the editor's theme: check marks, sliders, active separators, the selected tab's
// overline and the navigation cursor.
inline constexpr ImVec4 kThemeAccent{0.259f, 0.522f, 0.957f, 1.0f};

// Resets ImGui's style, applies the dark preset and the editor's own sizes and colours, then scales
// every size by `scale` (the interface scale, see interfaceScale; values that are not positive count
// as 1) and sets the font to kInterfaceFontSize at that scale (style.FontScaleDpi). Anything set on
// the style before the call is lost, so calling it again with another scale re-derives every size
// from the unscaled theme: a change of scale never compounds. Needs a current ImGui context. The
// docking values of the theme (separator size, empty dock colour, drop preview colour) belong to the
// editor's own dock layout: see editor/dock_layout.h.
void applyEditorTheme(float scale);

struct InterfaceFontOptions {
    // Merge in an installed font for Chinese, Japanese and Korean (found through fontconfig).
    bool systemFallback = true;
};

// The editor's interface on a fresh ImGui context: windows move by their title bar only, the
// interface fonts (app/interface_fonts.h), the theme at `scale`. The application and the editor
// harness both start from it.
void setUpEditorInterface(float scale, const InterfaceFontOptions& fonts = {});

// The scale the interface is drawn at: the display's scale (1 on an ordinary screen, 2 on a
// high-density one; unusable values count as 1) times the user's percentage (outside the range
// counts as 100; the range is io::Preferences::kMin/kMaxInterfaceScalePercent).
float interfaceScale(float displayScale, int percent);

// Applies the theme at interfaceScale(displayScale, percent) when that differs from `applied`, and
// stores it there; true when it did. Called before each frame, it makes a change of display or of
// the preference take effect on the next frame, without a restart.
bool updateInterfaceScale(float displayScale, int percent, float& applied);

} // namespace orva
