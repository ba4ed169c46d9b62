// The interface's drawing helpers, read back from the render command buffer.
#include <gtest/gtest.h>

#include "frame_reader.h"
#include "gfx.h"
#include "state_registry.h"
#include "state_slots.h"
#include "ui/ui_draw.h"

namespace {

// Draws shapes, sheet cells and numbers into a render frame and compares the sprites, rectangles
// and texts that come out with positions worked out by hand. SetUp() fills the sheet slots and
// opens a frame, a case calls the helpers, and finish() closes the frame and reads it back. Cases
// that loop over a table call SetUp() again per row, because finish() ends the frame and a row may
// have changed the slots.
constexpr int32_t kDiscsRef = 5;
constexpr int32_t kIconsRef = 6;

class UiDraw : public ::testing::Test {
protected:
    void SetUp() override {
        registry_reset();
        kelvra_guest_entries.register_state();
        namespace res = app::res;
        // The grid has 10 x 2 = 20 cells, numbered 0 to 19 row by row, so a palette colour's
        // number is also its disc's cell.
        res::discs::sprite_ref = kDiscsRef;
        res::discs::columns = 10;
        res::discs::rows = 2;
        res::discs::cell_width = 128;
        res::discs::cell_height = 128;
        res::icons::sprite_ref = kIconsRef;
        res::icons::columns = 8;
        res::icons::rows = 6;
        res::icons::cell_width = 128;
        res::icons::cell_height = 128;
        // The first SetUp() call inside a looping case finds the fixture's own frame still open,
        // so that frame is closed before another begins.
        if (gfx_frame_construction_active != 0) gfx_frame_finish(0);  // a case restarting the fixture
        gfx_frame_begin();
    }
    void TearDown() override { registry_reset(); }

    static frame_reader::Frame finish() {
        gfx_frame_finish(0);
        return frame_reader::read_frame();
    }
};

// A failure is reported at these lines, not at the caller's, so the values printed have to tell
// which rectangle was wrong.
void expect_rect(const frame_reader::Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.w, w);
    EXPECT_FLOAT_EQ(r.h, h);
}

