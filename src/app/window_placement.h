#pragma once

#include <vector>

// Where the main window opens: a pure function of the displays present and the place the window
// had when the program last closed, so the rules can be checked without a display.
namespace orva {

// A rectangle in SDL's global screen coordinates (points): top-left corner and size.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The window as it was last seen: its normal (not maximised) rectangle and whether it was
// maximised. A size of 0 means nothing was stored.
struct StoredWindow {
    ScreenRect rect;
    bool maximized = false;
};

struct WindowPlacement {
    ScreenRect rect;
    bool maximized = false;
};

// The default size on a display: 85 % of its usable area, at least kMinWindowWidth x
// kMinWindowHeight unless the usable area itself is smaller, never larger than the usable area.
inline constexpr int kMinWindowWidth = 1024;
inline constexpr int kMinWindowHeight = 640;
inline constexpr float kDefaultWindowShare = 0.85f;

// `usable` holds the usable bounds of each display (without task bars and docks), the primary one
// first. The stored window comes back when its top edge lies on a display and enough of it (200 x
// 100 points, or all of a smaller window) is on that display to grab it; its size is then cut to
// that display's usable area and it is moved inside it. Otherwise the window gets the default size,
// centred on the primary display, not maximised. With no display known, the default size of a
// 1440 x 900 display's usable area at (0, 0).
WindowPlacement placeWindow(const std::vector<ScreenRect>& usable, const StoredWindow& stored);

} // namespace orva
