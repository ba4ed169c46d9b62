// The drawing helpers that place text by its measured width: centred text,
// numbers digit by digit, fractions and costs. A real font is loaded without
// a window and its widths are measured here independently of the helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fonts.h"
#include "frame_reader.h"
#include "gfx.h"
#include "gfx_context.h"
#include "state_registry.h"
#include "state_slots.h"
#include "ui/ui_draw.h"

namespace {

// Compares where text lands with positions computed from the font's own measured widths. The
// resolver below maps asset paths into the source tree and is installed once for the suite, before
// a font is loaded. SetUp() then loads the font, measures "0" and "/", and opens a frame; the
// cases draw into it, and finish() closes it and returns the records to compare.
bool source_root(const char* path, char* out, size_t capacity) {
    const std::string full = std::string(KELVRA_SOURCE_DIR) + "/" + path;
    // The extra byte is for the terminating zero: a 10-character path needs a capacity of 11.
    if (full.size() + 1 > capacity) return false;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return true;
}

class DrawText : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gfx_set_path_resolver(source_root); }

    void SetUp() override {
        registry_reset();
        kelvra_guest_entries.register_state();
        app::res::icons::sprite_ref = 6;
        app::res::icons::columns = 8;
        app::res::icons::rows = 6;
        app::res::icons::cell_width = 96;
        app::res::icons::cell_height = 96;
        font_ = kelvra_load_font("assets/fonts/LilitaOne-Regular.ttf", 46);
        ASSERT_GT(font_, 0);
        // The nominal size is looked up by handle, so this assignment is what gives the font its
        // 46. An unassigned handle counts as 26, which would move the centred text and resize the
        // cost.
        app::res::font_head = font_;
        zero_ = gfx_measure_text_bytes(font_, "0");
        slash_ = gfx_measure_text_bytes(font_, "/");
        // With a width of zero, expectations such as 4 * zero_ would hold even if the digits never
        // advanced.
        ASSERT_GT(zero_, 0.0f);
        ASSERT_GT(slash_, 0.0f);
        // A case that never calls finish(), such as the one on nominal sizes, leaves its frame
        // open for the next SetUp() to close.
        if (gfx_frame_construction_active != 0) gfx_frame_finish(0);
        gfx_frame_begin();
    }
    void TearDown() override { registry_reset(); }

    static frame_reader::Frame finish() {
        gfx_frame_finish(0);
        return frame_reader::read_frame();
    }

    int32_t font_ = 0;
    float zero_ = 0.0f;
    float slash_ = 0.0f;
};

TEST_F(DrawText, TextInThePaletteColourWithFullAlpha) {
    // The text is passed as a hash and has to come back as its bytes.
    draw_text(font_, name_hash("Build"), 12, 34, 3);
    const frame_reader::Frame f = finish();
    ASSERT_EQ(f.texts.size(), 1u);
    EXPECT_EQ(f.texts[0].bytes, "Build");
    EXPECT_EQ(f.texts[0].font, font_);
    EXPECT_EQ(f.texts[0].x, 12.0f);
    EXPECT_EQ(f.texts[0].y, 34.0f);
    EXPECT_EQ(f.texts[0].r, 0.4863f);
    EXPECT_EQ(f.texts[0].b, 0.3529f);
    EXPECT_EQ(f.texts[0].a, 1.0f);
}

TEST_F(DrawText, CentredTextUsesItsWidthAndTheFontsNominalSize) {
    const float width = gfx_measure_text_bytes(font_, "Build");
    draw_text_in_box(font_, name_hash("Build"), 100, 200, 400, 96, 2);
    // This variant centres vertically only, so x stays at 100 whatever the text's width.
    draw_text_mid(font_, name_hash("Build"), 100, 200, 96, 2);
    const frame_reader::Frame f = finish();
    ASSERT_EQ(f.texts.size(), 2u);
    EXPECT_FLOAT_EQ(f.texts[0].x, 100.0f + (400.0f - width) / 2.0f);
    EXPECT_EQ(f.texts[0].y, 225.0f);  // (96 - 46) / 2 below the box's top
    EXPECT_EQ(f.texts[1].x, 100.0f);
    EXPECT_EQ(f.texts[1].y, 225.0f);
}