TEST_F(UiDraw, SheetCellIsRefusedOutsideItsGridOrWithoutASheet) {
    struct Case {
        const char* name;
        void (*prepare)();
        int32_t cell;
        float w, h;
    };
    // Each row breaks one condition and leaves the rest valid. 65536 x 65536 is 2^32, which does
    // not fit in 32 bits, and cell 20 is the first one past the 10 x 2 grid.
    const Case cases[] = {
        {"no sprite", [] { app::res::discs::sprite_ref = 0; }, 3, 10, 10},
        {"no columns", [] { app::res::discs::columns = 0; }, 3, 10, 10},
        {"no cell height", [] { app::res::discs::cell_height = 0; }, 3, 10, 10},
        {"grid overflows", [] { app::res::discs::columns = app::res::discs::rows = 65536; }, 3, 10, 10},
        {"negative cell", [] {}, -1, 10, 10},
        {"cell past the grid", [] {}, 20, 10, 10},
        {"zero width", [] {}, 3, 0, 10},
        {"negative height", [] {}, 3, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the sheet that the previous row's prepare() spoiled; otherwise the missing
        // sprite of the first row would make the later ones pass for the wrong reason.
        SetUp();
        c.prepare();
        draw_sheet_cell(kSheetDiscs, c.cell, 1, 2, c.w, c.h, 255);
        EXPECT_TRUE(finish().sprites.empty());
    }
}

TEST_F(UiDraw, SheetCellTakesItsSourceFromTheGridAndItsAlphaAsATint) {
    // The tint keeps its upper three bytes at FF and carries alpha in the lowest, limited to
    // 0..255: 230 is E6, 300 becomes 255 (all bits set, -1), and -5 becomes 0 (FFFFFF00, -256).
    const struct {
        int32_t alpha;
        int32_t tint;
    } alphas[] = {{255, -1}, {300, -1}, {230, static_cast<int32_t>(0xFFFFFFE6u)}, {0, -256}, {-5, -256}};
    for (const auto& a : alphas) {
        SetUp();
        draw_sheet_cell(kSheetDiscs, 13, 10, 20, 30, 40, a.alpha);
        const frame_reader::Frame f = finish();
        ASSERT_EQ(f.runs.size(), 1u);
        ASSERT_EQ(f.sprites.size(), 1u);
        const frame_reader::Sprite& s = f.sprites[0];
        EXPECT_EQ(s.handle, kDiscsRef);
        EXPECT_EQ(s.tint, a.tint) << "alpha " << a.alpha;
        EXPECT_FLOAT_EQ(s.src_x, 3 * 128);  // cell 13 of a 10-wide grid: column 3, row 1
        EXPECT_FLOAT_EQ(s.src_y, 128);
        EXPECT_FLOAT_EQ(s.src_w, 128);
        EXPECT_FLOAT_EQ(s.src_h, 128);
        EXPECT_FLOAT_EQ(s.x, 10);
        EXPECT_FLOAT_EQ(s.y, 20);
        EXPECT_FLOAT_EQ(s.w, 30);
        EXPECT_FLOAT_EQ(s.h, 40);
        // The pivot is half the drawn size, counted from the sprite's own corner: 30 / 2 and 40 /
        // 2.
        EXPECT_FLOAT_EQ(s.pivot_x, 15);
        EXPECT_FLOAT_EQ(s.pivot_y, 20);
        EXPECT_FLOAT_EQ(s.scale_x, 1);
        EXPECT_FLOAT_EQ(s.rotation, 0);
    }
}

// Styles lie 16 cells apart, hence 2 * 16 + 4 = 36. Sizes are full widths, not radii: the icon
// starts at 100 - 40 / 2 = 80 and the disc at 10 - 8 / 2 = 6.
TEST_F(UiDraw, IconsAndDiscsAreCentredCellsOfTheirSheets) {
    draw_icon(4, 2, 100, 50, 40);  // icon 4 of style 2 is cell 36: column 4, row 4
    draw_disc(10, 10, 8, 14);
    const frame_reader::Frame f = finish();
    ASSERT_EQ(f.sprites.size(), 2u);
    EXPECT_EQ(f.sprites[0].handle, kIconsRef);
    EXPECT_FLOAT_EQ(f.sprites[0].src_x, 4 * 128);
    EXPECT_FLOAT_EQ(f.sprites[0].src_y, 4 * 128);
    EXPECT_FLOAT_EQ(f.sprites[0].x, 80);
    EXPECT_FLOAT_EQ(f.sprites[0].y, 30);
    EXPECT_EQ(f.sprites[1].handle, kDiscsRef);
    EXPECT_FLOAT_EQ(f.sprites[1].src_x, 4 * 128);  // colour 14: column 4, row 1
    EXPECT_FLOAT_EQ(f.sprites[1].src_y, 128);
    EXPECT_FLOAT_EQ(f.sprites[1].x, 6);
}

TEST_F(UiDraw, RoundedRectangleIsFourCornerDiscsAndThreeBandsOfOneColour) {
    draw_rounded_rect(0, 0, 200, 100, 10, 7);
    const frame_reader::Frame f = finish();
    ASSERT_EQ(f.sprites.size(), 4u);
    const float corners[4][2] = {{0, 0}, {180, 0}, {0, 80}, {180, 80}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(f.sprites[i].x, corners[i][0]);
        EXPECT_FLOAT_EQ(f.sprites[i].y, corners[i][1]);
        EXPECT_FLOAT_EQ(f.sprites[i].w, 20);
        EXPECT_FLOAT_EQ(f.sprites[i].src_x, 7 * 128);  // disc cell 7 = palette colour 7
        EXPECT_FLOAT_EQ(f.sprites[i].src_y, 0);
    }
    ASSERT_EQ(f.rects.size(), 3u);
    // The middle band spans the full height between the corners. The side bands are 11 wide for a
    // radius of 10, so each overlaps the middle by one pixel.
    expect_rect(f.rects[0], 10, 0, 180, 100);
    expect_rect(f.rects[1], 0, 10, 11, 80);
    expect_rect(f.rects[2], 189, 10, 11, 80);
    for (const auto& r : f.rects) {
        EXPECT_FLOAT_EQ(r.r, 0.2471f);
        EXPECT_FLOAT_EQ(r.g, 0.6824f);
        EXPECT_FLOAT_EQ(r.b, 0.3529f);
        EXPECT_FLOAT_EQ(r.a, 1.0f);
    }
}

TEST_F(UiDraw, RadiusIsLimitedToHalfTheShorterSide) {
    // The shorter side is 40, so radius 30 drops to 20. The top-right disc then starts at 10 + 100
    // - 40 = 70.
    draw_rounded_rect(10, 20, 100, 40, 30, 0);
    const frame_reader::Frame f = finish();
    ASSERT_EQ(f.sprites.size(), 4u);
    EXPECT_FLOAT_EQ(f.sprites[1].x, 70);  // radius 20: discs 40 across
    EXPECT_FLOAT_EQ(f.sprites[1].w, 40);
    ASSERT_EQ(f.rects.size(), 1u);  // the side strips have no height left
    expect_rect(f.rects[0], 30, 20, 60, 40);
}

TEST_F(UiDraw, BarFillsItsFractionButNeverNarrowerThanItsHeight) {
    // A fraction of zero or less leaves just the track's four discs. 0.05 of 200 is 10, raised to
    // the height of 18, and 3.0 is held at the full 200.
    const struct {
        float fraction;
        size_t sprites;
        float fill_width;
    } cases[] = {{0.0f, 4, 0}, {-1.0f, 4, 0}, {0.05f, 8, 18}, {0.5f, 8, 100}, {3.0f, 8, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        SetUp();
        draw_bar(0, 0, 200, 18, c.fraction, 7);
        const frame_reader::Frame f = finish();
        ASSERT_EQ(f.sprites.size(), c.sprites);
        EXPECT_FLOAT_EQ(f.sprites[0].src_x, 8 * 128);  // the track is colour 18
        EXPECT_FLOAT_EQ(f.sprites[0].src_y, 128);
        if (c.sprites == 8) {
            EXPECT_FLOAT_EQ(f.sprites[5].x + f.sprites[5].w, c.fill_width);  // fill's top-right disc
        }
    }
}

TEST_F(UiDraw, RaisedShapesDrawTheShadowSixPixelsLowerAndSinkWhenPressed) {
    // The return value is how far the face sank. The shadow comes first in the sprite order and
    // stays at the same height whether pressed or not.
    EXPECT_FLOAT_EQ(draw_raised_disc(50, 50, 20, 5, 19, 1), 4.0f);
    EXPECT_FLOAT_EQ(draw_raised_disc(50, 50, 20, 5, 19, 0), 0.0f);
    const frame_reader::Frame f = finish();
    ASSERT_EQ(f.sprites.size(), 4u);
    EXPECT_FLOAT_EQ(f.sprites[0].y, 46);  // shadow: centre 56
    EXPECT_FLOAT_EQ(f.sprites[0].src_x, 9 * 128);
    EXPECT_FLOAT_EQ(f.sprites[1].y, 44);  // pressed face: centre 54
    EXPECT_FLOAT_EQ(f.sprites[3].y, 40);  // face at rest: centre 50
}

TEST_F(UiDraw, PaletteOutsideItsTwentyEntriesIsBlackAndEmptyRectanglesAreSkipped) {
    // Indices 20 and -1 lie just outside 0..19 and still draw, with the alpha they were given; the
    // zero width and negative height leave no rectangle.
    fill_rect_palette(0, 0, 10, 10, 20, 0.5f);
    fill_rect_palette(0, 0, 10, 10, -1, 1.0f);
    fill_rect_palette(0, 0, 0, 10, 3, 1.0f);
    fill_rect_palette(0, 0, 10, -2, 3, 1.0f);
    const frame_reader::Frame f = finish();
    ASSERT_EQ(f.rects.size(), 2u);
    EXPECT_EQ(f.rects[0].r + f.rects[0].g + f.rects[0].b, 0.0f);
    EXPECT_FLOAT_EQ(f.rects[0].a, 0.5f);
    EXPECT_EQ(f.rects[1].r + f.rects[1].g + f.rects[1].b, 0.0f);
}

TEST(UiDrawDigits, DigitCountFollowsTheDecimalLength) {
    // The minus sign is not counted. INT32_MIN has no positive counterpart in 32 bits, so a count
    // that negates its input first would overflow here.
    const struct {
        int32_t value;
        int32_t digits;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {1234, 4}, {-45, 2}, {2147483647, 10}, {INT32_MIN, 10}};
    for (const auto& c : cases) EXPECT_EQ(digit_count(c.value), c.digits) << c.value;
}

TEST_F(UiDraw, NumbersAreDrawnOneDigitTextAtATimeInReadingOrder) {
    // The zero inside 1204 must survive as a text of its own. No font is loaded in this case, so
    // horizontal positions are left unchecked.
    draw_number(0, 1204, 5, 7, 2);
    const frame_reader::Frame f = finish();
    ASSERT_EQ(f.texts.size(), 4u);
    const char* expected[] = {"1", "2", "0", "4"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.texts[i].bytes, expected[i]);
        EXPECT_FLOAT_EQ(f.texts[i].y, 7);
        EXPECT_FLOAT_EQ(f.texts[i].r, 0.2314f);  // colour 2
    }
}

}  // namespace
