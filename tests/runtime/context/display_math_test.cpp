/*
 * Checks with fixed numbers how a logical picture is fitted into a window and what follows from
 * that fit: viewport, scales, safe area, pixel density and change counters. Several tests build a
 * DisplayMetrics from a logical, a window and a drawable size, then read its fields or hand it on
 * to display_density. The last test differs: it feeds metrics to display_take_record, which works
 * on state shared through display_state(), so it resets that state first and its steps depend on
 * their order.
 */
#include "display_math.h"

#include <gtest/gtest.h>

#include "display_metrics.h"

namespace {

// The comparison is exact, with no tolerance, so expected values must be numbers a float holds
// exactly, as the whole numbers in these tables are. EXPECT lets all four fields report, and the
// label tells which group or case failed.
void expect_rect(const FloatRect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_EQ(r.x, x) << what;
    EXPECT_EQ(r.y, y) << what;
    EXPECT_EQ(r.w, w) << what;
    EXPECT_EQ(r.h, h) << what;
}

TEST(DisplayFit, Examples) {
    struct Case {
        int32_t lw, lh, W, H;
        float x, y, w, h;
    };
    // The scale s is the smaller of W/lw and H/lh, and the space left on the other axis is halved.
    // For 900x2000 in 1000x1000, s = min(1.11, 0.5) = 0.5, so the width is 450 and x = (1000 -
    // 450) / 2 = 275.
    const Case cases[] = {
        {2000, 900, 1000, 1000, 0, 275, 1000, 450},  // s = 0.5
        {1280, 720, 1920, 1080, 0, 0, 1920, 1080},   // s = 1.5 exactly
        {800, 600, 1000, 1000, 0, 125, 1000, 750},   // s = 1.25
        {900, 2000, 1000, 1000, 275, 0, 450, 1000},  // pillarbox
        {3, 1, 10, 10, 0, 3, 10, 3},                 // 3.33 + 0.5 floors to 3, (10-3)/2 floors to 3
        {1000, 1, 1, 1000, 0, 499, 1, 1},            // height rounds to 0 and is raised to 1
    };
    for (const Case& c : cases) {
        expect_rect(display_fit(c.lw, c.lh, c.W, c.H), c.x, c.y, c.w, c.h, "fit");
    }
    // Each row spoils a different one of the four arguments, with zero or a negative number, and
    // the answer must be the all-zero rectangle.
    const int32_t bad[][4] = {{0, 1, 1, 1}, {1, -1, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, -5}};
    for (const auto& b : bad) expect_rect(display_fit(b[0], b[1], b[2], b[3]), 0, 0, 0, 0, "non-positive size");
}

TEST(DisplayMetrics, ContentAndRasterScale) {
    struct Case {
        int32_t drawable_w, drawable_h;
        float content, raster;
    };
    // Logical 1000x500 in a window of the same size.
    const Case cases[] = {
        {1000, 500, 1.0f, 1.0f},
        {2000, 1000, 2.0f, 2.0f},    // drawable twice the window
        {10000, 5000, 10.0f, 8.0f},  // beyond 8 times: raster scale held at 8
        {500, 250, 0.5f, 1.0f},      // below 1: raster scale held at 1
    };
    for (const Case& c : cases) {
        // Only the drawable size varies, so content_scale is drawable over logical, 500 / 1000 =
        // 0.5 in the last row, while raster_scale is the same number held within 1 to 8.
        const DisplayMetrics m = display_metrics_build(1000, 500, 1000, 500, c.drawable_w, c.drawable_h,
                                                       IntRect{0, 0, 1000, 500});
        EXPECT_EQ(m.content_scale, c.content) << c.drawable_w;
        EXPECT_EQ(m.raster_scale, c.raster) << c.drawable_w;
    }
}

TEST(DisplayMetrics, NonPositiveSizesAreReplaced) {
    const DisplayMetrics m = display_metrics_build(0, -3, 0, 0, 0, 0, IntRect{0, 0, 0, 0});
    EXPECT_EQ(m.logical_w, 1);
    EXPECT_EQ(m.logical_h, 1);
    EXPECT_EQ(m.native_w, 1);
    EXPECT_EQ(m.drawable_h, 1);
    // A non-positive drawable size falls back to the window's 800x600, not to the logical 640x480
    // and not to 1.
    const DisplayMetrics n = display_metrics_build(640, 480, 800, 600, 0, -1, IntRect{0, 0, 800, 600});
    EXPECT_EQ(n.drawable_w, 800);
    EXPECT_EQ(n.drawable_h, 600);
}

TEST(DisplayMetrics, SafeAreaInLogicalUnits) {
    // Logical 2000x900 in a 1000x1000 window: viewport (0, 275, 1000, 450), 2 logical units per window unit.
    struct Case {
        IntRect safe;
        float x, y, w, h;
        const char* what;
    };
    // A safe rectangle is cut to the viewport, moved by the viewport's corner and doubled. The
    // inset row gives x = 100 * 2 = 200, y = (300 - 275) * 2 = 50, and 800x400 becomes 1600x800.
    const Case cases[] = {
        {{0, 0, 1000, 1000}, 0, 0, 2000, 900, "whole window"},
        {{-50, -50, 5000, 5000}, 0, 0, 2000, 900, "larger than the window: cut to the viewport"},
        {{100, 300, 800, 400}, 200, 50, 1600, 800, "inset"},
        {{0, 0, 0, 0}, 0, 0, 2000, 900, "empty safe rectangle counts as the whole window"},
        {{0, 0, 1000, 200}, 0, 0, 2000, 0, "entirely above the viewport"},
    };
    for (const Case& c : cases) {
        const DisplayMetrics m = display_metrics_build(2000, 900, 1000, 1000, 1000, 1000, c.safe);
        expect_rect(m.viewport, 0, 275, 1000, 450, c.what);
        expect_rect(m.safe, c.x, c.y, c.w, c.h, c.what);
    }
}

TEST(DisplayMetrics, SafeRectangleCutToTheVisiblePartOfTheDisplay) {
    const IntRect usable{0, 0, 1920, 1040};
    // A 1000x800 window at (1420, 600): only 500x440 of it lies on the usable area.
    const IntRect half_out = display_safe_rect(1000, 800, nullptr, &usable, 1420, 600);
    // The result is in the window's own coordinates, so the origin stays 0 while the size shrinks:
    // 1920 - 1420 = 500 and 1040 - 600 = 440.
    EXPECT_EQ(half_out.x, 0);
    EXPECT_EQ(half_out.y, 0);
    EXPECT_EQ(half_out.w, 500);
    EXPECT_EQ(half_out.h, 440);
    // A window at (-200, -100): its top-left part is off screen.
    const IntRect left_out = display_safe_rect(1000, 800, nullptr, &usable, -200, -100);
    EXPECT_EQ(left_out.x, 200);
    EXPECT_EQ(left_out.y, 100);
    EXPECT_EQ(left_out.w, 800);
    EXPECT_EQ(left_out.h, 700);
    // The window's own safe area comes first; a window entirely off the display keeps it.
    const IntRect own{10, 20, 30, 40};
    const IntRect off = display_safe_rect(1000, 800, &own, &usable, 5000, 5000);
    EXPECT_EQ(off.x, 10);
    EXPECT_EQ(off.w, 30);
    // Width 0 alone rules the rectangle out although its height is 5, and with no usable area
    // given the whole window remains.
    const IntRect zero{0, 0, 0, 5};
    EXPECT_EQ(display_safe_rect(1000, 800, &zero, nullptr, 0, 0).w, 1000) << "a safe area of no width is ignored";
}

TEST(DisplayDensity, ReducedFractionsOnTheLimitingAxis) {
    struct Case {
        int32_t lw, lh, dw, dh;
        Fraction density, font, sprite;
    };
    // The shared ratio is the smaller of dw/lw and dh/lh; 1500/1000 reduces to 3/2. Density holds
    // it within 1 to 8, font raises it to at least 2 and sprite to at least 1, which is why the
    // 3/2 row expects a font of 2.
    const Case cases[] = {
        {1000, 500, 1000, 500, {1, 1}, {2, 1}, {1, 1}},
        {1000, 500, 2000, 1000, {2, 1}, {2, 1}, {2, 1}},
        {1000, 500, 3000, 1500, {3, 1}, {3, 1}, {3, 1}},
        {1000, 500, 1500, 750, {3, 2}, {2, 1}, {3, 2}},
        {1000, 500, 500, 250, {1, 1}, {2, 1}, {1, 1}},       // density at least 1
        {1000, 500, 10000, 5000, {8, 1}, {10, 1}, {10, 1}},  // density at most 8; the ratios have no cap
        // A wide drawable: the heights limit. 1000x500 in 3000x1000 fits as 2000x1000.
        {1000, 500, 3000, 1000, {2, 1}, {2, 1}, {2, 1}},
    };
    for (const Case& c : cases) {
        const DisplayMetrics m = display_metrics_build(c.lw, c.lh, c.lw, c.lh, c.dw, c.dh, IntRect{0, 0, c.lw, c.lh});
        const DensityFractions d = display_density(m);
        EXPECT_TRUE(fraction_equal(d.density, c.density)) << c.dw << " density " << d.density.num << "/" << d.density.den;
        EXPECT_TRUE(fraction_equal(d.font, c.font)) << c.dw << " font " << d.font.num << "/" << d.font.den;
        EXPECT_TRUE(fraction_equal(d.sprite, c.sprite)) << c.dw << " sprite " << d.sprite.num << "/" << d.sprite.den;
    }
}

TEST(DisplayGenerations, CountOncePerRefreshThatChangesSomething) {
    // The counters live outside the test, so without the reset the expected 1, 2, 3 would depend
    // on what ran before.
    display_state_reset(800, 600);
    const IntRect whole{0, 0, 800, 600};
    const DisplayMetrics a = display_metrics_build(800, 600, 800, 600, 800, 600, whole);
    // The wider window leaves the scale at min(1000/800, 600/600) = 1, so this step moves the
    // display counter without the density counter.
    const DisplayMetrics b = display_metrics_build(800, 600, 1000, 600, 1000, 600, IntRect{0, 0, 1000, 600});
    const DisplayMetrics hi = display_metrics_build(800, 600, 1000, 600, 2000, 1200, IntRect{0, 0, 1000, 600});
    DisplayState& d = display_state();

    display_take_record(a, 800, 600);  // the first refresh always counts
    EXPECT_EQ(d.display_generation, 1u);
    EXPECT_EQ(d.density_generation, 1u);
    EXPECT_TRUE(display_take_resized());
    EXPECT_FALSE(display_take_resized()) << "the resized flag is cleared by reading it";

    display_take_record(a, 800, 600);
    EXPECT_EQ(d.display_generation, 1u) << "nothing changed";
    EXPECT_FALSE(display_take_resized());

    display_take_record(b, 800, 600);
    EXPECT_EQ(d.display_generation, 2u) << "the window was resized";
    EXPECT_EQ(d.density_generation, 1u);
    EXPECT_TRUE(display_take_resized());

    // The metrics are the same as in the step before; the screen size passed beside them is enough
    // to count as a change.
    display_take_record(b, 1920, 1080);
    EXPECT_EQ(d.display_generation, 3u) << "the screen size changed";

    // Here the scale is min(2000/800, 1200/600) = 2, so one refresh raises both counters by one.
    display_take_record(hi, 1920, 1080);
    EXPECT_EQ(d.display_generation, 4u);
    EXPECT_EQ(d.density_generation, 2u) << "twice the pixels";
    EXPECT_EQ(d.rasterising_scale, 2.0f);
}

}  // namespace
