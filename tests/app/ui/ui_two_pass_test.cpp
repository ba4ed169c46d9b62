// One screen function, two passes: the input pass (draw = 0, after the
// pointer capture) and the draw pass (draw = 1, inside a render frame) must
// lay out every widget at the same rectangle, and what the draw pass emits
// must be drawn at those rectangles.
#include <ostream>
#include <vector>

#include "gfx.h"
#include "kelvra_guest_abi.h"
#include "ui/ui_draw.h"
#include "ui/ui_kit.h"
#include "ui_fixture.h"

namespace {

struct Placed {
    int32_t id;
    UiRect rect;
};

std::vector<Placed> g_placed;

bool operator==(const Placed& a, const Placed& b) {
    return a.id == b.id && a.rect.x == b.rect.x && a.rect.y == b.rect.y && a.rect.w == b.rect.w &&
           a.rect.h == b.rect.h;
}

void PrintTo(const Placed& p, std::ostream* os) {
    *os << "id " << p.id << " at (" << p.rect.x << ", " << p.rect.y << ", " << p.rect.w << ", " << p.rect.h << ")";
}

// A widget at the current rectangle: clicks in the input pass, one palette
// rectangle in the draw pass (highlighted while hot).
int32_t block(int32_t draw, int32_t layer, int32_t id) {
    g_placed.push_back({id, ui_rect()});
    if (draw == 0) return ui_interact_rect(layer, id);
    const UiRect r = ui_rect();
    fill_rect_palette(r.x, r.y, r.w, r.h, ui_is_hot(layer, id) != 0 ? 16 : 0, 1.0f);
    return 0;
}

// A top bar of three buttons from the right and a panel in the rest; a
// corner button that opens a sheet (app.ui.sheet = 1), and the sheet, laid
// out from the state, whose close button closes it again.
void screen(int32_t draw) {
    ui_root();
    ui_push_column(0, 0);
    ui_take(96);
    ui_push_row(16, 0);
    ui_take(270);
    block(draw, 2, 20);
    ui_rest();
    ui_push_row(14, 1);
    for (int32_t id = 1; id <= 3; ++id) {
        ui_take(96);
        block(draw, 2, id);
    }
    ui_rest();
    block(draw, 2, 21);
    ui_pop();
    ui_pop();
    ui_rest();
    ui_pop();

    ui_root();
    ui_place(150, 150, 2, 2);
    if (block(draw, 2, 4) != 0) app::ui::sheet = 1;

    if (app::ui::sheet == 1) {
        ui_root();
        ui_place(1480, 840, 1, 1);
        ui_inset(32, 24, 32, 32);
        ui_push_column(16, 0);
        ui_take(88);
        ui_push_row(16, 1);
        ui_take(88);
        if (block(draw, 3, 6) != 0) app::ui::sheet = 0;
        ui_rest();
        block(draw, 3, 22);
        ui_pop();
        ui_take(160);
        ui_push_row(20, 0);
        ui_take((ui_rect().w - 20.0f) / 2.0f);
        block(draw, 3, 8);
        ui_rest();
        block(draw, 3, 9);
        ui_pop();
        ui_pop();
    }
}

class TwoPasses : public ::testing::Test {
protected:
    void SetUp() override {
        ui_test::fresh_guest_state();
        app::ui::w = 2000.0f;
        app::ui::h = 900.0f;
        app::ui::sheet = 0;
        ui_active_pointer = -1;
        gfx_frame_construction_active = 0;  // a host slot: whatever an earlier test left
        // A notch on the left and a bar at the bottom move the root.
        host_f32[ui_test::kLaneSafeX] = 40.0f;
        host_f32[ui_test::kLaneSafeX + 1] = 0.0f;
        host_f32[ui_test::kLaneSafeX + 2] = 1960.0f;
        host_f32[ui_test::kLaneSafeX + 3] = 870.0f;
    }
    void TearDown() override { registry_reset(); }

    std::vector<Placed> input_pass() {
        hands.write();
        frame_unpack();
        ui_set_modal_layer(app::ui::sheet != 0 ? 3 : 0);
        ui_capture_pointer();
        g_placed.clear();
        screen(0);
        return g_placed;
    }

    std::vector<Placed> draw_pass() {
        const int32_t hot[5] = {ui_hot_id, ui_hot_layer, ui_active_id, ui_active_layer, ui_pointer_consumed};
        gfx_frame_begin();
        g_placed.clear();
        screen(1);
        EXPECT_EQ(gfx_frame_finish(0), 0);
        const int32_t after[5] = {ui_hot_id, ui_hot_layer, ui_active_id, ui_active_layer, ui_pointer_consumed};
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(hot[i], after[i]) << "the draw pass changes no interaction state";
        return g_placed;
    }

