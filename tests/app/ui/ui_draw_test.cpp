// The kit's drawing helpers, read back from the render command buffer they
// fill: palette rectangles, sheet cells (discs and icons), rounded and raised
// shapes, bars, text and numbers. Text widths come from a real font loaded
// without a window, measured independently here.
#include <cstring>
#include <functional>
#include <string>

#include "fonts.h"
#include "gfx.h"
#include "gfx_context.h"
#include "gfx_layout.h"
#include "ui/ui_draw.h"
#include "ui_fixture.h"

namespace {

using namespace gfx_layout;

struct Sprite {
    int32_t handle, tint;
    float x, y, w, h, sx, sy, sw, sh, px, py, scale_x, scale_y, rotation;
};

struct Rect {
    float x, y, w, h, r, g, b, a;
};

struct Text {
    std::string text;
    int32_t font;
    float x, y, r, g, b, a;
};

bool source_root(const char* path, char* out, size_t capacity) {
    const std::string full = std::string(KELVRA_SOURCE_DIR) + "/" + path;
    if (full.size() + 1 > capacity) return false;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return true;
}

class Draw : public ::testing::Test {
protected:
    void SetUp() override {
        ui_test::fresh_guest_state();
        // Two sheets as the resource set records them: discs 10 x 2 cells of
        // 64, icons 8 x 6 cells of 96.
        app::res::discs::sprite_ref = 501;
        app::res::discs::columns = 10;
        app::res::discs::rows = 2;
        app::res::discs::cell_width = 64;
        app::res::discs::cell_height = 64;
        app::res::icons::sprite_ref = 502;
        app::res::icons::columns = 8;
        app::res::icons::rows = 6;
        app::res::icons::cell_width = 96;
        app::res::icons::cell_height = 96;
        // The command buffer is a host slot, outside the snapshot: start a
        // fresh frame whatever an earlier test left.
        gfx_frame_construction_active = 0;
        gfx_frame_begin();
    }
    void TearDown() override { registry_reset(); }

    static Sprite sprite(int32_t i) {
        const int32_t* n = &gfx_cmd_i32[instance_i32(i)];
        const float* f = &gfx_cmd_f32[instance_f32(i)];
        return {n[0], n[1], f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12]};
    }
    static Rect rect(int32_t j) {
        const float* f = &gfx_cmd_f32[rect_f32(j)];
        return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
    }
    static Text text(int32_t k) {
        const int32_t* n = &gfx_cmd_i32[text_i32(k)];
        const float* f = &gfx_cmd_f32[text_f32(k)];
        return {std::string(reinterpret_cast<const char*>(&gfx_cmd_u8[n[1]]), static_cast<size_t>(n[2])),
                n[0], f[0], f[1], f[2], f[3], f[4], f[5]};
    }
    static int32_t count(int32_t header) { return gfx_cmd_i32[header]; }
    // The kinds of the order list: 2 sprite run, 3 text, 4 rectangle.
    static std::string order() {
        std::string s;
        for (int32_t n = 0; n < count(kHeaderOrder); ++n) {
            s += static_cast<char>('0' + gfx_cmd_i32[order_i32(n)] / kOrderKindScale);
        }
        return s;
    }
};

TEST_F(Draw, PaletteColours) {
    const struct {
        int32_t index;
        float r, g, b;
    } cases[] = {
        {0, 1.0f, 0.9647f, 0.8863f}, {2, 0.2314f, 0.1647f, 0.149f}, {5, 1.0f, 0.7882f, 0.2353f},
        {14, 1.0f, 0.3098f, 0.4275f}, {19, 0.7882f, 0.6549f, 0.4863f}, {-1, 0, 0, 0}, {20, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const PaletteColour p = palette_colour(c.index);
        EXPECT_EQ(p.r, c.r) << c.index;
        EXPECT_EQ(p.g, c.g) << c.index;
        EXPECT_EQ(p.b, c.b) << c.index;
    }
}

TEST_F(Draw, PaletteRectanglesSkipEmptySizes) {
    fill_rect_palette(1, 2, 30, 40, 7, 0.5f);
    fill_rect_palette(1, 2, 0, 40, 7, 1.0f);
    fill_rect_palette(1, 2, 30, -1, 7, 1.0f);
    ASSERT_EQ(count(kHeaderRects), 1);
    const Rect r = rect(0);
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.w, 30.0f);
    EXPECT_EQ(r.h, 40.0f);
    EXPECT_EQ(r.g, 0.6824f);
    EXPECT_EQ(r.a, 0.5f);
}

