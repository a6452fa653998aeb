#include "app/window_placement.h"

#include <algorithm>

namespace orva {

namespace {

// The points of `a` that lie on `b`, as a rectangle (empty when they do not meet).
ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

ScreenRect defaultRect(const ScreenRect& display) {
    const int w = std::min(display.w, std::max(kMinWindowWidth, int(float(display.w) * kDefaultWindowShare)));
    const int h = std::min(display.h, std::max(kMinWindowHeight, int(float(display.h) * kDefaultWindowShare)));
    return {display.x + (display.w - w) / 2, display.y + (display.h - h) / 2, w, h};
}

// Enough of the window on `display` to find and move it: its top edge (the title bar) on the
// display, and a piece of at least 200 x 100 points (or the whole of a smaller window).
bool reachable(const ScreenRect& window, const ScreenRect& display) {
    if (window.y < display.y || window.y >= display.y + display.h)
        return false;
    const ScreenRect on = intersect(window, display);
    return on.w >= std::min(200, window.w) && on.h >= std::min(100, window.h);
}

} // namespace

WindowPlacement placeWindow(const std::vector<ScreenRect>& usable, const StoredWindow& stored) {
    std::vector<ScreenRect> displays;
    for (const ScreenRect& d : usable)
        if (d.w > 0 && d.h > 0)
            displays.push_back(d);
    if (displays.empty())
        return {defaultRect({0, 0, 1440, 900}), false};

    if (stored.rect.w > 0 && stored.rect.h > 0) {
        for (const ScreenRect& d : displays) {
            if (!reachable(stored.rect, d))
                continue;
            ScreenRect r = stored.rect;
            r.w = std::min(r.w, d.w);
            r.h = std::min(r.h, d.h);
            r.x = std::clamp(r.x, d.x, d.x + d.w - r.w);
            r.y = std::clamp(r.y, d.y, d.y + d.h - r.h);
            return {r, stored.maximized};
        }
    }
    return {defaultRect(displays.front()), false};
}

} // namespace orva