TEST_F(DrawText, NominalSizesOfTheFonts) {
    app::res::font_title = 11;
    app::res::font_head = 12;
    app::res::font_label = 13;
    app::res::font_body = 14;
    app::res::font_small = 15;
    // The handles are plain numbers, as no font is drawn here. 99 and 0 match no slot and fall
    // back to 26, the small font's size.
    const float cases[][2] = {{11, 64}, {12, 46}, {13, 36}, {14, 32}, {15, 26}, {99, 26}, {0, 26}};
    for (const auto& c : cases) EXPECT_EQ(font_nominal_size(static_cast<int32_t>(c[0])), c[1]) << c[0];
}

TEST_F(DrawText, DigitsAdvanceByTheWidthOfZero) {
    EXPECT_EQ(draw_number(font_, 1234, 50, 60, 2), 4.0f * zero_);
    EXPECT_EQ(number_width(font_, 1234), 4.0f * zero_);
    EXPECT_EQ(number_width(font_, 7), zero_);
    const frame_reader::Frame f = finish();
    ASSERT_EQ(f.texts.size(), 4u);
    // Adding step by step, rather than multiplying by k, follows a running position, which matters
    // because the floats are compared exactly.
    float x = 50.0f;
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(f.texts[k].x, x) << k;
        x += zero_;
    }
}

TEST_F(DrawText, AFractionIsTwoNumbersAroundASlash) {
    draw_fraction(font_, 3, 25, 10, 4, 3);
    const frame_reader::Frame f = finish();
    ASSERT_EQ(f.texts.size(), 4u);
    const char* bytes[] = {"3", "/", "2", "5"};
    // The slash advances by its own width, while digits advance by that of "0", so 25 starts at 10
    // + zero_ + slash_.
    const float xs[] = {10.0f, 10.0f + zero_, 10.0f + zero_ + slash_, 10.0f + zero_ + slash_ + zero_};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(f.texts[k].bytes, bytes[k]);
        EXPECT_FLOAT_EQ(f.texts[k].x, xs[k]);
        EXPECT_EQ(f.texts[k].y, 4.0f);
    }
}

TEST_F(DrawText, ACostIsAHeartAndANumberCentredTogether) {
    // Nominal size 46: a 46-wide slot holding a heart of 1.1 x 46, a gap of 6,
    // then three digits; the whole centred in 160 x 56.
    draw_cost(font_, 120, 100, 200, 160, 56, 2);
    const frame_reader::Frame f = finish();
    // The total counts the 46-wide slot, not the heart's 50.6, so the heart sticks out 2.3 on
    // either side. Its centre is therefore 23 from the left edge, and the digits start at 46 + 6 =
    // 52.
    const float total = 46.0f + 6.0f + 3.0f * zero_;
    const float left = 100.0f + (160.0f - total) / 2.0f;
    ASSERT_EQ(f.sprites.size(), 1u);
    const frame_reader::Sprite& heart = f.sprites[0];
    EXPECT_EQ(heart.handle, 6);
    EXPECT_EQ(heart.src_x, 0.0f);  // icon 0 of style 2: cell 32, column 0, row 4
    EXPECT_EQ(heart.src_y, 4 * 96.0f);
    EXPECT_FLOAT_EQ(heart.w, 1.1f * 46.0f);
    EXPECT_FLOAT_EQ(heart.x + heart.w / 2.0f, left + 23.0f);
    EXPECT_FLOAT_EQ(heart.y + heart.h / 2.0f, 228.0f);
    ASSERT_EQ(f.texts.size(), 3u);
    EXPECT_FLOAT_EQ(f.texts[0].x, left + 52.0f);
    EXPECT_EQ(f.texts[0].y, 205.0f);  // (56 - 46) / 2 below the top
    EXPECT_EQ(f.texts[0].bytes, "1");
    EXPECT_EQ(f.texts[2].bytes, "0");
}

}  // namespace
