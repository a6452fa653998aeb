#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_placement.h"

namespace {

using orva::ScreenRect;

std::string text(const ScreenRect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.w) + " x " +
           std::to_string(r.h);
}

// Usable areas: a 1280 x 720 laptop with a 32-point panel at the top, a 2560 x 1440 monitor to its
// right, and a display smaller than the minimum window.
const ScreenRect kLaptop{0, 32, 1280, 688};
const ScreenRect kMonitor{1280, 0, 2560, 1400};
const ScreenRect kTiny{0, 0, 800, 600};

} // namespace

TEST(WindowPlacement, Rules) {
    struct Case {
        const char* why;
        std::vector<ScreenRect> displays;
        orva::StoredWindow stored;
        ScreenRect want;
        bool maximized;
    };
    const Case cases[] = {
        // First start: 85 % of the primary display, centred; the 1024 x 640 minimum wins on a
        // small display (640 high here), and the usable area wins over the minimum on a tiny one.
        {"first start on a large display", {kMonitor}, {}, {1472, 105, 2176, 1190}, false},
        {"first start on a small display", {kLaptop, kMonitor}, {}, {96, 56, 1088, 640}, false},
        {"first start on a tiny display", {kTiny}, {}, {0, 0, 800, 600}, false},
        {"no display known", {}, {}, {108, 67, 1224, 765}, false},
        // A stored window comes back where it was, maximised or not.
        {"stored on the monitor", {kLaptop, kMonitor}, {{1400, 100, 1600, 1000}, true}, {1400, 100, 1600, 1000}, true},
        {"stored on the laptop", {kLaptop, kMonitor}, {{10, 40, 1000, 600}, false}, {10, 40, 1000, 600}, false},
        // The monitor is gone: a window stored there opens on the laptop at the default size, not
        // maximised, rather than off-screen.
        {"its display is gone", {kLaptop}, {{1400, 100, 1600, 1000}, true}, {96, 56, 1088, 640}, false},
        // Larger than its display now: cut to the usable area and moved inside it.
        {"larger than the display", {kLaptop}, {{20, 40, 1900, 1000}, false}, {0, 32, 1280, 688}, false},
        {"hanging off the right", {kLaptop}, {{900, 40, 800, 500}, false}, {480, 40, 800, 500}, false},
        // The title bar above the display or only a sliver on it cannot be grabbed.
        {"title bar above the display", {kLaptop}, {{10, 0, 800, 500}, false}, {96, 56, 1088, 640}, false},
        {"a sliver on the display", {kLaptop}, {{1200, 40, 800, 500}, false}, {96, 56, 1088, 640}, false},
        {"a broken stored size", {kLaptop}, {{10, 40, -5, 500}, true}, {96, 56, 1088, 640}, false},
        {"a display of no size is skipped", {{0, 0, 0, 0}, kLaptop}, {}, {96, 56, 1088, 640}, false},
    };
    for (const Case& c : cases) {
        const orva::WindowPlacement got = orva::placeWindow(c.displays, c.stored);
        EXPECT_EQ(text(got.rect), text(c.want)) << c.why;
        EXPECT_EQ(got.maximized, c.maximized) << c.why;
    }
}
