/*
 * Compares pixel conversion, fitting, scaling, switch parsing and atlas packing with results
 * worked out by hand. The pixel tests build small images in memory, run a helper over them in
 * place and then read the bytes back. The two larger cell tests place an image one pixel in from
 * the cell's top-left corner, which is the layout gfx_finish_cell expects. The packer tests are
 * sequences: each take or give-back changes the state of one AtlasPacker, so later expectations
 * depend on the order of the calls before them.
 */
#include "gfx_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "atlas_packer.h"

namespace {

TEST(GfxPixels, PremultiplyAndBack) {
    uint8_t px[12] = {200, 100, 50, 128, 9, 8, 7, 0, 10, 20, 30, 255};
    // The count is in pixels, not bytes: 3 pixels cover the 12 bytes.
    gfx_premultiply(px, 3);
    // Products are rounded to the nearest byte: 200 * 128 / 255 = 100.4 gives 100. Zero alpha
    // wipes the colour, and full alpha leaves it alone.
    const uint8_t pre[12] = {100, 50, 25, 128, 0, 0, 0, 0, 10, 20, 30, 255};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(px[i], pre[i]) << i;
    gfx_unpremultiply(px, 3);
    // The way back loses a little: 100 * 255 / 128 = 199.2 gives 199, not 200, while 50 * 255 /
    // 128 = 99.6 rounds up to 100. Colour lost to zero alpha stays black.
    const uint8_t back[12] = {199, 100, 50, 128, 0, 0, 0, 0, 10, 20, 30, 255};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(px[i], back[i]) << i;
}

// Every colour and alpha byte pair, finished in a cell, matches
// premultiplying and going back to straight alpha done as two passes; in B,
// G, R, A order the same colours land with red and blue swapped.
TEST(GfxPixels, FinishedCellsHoldTheRoundTripOfEveryColourAndAlpha) {
    // Columns are colour values and rows are alpha values, so one 256 x 256 image holds each pair
    // once. The cell adds one border pixel on each side.
    constexpr int32_t W = 256, H = 256, CW = W + 2, CH = H + 2;
    std::vector<uint8_t> straight(static_cast<size_t>(W) * H * 4);
    for (int32_t a = 0; a < H; ++a) {
        for (int32_t c = 0; c < W; ++c) {
            uint8_t* p = &straight[(static_cast<size_t>(a) * W + c) * 4];
            p[0] = static_cast<uint8_t>(c);
            // Green and blue also run through all 256 values in each row, in other orders. Blue
            // never equals red in the source, which lets a missing channel swap show up.
            p[1] = static_cast<uint8_t>(255 - c);
            p[2] = static_cast<uint8_t>(c ^ 0x5a);
            p[3] = static_cast<uint8_t>(a);
        }
    }
    std::vector<uint8_t> expected = straight;
    gfx_premultiply(expected.data(), expected.size() / 4);
    gfx_unpremultiply(expected.data(), expected.size() / 4);
    for (const bool bgra : {false, true}) {
        std::vector<uint8_t> cell(static_cast<size_t>(CW) * CH * 4, 0xee);
        for (int32_t y = 0; y < H; ++y) {
            // Rows are copied one at a time because the cell's rows are 258 pixels long and the
            // image's 256. Image row 0 starts at cell pixel 1 * 258 + 1 = 259.
            std::memcpy(&cell[(static_cast<size_t>(y + 1) * CW + 1) * 4], &straight[static_cast<size_t>(y) * W * 4],
                        static_cast<size_t>(W) * 4);
        }
        gfx_finish_cell(cell.data(), CW, CH, W, H, bgra);
        int mismatches = 0;
        // Both loops stop after five mismatches, so a broken conversion does not report up to
        // 65536 failures.
        for (int32_t y = 0; y < H && mismatches < 5; ++y) {
            for (int32_t x = 0; x < W && mismatches < 5; ++x) {
                const uint8_t* e = &expected[(static_cast<size_t>(y) * W + x) * 4];
                const uint8_t* got = &cell[(static_cast<size_t>(y + 1) * CW + x + 1) * 4];
                const uint8_t want[4] = {bgra ? e[2] : e[0], e[1], bgra ? e[0] : e[2], e[3]};
                if (std::memcmp(got, want, 4) != 0) {
                    ++mismatches;
                    ADD_FAILURE() << "colour " << x << " alpha " << y << (bgra ? " bgra" : " rgba");
                }
            }
        }
    }
    // The worked example: (200, 100, 50, 128) is uploaded as (199, 100, 50, 128).
    uint8_t one[9 * 4] = {};
    const uint8_t px[4] = {200, 100, 50, 128};
    // Pixel 4 is the centre of the 3 x 3 cell; the other eight are border and must end up as
    // copies of it.
    std::memcpy(&one[4 * 4], px, 4);
    gfx_finish_cell(one, 3, 3, 1, 1, true);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(one[i * 4 + 0], 50) << i;
        EXPECT_EQ(one[i * 4 + 1], 100) << i;
        EXPECT_EQ(one[i * 4 + 2], 199) << i;
        EXPECT_EQ(one[i * 4 + 3], 128) << i;
    }
}

