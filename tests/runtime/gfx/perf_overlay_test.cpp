// The performance overlay on a real software renderer: toggling, the timing
// records of presented frames, the ring's bound, and the panel and text
// drawn over the frame, read back from the presented image.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "overlay_window.h"
#include "perf_overlay.h"

using namespace overlay_test;

namespace {

using PerfOverlay = OverlayWindow;

TEST_F(PerfOverlay, ToggleFlipsTheFlagAndSwitchAndLogs) {
    EXPECT_FALSE(gfx_overlay_visible());
    EXPECT_FALSE(gfx_timing_switch());
    gfx_toggle_overlay();
    EXPECT_TRUE(gfx_overlay_visible());
    EXPECT_TRUE(gfx_timing_switch());
    EXPECT_TRUE(logged("performance HUD on (F3 toggles)"));
    gfx_toggle_overlay();
    EXPECT_FALSE(gfx_overlay_visible());
    EXPECT_FALSE(gfx_timing_switch());
    EXPECT_TRUE(logged("performance HUD off (F3 toggles)"));
}

TEST_F(PerfOverlay, PresentedFramesAreTimedOnlyWhileShown) {
    submit(0.1f, 0.2f, 0.3f, 2);
    EXPECT_EQ(gfx_frame_timing_count(), 0);

    gfx_toggle_overlay();
    for (int i = 0; i < 3; ++i) {
        gfx_overlay_timings(1000, 2000);
        submit(0.1f, 0.2f, 0.3f, 2);
    }
    EXPECT_EQ(gfx_frame_timing_count(), 3);
    const FrameTiming t = gfx_latest_frame_timing();
    EXPECT_EQ(t.valid, 1);
    EXPECT_EQ(t.kind, 96);
    EXPECT_STREQ(t.backend, "SDL");
    EXPECT_EQ(t.tick, 1000);
    EXPECT_EQ(t.guest_render, 2000);
    EXPECT_GE(t.host, 0);
    EXPECT_EQ(t.frame_work, 3000 + t.host);
    EXPECT_GE(t.present_wait, 0);
    EXPECT_EQ(t.lines, 0);
    EXPECT_EQ(t.rects, 2);
    EXPECT_EQ(t.sprites, 0);
    EXPECT_EQ(t.text, 0);
    EXPECT_EQ(t.commands, 2);
    EXPECT_GT(t.timestamp, 0u);
    for (int32_t v : t.unused_a) EXPECT_EQ(v, -1);
    for (int32_t v : t.unused_b) EXPECT_EQ(v, -1);

    // Hiding it empties the ring and resets the latest record.
    gfx_toggle_overlay();
    EXPECT_EQ(gfx_frame_timing_count(), 0);
    EXPECT_EQ(gfx_latest_frame_timing().frame_work, -1);
    submit(0.1f, 0.2f, 0.3f, 2);
    EXPECT_EQ(gfx_frame_timing_count(), 0);
}

TEST_F(PerfOverlay, TheRingKeepsAtMost1200Records) {
    gfx_toggle_overlay();
    for (int i = 0; i < 1203; ++i) submit(0, 0, 0);
    EXPECT_EQ(gfx_frame_timing_count(), 1200);
    // Toggling twice starts counting again from 0.
    gfx_toggle_overlay();
    gfx_toggle_overlay();
    submit(0, 0, 0);
    EXPECT_EQ(gfx_frame_timing_count(), 1);
}

TEST_F(PerfOverlay, PanelAndTextAreDrawnOverTheFrame) {
    // Clear colour (0.4, 0.6, 0.8) -> bytes (102, 153, 204).
    submit(0.4f, 0.6f, 0.8f);
    const std::vector<Pixel> before = read_back();
    ASSERT_EQ(before.size(), static_cast<size_t>(kW * kH));
    EXPECT_EQ(at(before, 100, 100).r, 102);

    gfx_toggle_overlay();
    submit(0.4f, 0.6f, 0.8f);
    const std::vector<Pixel> shown = read_back();
    ASSERT_EQ(shown.size(), static_cast<size_t>(kW * kH));
    // The panel (20, 28, 38) at alpha 170/255 over the clear colour:
    // 20 * 2/3 + 102 / 3 = 47.3, 28 * 2/3 + 153 / 3 = 69.7, 38 * 2/3 + 204 / 3 = 93.3.
    // At logical width 320 it spans x 8..311 and y 8..115.
    for (const auto& xy : {std::pair{8, 8}, std::pair{311, 115}, std::pair{300, 100}, std::pair{10, 112}}) {
        const Pixel p = at(shown, xy.first, xy.second);
        EXPECT_NEAR(p.r, 47, 1) << xy.first << "," << xy.second;
        EXPECT_NEAR(p.g, 70, 1) << xy.first << "," << xy.second;
        EXPECT_NEAR(p.b, 93, 1) << xy.first << "," << xy.second;
    }
    for (const auto& xy : {std::pair{7, 50}, std::pair{312, 50}, std::pair{100, 7}, std::pair{100, 116}}) {
        const Pixel p = at(shown, xy.first, xy.second);
        EXPECT_EQ(p.r, 102) << xy.first << "," << xy.second;
        EXPECT_EQ(p.b, 204) << xy.first << "," << xy.second;
    }
    // The first frame after the toggle has no timing yet: only line 1,
    // "SDL  [F3]", in white, 8-pixel glyphs from (12, 11). The four lines
    // below stay empty because the latest record was reset at the toggle.
    int white_in_first_line = 0, white_below = 0;
    for (int y = 11; y < 19; ++y) {
        for (int x = 12; x < 12 + 9 * 8; ++x) {
            const Pixel p = at(shown, x, y);
            white_in_first_line += p.r == 255 && p.g == 255 && p.b == 255;
        }
    }
    for (int y = 29; y < 116; ++y) {
        for (int x = 8; x < 312; ++x) {
            const Pixel p = at(shown, x, y);
            white_below += p.r == 255 && p.g == 255 && p.b == 255;
        }
    }
    EXPECT_GT(white_in_first_line, 20);
    EXPECT_EQ(white_below, 0);

    // The next frame has a record: lines 3 and 4 appear (host and frame work).
    submit(0.4f, 0.6f, 0.8f);
    const std::vector<Pixel> timed = read_back();
    int text_below = 0;
    for (int y = 47; y < 73; ++y) {
        for (int x = 12; x < 312; ++x) text_below += at(timed, x, y).r > 150;
    }
    EXPECT_GT(text_below, 20);

    // Hidden again: the frame is what it was before.
    gfx_toggle_overlay();
    submit(0.4f, 0.6f, 0.8f);
    const std::vector<Pixel> hidden = read_back();
    int differing = 0;
    for (size_t i = 0; i < hidden.size(); ++i) {
        differing += hidden[i].r != before[i].r || hidden[i].g != before[i].g || hidden[i].b != before[i].b;
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