TEST_F(Draw, ASheetCellIsOneSpriteWithItsSourceRectangle) {
    // Icon cell 21 of an 8-column sheet of 96-pixel cells: column 5, row 2.
    draw_sheet_cell(kSheetIcons, 21, 10, 20, 50, 40, 128);
    ASSERT_EQ(count(kHeaderRuns), 1);
    ASSERT_EQ(count(kHeaderInstances), 1);
    const Sprite s = sprite(0);
    EXPECT_EQ(s.handle, 502);
    EXPECT_EQ(s.x, 10.0f);
    EXPECT_EQ(s.y, 20.0f);
    EXPECT_EQ(s.w, 50.0f);
    EXPECT_EQ(s.h, 40.0f);
    EXPECT_EQ(s.sx, 480.0f);
    EXPECT_EQ(s.sy, 192.0f);
    EXPECT_EQ(s.sw, 96.0f);
    EXPECT_EQ(s.sh, 96.0f);
    EXPECT_EQ(s.px, 25.0f);
    EXPECT_EQ(s.py, 20.0f);
    EXPECT_EQ(s.scale_x, 1.0f);
    EXPECT_EQ(s.scale_y, 1.0f);
    EXPECT_EQ(s.rotation, 0.0f);
    EXPECT_EQ(s.tint, 128 - 256) << "white with alpha 128";
    // Alphas outside 0..255 are clamped: 255 is opaque white (-1).
    draw_sheet_cell(kSheetIcons, 0, 0, 0, 1, 1, 400);
    draw_sheet_cell(kSheetIcons, 0, 0, 0, 1, 1, -9);
    EXPECT_EQ(sprite(1).tint, -1);
    EXPECT_EQ(sprite(2).tint, -256);
}

