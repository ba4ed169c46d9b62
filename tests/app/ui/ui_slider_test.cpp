// The kit's slider over several ticks: frame records built and unpacked as
// the host gives them, the kit's input sequence, then one slider; and its
// draw pass read back from the render command buffer.
#include <vector>

#include "frame_reader.h"
#include "gfx.h"
#include "ui/ui_draw.h"
#include "ui/ui_kit.h"
#include "ui_fixture.h"

namespace {

// A slider 450 x 56 at (100, 200): its knob is 50 across, so the knob's
// centre runs from x 125 (0) to x 525 (100) and one 5 % step is 20 pixels.
constexpr float kX = 100.0f, kY = 200.0f, kW = 450.0f, kH = 56.0f;
constexpr float kAt0 = 125.0f, kAt100 = 525.0f, kMidY = 225.0f;
constexpr int32_t kLayer = 3, kId = 12;
constexpr int32_t kDiscsRef = 5;

class Slider : public ::testing::Test {
protected:
    void SetUp() override {
        ui_test::fresh_guest_state();
        app::ui::w = 2000.0f;
        app::ui::h = 900.0f;
        ui_active_pointer = -1;
        hands = ui_test::Hands{};
        value = 70;
    }
    void TearDown() override { registry_reset(); }

    // One tick of input with the slider on `layer` under modal layer `modal`;
    // returns whether the tick reported a release.
    int32_t tick(int32_t layer = kLayer, int32_t modal = kLayer) {
        hands.write();
        frame_unpack();
        ui_set_modal_layer(modal);
        ui_capture_pointer();
        ui_set_rect(kX, kY, kW, kH);
        const UiSliderResult r = ui_slider(0, layer, kId, value, 5, 5);
        value = r.value;
        return r.released;
    }

    ui_test::Hands hands;
    int32_t value = 70;
};

struct Step {
    float x, y;
    char action;  // 'p' press, 'r' release, 't' press and release in one record, '-' move only, 'v' no pointer
    int32_t value;
    int32_t released;
};

TEST_F(Slider, TheValueFollowsThePointerInFivePercentSteps) {
    const struct {
        const char* name;
        std::vector<Step> path;
    } cases[] = {
        {"a tap in the middle", {{325, kMidY, 'p', 50, 0}, {325, kMidY, 'r', 50, 1}}},
        {"a tap on the left end of the rectangle, before the knob's range",
         {{kX, kMidY, 'p', 0, 0}, {kX, kMidY, 'r', 0, 1}}},
        {"a tap at the knob's right end", {{kAt100, kY, 't', 100, 1}}},
        {"a tap just inside the right edge", {{kX + kW - 0.5f, kY + kH - 0.5f, 't', 100, 1}}},
        // 9.9 and 10.1 pixels right of the middle: 49.5 % and 50.5 %.
        {"just under half a step past the middle snaps back", {{334.9f, kMidY, 't', 50, 1}}},
        {"just over half a step past the middle snaps on", {{335.1f, kMidY, 't', 55, 1}}},
        {"a quarter of a step from 0", {{kAt0 + 5.0f, kMidY, 't', 0, 1}}},
        {"a little over half a step from 0", {{kAt0 + 10.5f, kMidY, 't', 5, 1}}},
        {"dragged across, step by step, past both ends and let go off the slider",
         {{325, kMidY, 'p', 50, 0},
          {334.9f, kMidY, '-', 50, 0},
          {335.1f, kMidY, '-', 55, 0},
          {kAt0 + 3.0f * 20.0f, 600, '-', 15, 0},  // far below: the hold follows x
          {-400, 600, '-', 0, 0},
          {1900, 20, '-', 100, 0},
          {445, 900, 'r', 80, 1}}},  // the release tick takes its own position
        {"pressed elsewhere and dragged over: nothing moves",
         {{kX, 400, 'p', 70, 0}, {325, kMidY, '-', 70, 0}, {325, kMidY, 'r', 70, 0}}},
        {"hovered without a press", {{325, kMidY, '-', 70, 0}, {400, kMidY, '-', 70, 0}}},
        {"a hold cut off by a record without a pointer keeps its value but is no release",
         {{205, kMidY, 'p', 20, 0}, {205, kMidY, 'v', 20, 0}, {405, kMidY, '-', 20, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (size_t i = 0; i < c.path.size(); ++i) {
            const Step& s = c.path[i];
            hands.move(0, s.x, s.y);
            if (s.action == 'p' || s.action == 't') hands.press(0);
            if (s.action == 'r' || s.action == 't') hands.release(0);
            if (s.action == 'v') hands.vanish();
            const int32_t released = tick();
            EXPECT_EQ(value, s.value) << "tick " << i;
            EXPECT_EQ(released, s.released) << "tick " << i;
        }
        EXPECT_EQ(ui_any_active(), 0) << "no hold is left";
    }
}

TEST_F(Slider, ItTakesThePressFromWhatLiesBehindAndKeepsOutOfOtherModalLayers) {
    hands.move(0, 325, kMidY).press(0);
    tick();
    EXPECT_EQ(ui_pointer_consumed, 1);
    EXPECT_EQ(ui_active_id, kId);
    // A widget after it in pass order, under the same press, gets nothing.
    EXPECT_EQ(ui_interact(kLayer, 7, 0, 0, 2000, 900), 0);
    EXPECT_EQ(ui_active_id, kId);

    // On layer 2 while the sheets' layer is modal it neither moves nor holds.
    SetUp();
    hands.move(0, 325, kMidY).press(0);
    tick(2, kLayer);
    EXPECT_EQ(value, 70);
    EXPECT_EQ(ui_any_active(), 0);
    EXPECT_EQ(ui_pointer_consumed, 0);
}

// The knob as drawn: the last disc of the draw pass, its face in palette
// colour 1 (white); its centre is where a press keeps the value unchanged.
TEST_F(Slider, TheKnobIsDrawnWhereTheValuePutsIt) {
    namespace res = app::res;
    for (const int32_t v : {0, 35, 50, 100}) {
        SCOPED_TRACE(v);
        SetUp();
        res::discs::sprite_ref = kDiscsRef;
        res::discs::columns = 10;
        res::discs::rows = 2;
        res::discs::cell_width = res::discs::cell_height = 128;
        if (gfx_frame_construction_active != 0) gfx_frame_finish(0);
        gfx_frame_begin();
        ui_set_rect(kX, kY, kW, kH);
        ui_slider(1, kLayer, kId, v, 5, 5);
        gfx_frame_finish(0);
        const frame_reader::Frame f = frame_reader::read_frame();
        ASSERT_FALSE(f.sprites.empty());
        const frame_reader::Sprite& knob = f.sprites.back();
        EXPECT_FLOAT_EQ(knob.src_x, 128.0f);  // cell 1 of the discs: white
        EXPECT_FLOAT_EQ(knob.w, 50.0f);
        const float cx = knob.x + knob.w / 2.0f;
        EXPECT_FLOAT_EQ(cx, kAt0 + (kAt100 - kAt0) * static_cast<float>(v) / 100.0f);
        EXPECT_FLOAT_EQ(knob.y, kY) << "the knob and its shadow fill the rectangle's height";

        value = 999;
        hands.move(0, cx, kMidY).press(0);
        tick();
        EXPECT_EQ(value, v);
    }
}

}  // namespace
