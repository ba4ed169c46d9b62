// The overlay's texts, colours, panel width, worst-frame window and the
// startup test's pixel rule, without a window. Expected texts are written
// out by hand from the line formats ("%.2f ms" of microseconds / 1000).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "overlay_text.h"

namespace {

// Starts from overlay_empty_timing(), so fields without a parameter here keep their empty values.
// A count or time of -1 stands for not measured, and snprintf cuts the backend name to the size of
// its array.
FrameTiming timing(int32_t tick, int32_t render, int32_t host, int32_t work, int32_t wait, int32_t commands,
                   int32_t lines, int32_t rects, int32_t sprites, int32_t text, const char* backend = "SDL") {
    FrameTiming t = overlay_empty_timing();
    t.tick = tick;
    t.guest_render = render;
    t.host = host;
    t.frame_work = work;
    t.present_wait = wait;
    t.commands = commands;
    t.lines = lines;
    t.rects = rects;
    t.sprites = sprites;
    t.text = text;
    std::snprintf(t.backend, sizeof t.backend, "%s", backend);
    return t;
}

TEST(OverlayText, FiveLinesForKnownRecords) {
    struct Case {
        const char* what;
        FrameTiming t;
        int32_t worst;
        const char* lines[kOverlayLines];
    };
    // Times are rounded to two decimals only in the text: 13167 us prints as 13.17 ms. Both 16667
    // and 16668 print as 16.67 ms, yet one is UNDER and the other OVER, so the verdict has to come
    // from the microseconds and not from the printed number. A count of 0 is printed, while a
    // count of -1 drops its entry.
    const Case cases[] = {
        {"every field measured, work exactly on the budget",
         timing(1000, 2500, 13167, 16667, 250, 10, 1, 2, 3, 4),
         20000,
         {"SDL  [F3]", "tick 1.00 ms  guest render 2.50 ms", "host replay 13.17 ms",
          "frame work 16.67 ms (worst 20.00 ms)  UNDER 16.67 ms  present wait 0.25 ms",
          "commands 10  lines 1  rects 2  sprites 3  text 4"}},
        {"one microsecond over, no present wait, some counts missing, no backend name",
         timing(-1, -1, -1, 16668, -1, -1, -1, 5, -1, 0, ""),
         16668,
         {"native  [F3]", "", "", "frame work 16.67 ms (worst 16.67 ms)  OVER 16.67 ms", "rects 5  text 0"}},
        {"only the render entry measured",
         timing(-1, 40, -1, -1, 3, 0, 0, 0, 0, 0),
         -1,
         {"SDL  [F3]", "tick -0.00 ms  guest render 0.04 ms", "", "", "commands 0  lines 0  rects 0  sprites 0  text 0"}},
        {"nothing measured", overlay_empty_timing(), -1, {"SDL  [F3]", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        char lines[kOverlayLines][kOverlayLineCapacity];
        // Without the fill, a line the builder never wrote could pass for an empty one by chance.
        // With it, "" matches only if the builder put a terminator at the start.
        std::memset(lines, 'x', sizeof lines);
        overlay_build_lines(c.t, c.worst, lines);
        for (int i = 0; i < kOverlayLines; ++i) EXPECT_STREQ(lines[i], c.lines[i]) << c.what << ", line " << i + 1;
    }
}

TEST(OverlayText, LinesStayWithinTheirCapacity) {
    // The largest int32_t in every number gives each its longest positive form, ten digits, and
    // the name has 15 characters.
    FrameTiming t = timing(2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647,
                           2147483647, 2147483647, 2147483647, "0123456789abcde");
    char lines[kOverlayLines][kOverlayLineCapacity];
    overlay_build_lines(t, 2147483647, lines);
    EXPECT_STREQ(lines[0], "0123456789abcde  [F3]");
    // This line is 92 characters long, so a capacity below 93 would cut it and fail here.
    EXPECT_STREQ(lines[4],
                 "commands 2147483647  lines 2147483647  rects 2147483647  sprites 2147483647  text 2147483647");
    // Strictly less, because the terminator needs a byte of the capacity too.
    for (auto& line : lines) EXPECT_LT(std::strlen(line), kOverlayLineCapacity);
}

// The result is the larger of the latest record's work and the work of the ring records stamped
// within the window. Five seconds are 5 * 1000 = 5000 ticks, so the window runs from 95000 to
// 100000, both ends included.
TEST(OverlayText, WorstFrameWorkOfTheLastFiveSeconds) {
    // Counter at 1000 ticks per second; now is 100 s.
    const uint64_t f = 1000, now = 100000;
    FrameTiming ring[5];
    const struct {
        uint64_t stamp;
        int32_t work;
    } rows[] = {
        {95000, 12000},  // exactly five seconds ago: counts
        {94999, 90000},  // one tick older: too old
        {99000, -1},     // not measured
        {99500, 7000},
        {100001, 80000},  // stamped after now: not within the window
    };
    for (int i = 0; i < 5; ++i) {
        ring[i] = overlay_empty_timing();
        ring[i].timestamp = rows[i].stamp;
        ring[i].frame_work = rows[i].work;
    }
    // The latest record is given no stamp here and still counts, as the 15000 below shows.
    FrameTiming latest = overlay_empty_timing();
    latest.frame_work = 5000;
    // 12000 wins over 7000 and the latest 5000; the larger 90000 and 80000 lie outside the window.
    EXPECT_EQ(overlay_worst_frame_work(latest, ring, 5, now, f), 12000);
    latest.frame_work = 15000;
    EXPECT_EQ(overlay_worst_frame_work(latest, ring, 5, now, f), 15000);
    // Only the first `count` records are looked at.
    latest.frame_work = 100;
    EXPECT_EQ(overlay_worst_frame_work(latest, ring, 0, now, f), 100);
    // Two records reach the 12000 and the 90000 that is too old, so the answer stays 12000.
    EXPECT_EQ(overlay_worst_frame_work(latest, ring, 2, now, f), 12000);
}

// The result is the tick difference * 1000000 / frequency: 3 ticks at 1000 per second are 3000 us.
// The readings are unsigned in nature, so a smaller later one must be caught before subtracting,
// and a frequency of 0 before dividing.
TEST(OverlayText, ElapsedMicroseconds) {
    EXPECT_EQ(overlay_elapsed_us(100, 1100, 1000000), 1000);
    EXPECT_EQ(overlay_elapsed_us(0, 3, 1000), 3000);
    EXPECT_EQ(overlay_elapsed_us(5, 4, 1000), 0);  // later reading smaller
    EXPECT_EQ(overlay_elapsed_us(1, 4, 0), 0);     // no frequency
}

TEST(OverlayText, ColourAtTheBudgetThresholds) {
    struct Colour {
        int r, g, b;
    };
    const Colour white{255, 255, 255}, yellow{255, 214, 102}, red{255, 91, 91}, purple{186, 104, 255};
    // share = work * 100 / 16667, integer: 8333 -> 49, 8334 -> 50,
    // 13333 -> 79, 13334 -> 80, 16666 -> 99, 16667 -> 100.
    const struct {
        // White holds below a share of 50, yellow from 50, red from 80 and purple from 100. Work
        // of -1, not measured, is white as well. For 2147483647 the product with 100 does not fit
        // in 32 bits, so that row also checks that the multiplication does not wrap to a small or
        // negative share.
        int32_t work;
        Colour c;
    } cases[] = {{-1, white},  {0, white},    {8333, white},  {8334, yellow},  {13333, yellow},
                 {13334, red}, {16666, red},  {16667, purple}, {16668, purple}, {2147483647, purple}};
    for (const auto& c : cases) {
        const OverlayColour got = overlay_text_colour(c.work);
        EXPECT_EQ(got.r, c.c.r) << c.work;
        EXPECT_EQ(got.g, c.c.g) << c.work;
        EXPECT_EQ(got.b, c.c.b) << c.work;
    }
}

// Up to 760 the width is the logical width less 16; from 761 on it is 750. This is a step and not
// a plain minimum, since 761 - 16 would be 745. Nothing is clamped below: 10 gives -6, so a caller
// has to expect zero and negative widths.
TEST(OverlayText, PanelWidth) {
    const struct {
        int32_t logical, width;
    } cases[] = {{640, 624}, {1280, 750}, {760, 744}, {761, 750}, {2000, 750}, {17, 1}, {16, 0}, {10, -6}};
    for (const auto& c : cases) EXPECT_EQ(overlay_panel_width(c.logical), c.width) << c.logical;
}

// The four bytes come without their pixel format, so the answer may not depend on where alpha
// lies. The three magenta rows each have exactly one zero byte, wherever it stands, while white
// has none and magenta with alpha 0 has two. Black needs its colour bytes at exactly 0: a single 1
// already makes it unexpected.
TEST(OverlayText, TestPixelClassification) {
    const struct {
        uint8_t px[4];
        TestPixel want;
        const char* what;
    } cases[] = {
        {{255, 0, 255, 255}, TestPixel::kMagenta, "BGRA or RGBA bytes of opaque magenta"},
        {{255, 255, 0, 255}, TestPixel::kMagenta, "ARGB bytes of opaque magenta"},
        {{255, 0, 255, 100}, TestPixel::kMagenta, "translucent magenta"},
        {{10, 200, 30, 255}, TestPixel::kUnexpectedFormat, "green"},
        {{255, 100, 0, 150}, TestPixel::kUnexpectedFormat, "one bright channel under alpha below 200"},
        {{255, 255, 255, 255}, TestPixel::kUnexpectedFormat, "white"},
        {{255, 0, 255, 0}, TestPixel::kUnexpectedFormat, "magenta with alpha 0: two dark channels"},
        {{0, 0, 1, 255}, TestPixel::kUnexpectedFormat, "nearly black"},
        {{0, 0, 0, 255}, TestPixel::kBlack, "opaque black"},
        {{0, 0, 0, 0}, TestPixel::kBlack, "transparent black"},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_test_pixel(c.px), c.want) << c.what;
}

}  // namespace