    ui_test::Hands hands;
};

// The rectangles the frame holds, in drawing order.
std::vector<UiRect> drawn_rects() {
    std::vector<UiRect> out;
    const int32_t n = gfx_cmd_i32[gfx_layout::kHeaderRects];
    for (int32_t j = 0; j < n; ++j) {
        const int32_t at = gfx_layout::rect_f32(j);
        out.push_back({gfx_cmd_f32[at], gfx_cmd_f32[at + 1], gfx_cmd_f32[at + 2], gfx_cmd_f32[at + 3]});
    }
    return out;
}

TEST_F(TwoPasses, EveryWidgetHasTheSameRectangleInBothPasses) {
    // Hover, press the corner button (the sheet opens on its release), then
    // press the sheet's close button: each tick's input pass is followed by
    // a draw pass, as tick and render alternate. A click that changes the
    // layout of widgets already laid out in its own input pass (closing the
    // sheet from inside it) shows in that tick's draw pass, which must then
    // match the next tick's input pass instead.
    const struct {
        float x, y;
        char action;
        int32_t sheet_after;
        size_t input_widgets;
        bool draw_matches_input;
    } steps[] = {
        {500, 500, '-', 0, 6, true},    {1900, 800, 'p', 0, 6, true},  {1900, 800, 'r', 1, 10, true},
        {1900, 800, '-', 1, 10, true},  {1680, 80, 'p', 1, 10, true},  {1680, 80, 'r', 0, 10, false},
        {1680, 80, '-', 0, 6, true},
    };
    std::vector<Placed> previous_draw;
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        const auto& s = steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i);
        hands.move(0, s.x, s.y);
        if (s.action == 'p') hands.press(0);
        if (s.action == 'r') hands.release(0);
        const std::vector<Placed> input = input_pass();
        EXPECT_EQ(input.size(), s.input_widgets);
        EXPECT_EQ(app::ui::sheet, s.sheet_after);
        if (i > 0 && !steps[i - 1].draw_matches_input) {
            EXPECT_EQ(previous_draw, input);
        }
        const std::vector<Placed> drawn = draw_pass();
        if (s.draw_matches_input) {
            EXPECT_EQ(input, drawn);
        }
        // The draw pass shows the state the click left.
        EXPECT_EQ(drawn.size(), app::ui::sheet == 1 ? 10u : 6u);
        const std::vector<UiRect> rects = drawn_rects();
        ASSERT_EQ(rects.size(), drawn.size());
        for (size_t k = 0; k < rects.size(); ++k) {
            EXPECT_EQ(rects[k].x, drawn[k].rect.x);
            EXPECT_EQ(rects[k].y, drawn[k].rect.y);
            EXPECT_EQ(rects[k].w, drawn[k].rect.w);
            EXPECT_EQ(rects[k].h, drawn[k].rect.h);
        }
        EXPECT_EQ(ui_status_value, 0) << "the screen's layout is balanced";
        previous_draw = drawn;
    }
}

TEST_F(TwoPasses, TheDrawPassShowsTheHotWidgetOfTheInputPass) {
    hands.move(0, 1700, 60);  // over button 3 (x 1664..1760)
    input_pass();
    EXPECT_EQ(ui_is_hot(2, 3), 1);
    draw_pass();
    const std::vector<UiRect> rects = drawn_rects();
    ASSERT_EQ(rects.size(), 6u);
    // Rectangle 3 is button 3, in the highlighted face; the others are plain.
    for (int32_t j = 0; j < 6; ++j) {
        const float g = gfx_cmd_f32[gfx_layout::rect_f32(j) + 5];
        EXPECT_EQ(g, j == 3 ? palette_colour(16).g : palette_colour(0).g) << "rectangle " << j;
    }
}

TEST_F(TwoPasses, TheLayoutFollowsTheSafeAreaAndTheCanvas) {
    // Computed by hand from the root (left inset 40, bottom 30, margin 20):
    // the bar spans x 60..1980 and y 20..116; buttons of 96 from the right
    // with gaps of 14; the corner button's box ends at 1980, 850.
    input_pass();
    const Placed expected[] = {
        {20, {60, 20, 270, 96}},   {1, {1884, 20, 96, 96}}, {2, {1774, 20, 96, 96}},
        {3, {1664, 20, 96, 96}},   {21, {346, 20, 1304, 96}}, {4, {1830, 700, 150, 150}},
    };
    ASSERT_EQ(g_placed.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(g_placed[i], expected[i]) << "widget " << expected[i].id;
}

}  // namespace