// The border repeats the nearest image pixel, out to the far edges of a
// cell larger than the image (a cell kept from a larger preparation).
TEST(GfxPixels, FinishedCellsRepeatTheNearestEdgePixelToTheCellsEdges) {
    constexpr int32_t W = 3, H = 2;
    struct Case {
        int32_t cw, ch;
    };
    // 5 x 4 is the image plus a one-pixel border. 9 x 7 leaves five columns to the right and four
    // rows below to be filled.
    for (const Case c : {Case{5, 4}, Case{9, 7}}) {
        std::vector<uint8_t> cell(static_cast<size_t>(c.cw) * c.ch * 4, 0x77);
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                uint8_t* p = &cell[(static_cast<size_t>(y + 1) * c.cw + x + 1) * 4];
                // Red encodes the column (1, 11, 21) and green the row (2, 12), so a border pixel
                // tells which image pixel it was copied from.
                p[0] = static_cast<uint8_t>(10 * x + 1);
                p[1] = static_cast<uint8_t>(10 * y + 2);
                p[2] = 3;
                p[3] = 255;  // opaque: the round trip keeps the colour
            }
        }
        gfx_finish_cell(cell.data(), c.cw, c.ch, W, H, false);
        for (int32_t y = 0; y < c.ch; ++y) {
            for (int32_t x = 0; x < c.cw; ++x) {
                // In the 9-wide cell, x = 8 clamps from 7 to column 2 and expects red 21; x = 0
                // clamps from -1 to column 0 and expects red 1.
                const int32_t ix = std::clamp(x - 1, 0, W - 1), iy = std::clamp(y - 1, 0, H - 1);
                const uint8_t* p = &cell[(static_cast<size_t>(y) * c.cw + x) * 4];
                EXPECT_EQ(p[0], 10 * ix + 1) << c.cw << "x" << c.ch << " at " << x << "," << y;
                EXPECT_EQ(p[1], 10 * iy + 2) << c.cw << "x" << c.ch << " at " << x << "," << y;
                EXPECT_EQ(p[2], 3);
                EXPECT_EQ(p[3], 255);
            }
        }
    }
}

TEST(GfxPixels, FittingKeepsAspectAndCentres) {
    struct Case {
        int32_t sw, sh, W, H;
        int32_t w, h, x, y;
    };
    // The tighter side sets the scale and the rest is halved: 100 x 50 becomes 64 x 32 with y =
    // (64 - 32) / 2 = 16. An odd remainder rounds down, so (8 - 1) / 2 puts the last image at y =
    // 3.
    const Case cases[] = {
        {100, 50, 64, 64, 64, 32, 0, 16},  // wide image: bands above and below
        {32, 32, 64, 64, 64, 64, 0, 0},    // enlarged
        {10, 30, 64, 64, 22, 64, 21, 0},   // ceil(10 * 64 / 30) = 22
        {1000, 1, 8, 8, 8, 1, 0, 3},       // never below one pixel
    };
    for (const Case& c : cases) {
        const GfxFit f = gfx_fit_raster(c.sw, c.sh, c.W, c.H);
        EXPECT_EQ(f.width, c.w);
        EXPECT_EQ(f.height, c.h);
        EXPECT_EQ(f.x, c.x);
        EXPECT_EQ(f.y, c.y);
    }
}