TEST_F(Draw, ASheetCellNeedsALoadedSheetAValidCellAndASize) {
    const struct {
        const char* name;
        std::function<void()> setup;
        int32_t cell;
        float w, h;
    } cases[] = {
        {"no sprite", [] { app::res::icons::sprite_ref = 0; }, 0, 10, 10},
        {"no columns", [] { app::res::icons::columns = 0; }, 0, 10, 10},
        {"no rows", [] { app::res::icons::rows = -1; }, 0, 10, 10},
        {"no cell width", [] { app::res::icons::cell_width = 0; }, 0, 10, 10},
        {"no cell height", [] { app::res::icons::cell_height = 0; }, 0, 10, 10},
        {"a cell past the sheet", [] {}, 48, 10, 10},
        {"a negative cell", [] {}, -1, 10, 10},
        {"no width", [] {}, 0, 0, 10},
        {"no height", [] {}, 0, 10, -3},
        {"more cells than an integer counts",
         [] { app::res::icons::columns = app::res::icons::rows = 65536; }, 5, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setup();
        draw_sheet_cell(kSheetIcons, c.cell, 0, 0, c.w, c.h, 255);
        EXPECT_EQ(count(kHeaderRuns), 0);
        EXPECT_EQ(count(kHeaderRunsDropped), 0);
    }
    SetUp();
    draw_sheet_cell(kSheetIcons, 47, 0, 0, 10, 10, 255);  // the last cell
    EXPECT_EQ(count(kHeaderRuns), 1);
}

TEST_F(Draw, DiscsAndIconsAreCentredCells) {
    draw_disc(100, 200, 60, 14);
    draw_icon(7, 2, 100, 200, 42);
    ASSERT_EQ(count(kHeaderInstances), 2);
    const Sprite disc = sprite(0);
    EXPECT_EQ(disc.handle, 501);
    EXPECT_EQ(disc.sx, 4 * 64.0f);  // cell 14: column 4, row 1
    EXPECT_EQ(disc.sy, 64.0f);
    EXPECT_EQ(disc.x, 70.0f);
    EXPECT_EQ(disc.y, 170.0f);
    EXPECT_EQ(disc.w, 60.0f);
    const Sprite icon = sprite(1);
    EXPECT_EQ(icon.handle, 502);
    EXPECT_EQ(icon.sx, 7 * 96.0f);  // cell 7 + 16 * 2 = 39: column 7, row 4
    EXPECT_EQ(icon.sy, 4 * 96.0f);
    EXPECT_EQ(icon.x, 79.0f);
    EXPECT_EQ(icon.h, 42.0f);
}

TEST_F(Draw, ARoundedRectangleIsFourDiscsAndThreeRectangles) {
    draw_rounded_rect(10, 20, 200, 100, 20, 5);
    EXPECT_EQ(order(), "2222444");
    const float discs[4][2] = {{10, 20}, {170, 20}, {10, 80}, {170, 80}};
    for (int32_t i = 0; i < 4; ++i) {
        const Sprite s = sprite(i);
        EXPECT_EQ(s.x, discs[i][0]) << i;
        EXPECT_EQ(s.y, discs[i][1]) << i;
        EXPECT_EQ(s.w, 40.0f);
        EXPECT_EQ(s.sx, 5 * 64.0f) << "the disc of the same palette colour";
    }
    const float rects[3][4] = {{30, 20, 160, 100}, {10, 40, 21, 60}, {189, 40, 21, 60}};
    for (int32_t j = 0; j < 3; ++j) {
        const Rect r = rect(j);
        EXPECT_EQ(r.x, rects[j][0]) << j;
        EXPECT_EQ(r.y, rects[j][1]) << j;
        EXPECT_EQ(r.w, rects[j][2]) << j;
        EXPECT_EQ(r.h, rects[j][3]) << j;
        EXPECT_EQ(r.r, palette_colour(5).r);
        EXPECT_EQ(r.b, palette_colour(5).b);
        EXPECT_EQ(r.a, 1.0f);
    }
}

TEST_F(Draw, TheRadiusIsAtMostHalfTheShorterSide) {
    // 100 x 40 with radius 48: r = 20, so the discs are 40 across and the
    // side strips are empty.
    draw_rounded_rect(0, 0, 100, 40, 48, 0);
    EXPECT_EQ(order(), "22224");
    EXPECT_EQ(sprite(1).x, 60.0f);
    EXPECT_EQ(sprite(1).w, 40.0f);
    EXPECT_EQ(rect(0).x, 20.0f);
    EXPECT_EQ(rect(0).w, 60.0f);
}

TEST_F(Draw, RaisedShapesDrawTheirShadowFirst) {
    draw_raised_rect(0, 100, 200, 60, 30, 0, 19);
    // Shadow at y + 6 in colour 19, then the face at y in colour 0.
    EXPECT_EQ(sprite(0).y, 106.0f);
    EXPECT_EQ(sprite(0).sx, 9 * 64.0f);  // cell 19: column 9, row 1
    EXPECT_EQ(sprite(0).sy, 64.0f);
    EXPECT_EQ(sprite(4).y, 100.0f);
    EXPECT_EQ(sprite(4).sx, 0.0f);
    SetUp();
    EXPECT_EQ(draw_raised_disc(50, 50, 20, 5, 19, 1), 4.0f);
    EXPECT_EQ(sprite(0).y, 46.0f);  // shadow centred at 56
    EXPECT_EQ(sprite(1).y, 44.0f);  // face pressed down 4
    EXPECT_EQ(draw_raised_disc(50, 50, 20, 5, 19, 0), 0.0f);
    EXPECT_EQ(sprite(3).y, 40.0f);
}

TEST_F(Draw, ABarIsATrackAndAFill) {
    const struct {
        float fraction;
        bool fill;
        float fill_w;
    } cases[] = {{0.5f, true, 150.0f}, {0.0f, false, 0}, {-1.0f, false, 0}, {2.0f, true, 300.0f}, {0.01f, true, 18.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        SetUp();
        draw_bar(10, 20, 300, 18, c.fraction, 7);
        // Track: discs of 18 (radius 9) in colour 18.
        EXPECT_EQ(sprite(0).sx, 8 * 64.0f);
        EXPECT_EQ(sprite(0).sy, 64.0f);
        EXPECT_EQ(sprite(0).w, 18.0f);
        ASSERT_EQ(count(kHeaderInstances), c.fill ? 8 : 4);
        if (c.fill) {
            EXPECT_EQ(sprite(4).sx, 7 * 64.0f);
            EXPECT_EQ(sprite(5).x, 10.0f + c.fill_w - 18.0f) << "the fill's right end";
        }
    }
}

class DrawText : public Draw {
protected:
    static void SetUpTestSuite() { gfx_set_path_resolver(source_root); }
    void SetUp() override {
        Draw::SetUp();
        font_ = kelvra_load_font("assets/fonts/LilitaOne-Regular.ttf", 46);
        ASSERT_GT(font_, 0);
        app::res::font_head = font_;
        zero_ = gfx_measure_text_bytes(font_, "0");
        slash_ = gfx_measure_text_bytes(font_, "/");
        ASSERT_GT(zero_, 0.0f);
    }
    int32_t font_ = 0;
    float zero_ = 0.0f;
    float slash_ = 0.0f;
};

TEST_F(DrawText, TextInThePaletteColour) {
    draw_text(font_, name_hash("Build"), 12, 34, 2);
    ASSERT_EQ(count(kHeaderTexts), 1);
    const Text t = text(0);
    EXPECT_EQ(t.text, "Build");
    EXPECT_EQ(t.font, font_);
    EXPECT_EQ(t.x, 12.0f);
    EXPECT_EQ(t.y, 34.0f);
    EXPECT_EQ(t.r, 0.2314f);
    EXPECT_EQ(t.a, 1.0f);
}

TEST_F(DrawText, CentredTextUsesItsWidthAndTheFontsNominalSize) {
    const float width = gfx_measure_text_bytes(font_, "Build");
    draw_text_in_box(font_, name_hash("Build"), 100, 200, 400, 96, 2);
    EXPECT_FLOAT_EQ(text(0).x, 100.0f + (400.0f - width) / 2.0f);
    EXPECT_EQ(text(0).y, 200.0f + 25.0f);  // (96 - 46) / 2
    draw_text_mid(font_, name_hash("Build"), 100, 200, 96, 2);
    EXPECT_EQ(text(1).x, 100.0f);
    EXPECT_EQ(text(1).y, 225.0f);
}

TEST_F(DrawText, NominalSizesOfTheFonts) {
    app::res::font_title = 11;
    app::res::font_head = 12;
    app::res::font_label = 13;
    app::res::font_body = 14;
    app::res::font_small = 15;
    const float cases[][2] = {{11, 64}, {12, 46}, {13, 36}, {14, 32}, {15, 26}, {99, 26}, {0, 26}};
    for (const auto& c : cases) EXPECT_EQ(font_nominal_size(static_cast<int32_t>(c[0])), c[1]) << c[0];
}

TEST_F(DrawText, NumbersAreDrawnDigitByDigitAtTheWidthOfZero) {
    EXPECT_EQ(draw_number(font_, 1234, 50, 60, 2), 4.0f * zero_);
    ASSERT_EQ(count(kHeaderTexts), 4);
    const char* digits[] = {"1", "2", "3", "4"};
    float x = 50.0f;
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(text(k).text, digits[k]);
        EXPECT_EQ(text(k).x, x);
        EXPECT_EQ(text(k).y, 60.0f);
        x += zero_;
    }
    EXPECT_EQ(number_width(font_, 1234), 4.0f * zero_);
    SetUp();
    EXPECT_EQ(draw_number(font_, 0, 0, 0, 2), zero_);
    EXPECT_EQ(text(0).text, "0");
}

TEST_F(DrawText, DigitCounts) {
    const int32_t cases[][2] = {{0, 1},     {9, 1},          {10, 2},         {99, 2},  {100, 3},
                                {1234, 4},  {2147483647, 10}, {1000000000, 10}, {-45, 2}, {-2147483647 - 1, 10}};
    for (const auto& c : cases) EXPECT_EQ(digit_count(c[0]), c[1]) << c[0];
}

TEST_F(DrawText, AFractionIsTwoNumbersAndASlash) {
    draw_fraction(font_, 3, 25, 10, 0, 3);
    ASSERT_EQ(count(kHeaderTexts), 4);
    EXPECT_EQ(text(0).text, "3");
    EXPECT_EQ(text(1).text, "/");
    EXPECT_EQ(text(1).x, 10.0f + zero_);
    EXPECT_EQ(text(2).text, "2");
    EXPECT_EQ(text(2).x, 10.0f + zero_ + slash_);
    EXPECT_EQ(text(3).x, 10.0f + zero_ + slash_ + zero_);
}

TEST_F(DrawText, ACostIsAHeartAndANumberCentredTogether) {
    // Nominal size 46: a 46-wide slot with a heart of 50.6, a gap of 6, then
    // three digits; the whole centred in 160 x 56.
    draw_cost(font_, 120, 100, 200, 160, 56, 2);
    const float total = 46.0f + 6.0f + 3.0f * zero_;
    const float left = 100.0f + (160.0f - total) / 2.0f;
    ASSERT_EQ(count(kHeaderInstances), 1);
    const Sprite heart = sprite(0);
    EXPECT_EQ(heart.sx, 0.0f);  // icon 0 of style 2: cell 32, column 0, row 4
    EXPECT_EQ(heart.sy, 4 * 96.0f);
    EXPECT_FLOAT_EQ(heart.w, 1.1f * 46.0f);
    EXPECT_FLOAT_EQ(heart.x + heart.w / 2.0f, left + 23.0f);
    EXPECT_FLOAT_EQ(heart.y + heart.h / 2.0f, 228.0f);
    ASSERT_EQ(count(kHeaderTexts), 3);
    EXPECT_FLOAT_EQ(text(0).x, left + 52.0f);
    EXPECT_EQ(text(0).y, 205.0f);
    EXPECT_EQ(text(2).text, "0");
}

}  // namespace
