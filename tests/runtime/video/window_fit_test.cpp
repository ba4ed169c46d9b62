// Where a windowed presentation may put the window: within the usable
// bounds of its display, borders included, and moved no more than needed.
#include "window_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFit, TheSizeIsCappedByTheUsableBoundsLessTheBorders) {
    const struct {
        const char* name;
        int32_t want_w, want_h;
        IntRect usable;
        WindowBorders borders;  // top, left, bottom, right
        int32_t w, h;
    } cases[] = {
        // The game's 2000 x 900 request on a 1366 x 768 laptop with a 19-pixel
        // title bar: 1366 wide, 768 - 19 high.
        {"2000x900 on 1366x768, title bar", 2000, 900, {0, 0, 1366, 768}, {19, 0, 0, 0}, 1366, 749},
        {"2000x900 on 1366x768, no window manager", 2000, 900, {0, 0, 1366, 768}, {0, 0, 0, 0}, 1366, 768},
        // 1920 x 1080 with a 40-pixel panel (usable 1920 x 1040) and a
        // frame of 1 around a 25-pixel title bar.
        {"2000x900 on 1920x1080 with a panel", 2000, 900, {0, 0, 1920, 1040}, {25, 1, 1, 1}, 1918, 900},
        {"a window that fits keeps its size", 1280, 720, {0, 0, 1920, 1040}, {25, 1, 1, 1}, 1280, 720},
        {"exactly the usable size", 1364, 742, {0, 0, 1366, 768}, {25, 1, 1, 1}, 1364, 742},
        {"a second display to the right", 3000, 2000, {1920, 0, 2560, 1400}, {30, 4, 4, 4}, 2552, 1366},
        {"borders wider than the display still leave 1 x 1", 500, 500, {0, 0, 10, 10}, {20, 20, 20, 20}, 1, 1},
        {"a request below 1 becomes 1", 0, -5, {0, 0, 800, 600}, {0, 0, 0, 0}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t w = 0, h = 0;
        window_fit_size(c.want_w, c.want_h, c.usable, c.borders, &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(WindowFit, TheWindowMovesTheLeastDistanceOntoItsDisplay) {
    const struct {
        const char* name;
        int32_t x, y, w, h;
        IntRect usable;
        WindowBorders borders;
        int32_t to_x, to_y;
    } cases[] = {
        {"inside already: stays", 100, 100, 800, 600, {0, 0, 1366, 768}, {19, 0, 0, 0}, 100, 100},
        // The case seen on a laptop: a 1366 x 749 client placed at (2, 40)
        // runs 2 past the right edge and 21 past the bottom.
        {"past the right and the bottom", 2, 40, 1366, 749, {0, 0, 1366, 768}, {19, 0, 0, 0}, 0, 19},
        {"title bar above the top", 50, 5, 800, 600, {0, 0, 1366, 768}, {19, 0, 0, 0}, 50, 19},
        {"left of the display", -300, 100, 800, 600, {0, 0, 1366, 768}, {19, 2, 2, 2}, 2, 100},
        {"below a panel at the top", 10, 10, 800, 600, {0, 32, 1366, 736}, {19, 0, 0, 0}, 10, 51},
        {"on a second display, past its right edge", 4300, 100, 800, 600, {1920, 0, 2560, 1400}, {0, 0, 0, 0},
         3680, 100},
        {"too large for the display: its start", 500, 500, 2000, 1000, {0, 0, 1366, 768}, {19, 1, 1, 1}, 1, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlacement p = window_fit_place(c.x, c.y, c.w, c.h, c.usable, c.borders);
        EXPECT_EQ(p.x, c.to_x);
        EXPECT_EQ(p.y, c.to_y);
        EXPECT_EQ(p.w, c.w);
        EXPECT_EQ(p.h, c.h);
    }
}

}  // namespace