TEST(GfxPixels, TargetRasterSizes) {
    EXPECT_EQ(gfx_target_raster_size(64, 2, 1, 1.0), 128);
    EXPECT_EQ(gfx_target_raster_size(64, 3, 2, 1.0), 96);
    EXPECT_EQ(gfx_target_raster_size(33, 3, 2, 1.0), 50);  // 49.5 rounds up
    EXPECT_EQ(gfx_target_raster_size(64, 1, 1, 2.0), 128);
    // A multiplier below 1, or one that is not a number, counts as 1 and never shrinks the raster.
    EXPECT_EQ(gfx_target_raster_size(64, 1, 1, 0.5), 64);
    EXPECT_EQ(gfx_target_raster_size(64, 1, 1, NAN), 64);
    EXPECT_EQ(gfx_target_raster_size(0, 1, 1, 1.0), 0);
    // 40000 * 2 = 80000 is capped at 65536.
    EXPECT_EQ(gfx_target_raster_size(40000, 2, 1, 1.0), 65536);
}

TEST(GfxPixels, DisplayRatios) {
    const struct {
        int32_t vw, vh, lw, lh, floor_n, n, d;
    } cases[] = {
        {1280, 720, 1280, 720, 1, 1, 1},  {1280, 720, 1280, 720, 2, 2, 1}, {1920, 1080, 1280, 720, 1, 3, 2},
        {2560, 1000, 1280, 720, 1, 2, 1}, {640, 360, 1280, 720, 1, 1, 1},  {0, 720, 1280, 720, 2, 2, 1},
        {3000, 1500, 1000, 1000, 2, 3, 1},
    };
    // The larger of the two axis ratios wins, in lowest terms: 2560 / 1280 = 2 beats 1000 / 720.
    // The result does not drop below floor_n, which is also the answer for a viewport with no
    // width.
    for (const auto& c : cases) {
        const GfxRatio r = gfx_display_ratio(c.vw, c.vh, c.lw, c.lh, c.floor_n);
        EXPECT_EQ(r.n, c.n) << c.vw << "x" << c.vh;
        EXPECT_EQ(r.d, c.d) << c.vw << "x" << c.vh;
    }
}

TEST(GfxPixels, SwitchParsing) {
    char msg[160];
    const char* name = "KELVRA_GFX_MAX_SPRITES";
    EXPECT_EQ(gfx_parse_switch(name, "300", 0, 0, 1073741823, msg, sizeof msg), 300);
    // msg starts uninitialised, so the parser has to write an empty string even when there is
    // nothing to report.
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(gfx_parse_switch(name, nullptr, 0, 0, 1073741823, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(gfx_parse_switch(name, "abc", 0, 0, 1073741823, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "KELVRA_GFX_MAX_SPRITES: invalid integer 'abc'; using 0");
    EXPECT_EQ(gfx_parse_switch(name, "12x", 0, 0, 1073741823, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "KELVRA_GFX_MAX_SPRITES: invalid integer '12x'; using 0");
    EXPECT_EQ(gfx_parse_switch(name, "-5", 0, 0, 1073741823, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "KELVRA_GFX_MAX_SPRITES: clamping -5 to 0");
    // The fallback 16384 differs from both bounds, which shows that an out-of-range number goes to
    // the nearest bound and not to the fallback.
    EXPECT_EQ(gfx_parse_switch("KELVRA_GFX_MAX_SPRITE_DIMENSION", "70000", 16384, 1, 65536, msg, sizeof msg), 65536);
    EXPECT_STREQ(msg, "KELVRA_GFX_MAX_SPRITE_DIMENSION: clamping 70000 to 65536");
    // 7 would be in range, so the 0 shows that a leading space makes the text invalid.
    EXPECT_EQ(gfx_parse_switch(name, " 7", 0, 0, 10, msg, sizeof msg), 0);
    // Too large for 64 bits, yet still treated as a number above the range: the result is the
    // maximum, not the fallback.
    EXPECT_EQ(gfx_parse_switch(name, "99999999999999999999", 0, 0, 10, msg, sizeof msg), 10);
}

TEST(AtlasPacker, ShelvesFreeListAndReset) {
    AtlasPacker p;
    atlas_packer_reset(p, 64, 64);
    AtlasRect a{}, b{}, c{}, d{};
    // A cell is two pixels larger than its image each way, so 10 x 10 takes 12 x 12.
    ASSERT_TRUE(atlas_packer_take(p, 10, 10, a));
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.y, 6);
    EXPECT_EQ(a.w, 12);
    EXPECT_EQ(a.h, 12);
    ASSERT_TRUE(atlas_packer_take(p, 10, 20, b));
    EXPECT_EQ(b.x, 13);
    EXPECT_EQ(b.y, 6);
    ASSERT_TRUE(atlas_packer_take(p, 40, 5, c));  // 13 + 12 + 42 > 64: next shelf below the taller cell
    EXPECT_EQ(c.x, 1);
    EXPECT_EQ(c.y, 28);
    EXPECT_FALSE(atlas_packer_take(p, 40, 40, d));  // 35 + 42 > 64
    // The failed take is not counted as a live cell.
    EXPECT_EQ(p.live_cells, 3);

    // The first released cell takes a smaller image; its remainders stay free.
    atlas_packer_give_back(p, a);
    ASSERT_TRUE(atlas_packer_take(p, 8, 8, d));
    EXPECT_EQ(d.x, 1);
    EXPECT_EQ(d.y, 6);
    EXPECT_EQ(p.free_count, 2);  // (11, 6, 2, 10) and (1, 16, 12, 2)

    // Once every cell is back the page starts over at (1, 6).
    atlas_packer_give_back(p, b);
    atlas_packer_give_back(p, c);
    atlas_packer_give_back(p, d);
    EXPECT_EQ(p.live_cells, 0);
    // The free list is dropped along with the shelves; leftover rectangles would overlap cells
    // placed from the restarted shelf.
    EXPECT_EQ(p.free_count, 0);
    ASSERT_TRUE(atlas_packer_take(p, 3, 3, a));
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.y, 6);
}

TEST(AtlasPacker, NeighboursMergeAndBestFitWins) {
    AtlasPacker p;
    atlas_packer_reset(p, 256, 256);
    AtlasRect cells[4];
    for (AtlasRect& r : cells) ASSERT_TRUE(atlas_packer_take(p, 10, 10, r));  // x = 1, 13, 25, 37
    atlas_packer_give_back(p, cells[0]);
    atlas_packer_give_back(p, cells[1]);  // shares the full right edge of cell 0
    // Two 12 x 12 cells side by side become one 24 x 12 rectangle.
    ASSERT_EQ(p.free_count, 1);
    EXPECT_EQ(p.free_rects[0].x, 1);
    EXPECT_EQ(p.free_rects[0].w, 24);
    AtlasRect big{};
    ASSERT_TRUE(atlas_packer_take(p, 22, 10, big));  // exactly the merged rectangle
    EXPECT_EQ(big.x, 1);
    EXPECT_EQ(big.y, 6);
    EXPECT_EQ(p.free_count, 0);

    // Best fit: of a 24-wide and a 12-wide hole the smaller one takes a 10 x 10 image.
    AtlasRect e{};
    // The free list is empty here, so this cell comes from the shelf. Cell 2 stays taken and keeps
    // the two holes released next from merging.
    ASSERT_TRUE(atlas_packer_take(p, 10, 10, e));  // x = 49
    atlas_packer_give_back(p, big);
    atlas_packer_give_back(p, cells[3]);
    AtlasRect f{};
    ASSERT_TRUE(atlas_packer_take(p, 10, 10, f));
    // The wider hole at x = 1 was released first, so taking the first one that fits would give 1
    // here.
    EXPECT_EQ(f.x, 37);
}

}  // namespace
