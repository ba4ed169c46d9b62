// The kit's pointer interaction over several ticks: frame records are built
// and unpacked as the host gives them, then each tick runs the kit's input
// sequence (modal layer, pointer capture) and a small screen of widgets.
#include <functional>

#include "ui/camera.h"
#include "ui/ui_kit.h"
#include "ui_fixture.h"

using ui_test::Hands;

namespace {

struct Widget {
    int32_t layer, id;
    float x, y, w, h;
};

class Interact : public ::testing::Test {
protected:
    void SetUp() override {
        ui_test::fresh_guest_state();
        app::ui::w = 2000.0f;
        app::ui::h = 900.0f;
        ui_active_pointer = -1;
    }
    void TearDown() override { registry_reset(); }

    // One tick of input: the record, the kit's capture, then the widgets in
    // pass order. Returns the ids that clicked.
    std::vector<int32_t> tick(const std::vector<Widget>& widgets, int32_t modal = 0) {
        hands.write();
        frame_unpack();
        ui_set_modal_layer(modal);
        ui_capture_pointer();
        std::vector<int32_t> clicked;
        for (const Widget& w : widgets) {
            if (ui_interact(w.layer, w.id, w.x, w.y, w.w, w.h) != 0) clicked.push_back(w.id);
        }
        return clicked;
    }

    Hands hands;
};

const Widget kButton{2, 1, 100.0f, 100.0f, 200.0f, 100.0f};

// A pointer path over ticks: each step moves pointer 0, optionally pressing
// or releasing it; the clicks of every tick are collected.
struct Step {
    float x, y;
    char action;  // 'p' press, 'r' release, 't' press and release in one record, '-' move only
};

TEST_F(Interact, AClickIsAPressAndAReleaseOnTheWidget) {
    const struct {
        const char* name;
        std::vector<Step> path;
        std::vector<int32_t> clicks_per_tick;  // 0/1 per step
    } cases[] = {
        {"press and release inside", {{150, 150, 'p'}, {160, 150, '-'}, {160, 150, 'r'}}, {0, 0, 1}},
        {"dragged off and released outside", {{150, 150, 'p'}, {400, 150, '-'}, {400, 150, 'r'}}, {0, 0, 0}},
        {"dragged off and back before the release",
         {{150, 150, 'p'}, {400, 150, '-'}, {200, 150, '-'}, {200, 150, 'r'}},
         {0, 0, 0, 1}},
        {"pressed outside, released inside", {{50, 50, 'p'}, {150, 150, '-'}, {150, 150, 'r'}}, {0, 0, 0}},
        {"a quick tap in one record", {{150, 150, 't'}}, {1}},
        // Left and top edges belong to the widget, right and bottom do not.
        {"top-left corner", {{100, 100, 't'}}, {1}},
        {"right edge", {{300, 150, 't'}}, {0}},
        {"bottom edge", {{150, 200, 't'}}, {0}},
        {"just inside the bottom-right", {{299.5f, 199.5f, 't'}}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (size_t i = 0; i < c.path.size(); ++i) {
            const Step& s = c.path[i];
            hands.move(0, s.x, s.y);
            if (s.action == 'p' || s.action == 't') hands.press(0);
            if (s.action == 'r' || s.action == 't') hands.release(0);
            const std::vector<int32_t> clicked = tick({kButton});
            EXPECT_EQ(static_cast<int32_t>(clicked.size()), c.clicks_per_tick[i]) << "tick " << i;
        }
        EXPECT_EQ(ui_any_active(), 0) << "the hold ends with the release";
    }
}

TEST_F(Interact, TheHoldLastsWhileThePointerIsDown) {
    hands.move(0, 150, 150).press(0);
    tick({kButton});
    EXPECT_EQ(ui_active_id, 1);
    EXPECT_EQ(ui_active_layer, 2);
    EXPECT_EQ(ui_active_pointer, 0);
    EXPECT_EQ(ui_pointer_consumed, 1);
    hands.move(0, 900, 800);
    tick({kButton});
    EXPECT_EQ(ui_active_id, 1) << "moving away keeps the capture";
    EXPECT_EQ(ui_pointer_consumed, 0) << "consumed only on the tick of the press";
    EXPECT_EQ(ui_hot_id, 0) << "not hot while the pointer is elsewhere";
}

TEST_F(Interact, TheEarlierOfTwoOverlappingWidgetsTakesThePress) {
    const Widget first{2, 1, 0, 0, 400, 400};
    const Widget second{2, 2, 100, 100, 400, 400};
    // Hovering over both: the last one in pass order is hot.
    hands.move(0, 200, 200);
    tick({first, second});
    EXPECT_EQ(ui_hot_id, 2);
    // Pressing: the first takes it; the second is not hot during that tick.
    hands.press(0);
    tick({first, second});
    EXPECT_EQ(ui_active_id, 1);
    EXPECT_EQ(ui_hot_id, 1);
    hands.release(0);
    EXPECT_EQ(tick({first, second}), std::vector<int32_t>{1});
}

TEST_F(Interact, AModalLayerShutsOutTheOthers) {
    const Widget world{1, 100, 0, 0, 2000, 900};
    const Widget hud{2, 1, 0, 0, 2000, 900};
    const Widget sheet{3, 6, 500, 500, 100, 100};
    const struct {
        float x, y;
        int32_t hot_layer, hot_id;
        std::vector<int32_t> clicks;
    } cases[] = {
        {50, 50, 0, 0, {}},          // only layers 1 and 2 under the pointer: nothing
        {550, 550, 3, 6, {6}},       // the sheet's widget works
    };
    for (const auto& c : cases) {
        SetUp();
        hands.move(0, c.x, c.y).press(0);
        tick({world, hud, sheet}, 3);
        EXPECT_EQ(ui_hot_layer, c.hot_layer);
        EXPECT_EQ(ui_hot_id, c.hot_id);
        hands.release(0);
        EXPECT_EQ(tick({world, hud, sheet}, 3), c.clicks);
    }
    // Without the modal layer the same press goes to the world hit area,
    // first in pass order.
    SetUp();
    hands.move(0, 50, 50).press(0);
    tick({world, hud, sheet});
    EXPECT_EQ(ui_active_layer, 1);
}

TEST_F(Interact, ModalChangesEndTheHoldsTheyShutOut) {
    const Widget hud{2, 1, 0, 0, 400, 400};
    const Widget sheet{3, 6, 0, 0, 400, 400};
    const struct {
        const char* name;
        Widget held;
        int32_t modal_at_press, modal_after;
        bool hold_survives;
    } cases[] = {
        {"a sheet opens while a HUD button is held", hud, 0, 3, false},
        {"the sheet closes while its button is held", sheet, 3, 0, false},
        {"the sheet stays open", sheet, 3, 3, true},
        {"no sheet at all", hud, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        hands.move(0, 100, 100).press(0);
        tick({c.held}, c.modal_at_press);
        ASSERT_EQ(ui_active_id, c.held.id);
        tick({c.held}, c.modal_after);
        EXPECT_EQ(ui_any_active(), c.hold_survives ? 1 : 0);
        hands.release(0);
        const std::vector<int32_t> clicked = tick({c.held}, c.modal_after);
        EXPECT_EQ(clicked.size(), c.hold_survives ? 1u : 0u) << "a cleared hold never clicks";
    }
}

TEST_F(Interact, ATickWithoutAPointerReleasesTheHoldWithoutAClick) {
    for (int32_t s = 0; s < 32; ++s) ui_scroll_drag_pointer[s] = 5;
    hands.move(0, 150, 150).press(0);
    tick({kButton});
    ASSERT_EQ(ui_any_active(), 1);
    hands.vanish();
    EXPECT_TRUE(tick({kButton}).empty());
    EXPECT_EQ(ui_input_pointer_id, -1);
    EXPECT_EQ(ui_input_pointer_x, 0.0f);
    EXPECT_EQ(ui_input_pointer_down, 0);
    EXPECT_EQ(ui_any_active(), 0);
    EXPECT_EQ(ui_active_pointer, -1);
    for (int32_t s = 0; s < 32; ++s) EXPECT_EQ(ui_scroll_drag_pointer[s], -1);
    // The pointer back, released over the button: no click, nothing held.
    hands.release(0);
    EXPECT_TRUE(tick({kButton}).empty());
}

TEST_F(Interact, CaptureCopiesTheFirstPointerOnly) {
    hands.move(0, 12.5f, 34.25f).press(0);
    hands.move(1, 700, 700).press(1);
    tick({});
    EXPECT_EQ(ui_input_pointer_id, 0);
    EXPECT_EQ(ui_input_pointer_x, 12.5f);
    EXPECT_EQ(ui_input_pointer_y, 34.25f);
    EXPECT_EQ(ui_input_pointer_down, 1);
    EXPECT_EQ(ui_input_went_down, 1);
    EXPECT_EQ(ui_input_went_up, 0);
    // A widget under pointer 1 only is neither hot nor pressed.
    tick({{2, 1, 650, 650, 100, 100}});
    EXPECT_EQ(ui_hot_id, 0);
    EXPECT_EQ(ui_any_active(), 0);
}

TEST_F(Interact, WidgetIdsMustBePositive) {
    for (int32_t id : {0, -3}) {
        SetUp();
        ui_status_value = 0;
        hands.move(0, 150, 150).press(0);
        EXPECT_TRUE(tick({{2, id, 100, 100, 200, 100}}).empty());
        EXPECT_EQ(ui_status_value & kUiStatusNegative, kUiStatusNegative);
        EXPECT_EQ(ui_any_active(), 0);
        EXPECT_EQ(ui_pointer_consumed, 0);
        hands.release(0);
        EXPECT_TRUE(tick({{2, id, 100, 100, 200, 100}}).empty());
    }
}

TEST_F(Interact, TheHelpersReadTheSlots) {
    ui_modal_layer = 0;
    EXPECT_EQ(ui_layer_allowed(1), 1);
    EXPECT_EQ(ui_layer_allowed(3), 1);
    ui_modal_layer = 3;
    EXPECT_EQ(ui_layer_allowed(1), 0);
    EXPECT_EQ(ui_layer_allowed(3), 1);
    ui_hot_layer = 2;
    ui_hot_id = 5;
    EXPECT_EQ(ui_is_hot(2, 5), 1);
    EXPECT_EQ(ui_is_hot(3, 5), 0);
    EXPECT_EQ(ui_is_hot(2, 4), 0);
}

TEST_F(Interact, InteractRectUsesTheCurrentRectangle) {
    hands.move(0, 150, 150).press(0);
    hands.release(0);
    tick({});
    ui_set_rect(100, 100, 200, 100);
    ui_capture_pointer();
    EXPECT_EQ(ui_interact_rect(2, 9), 1);
    ui_capture_pointer();
    ui_set_rect(0, 0, 100, 100);
    EXPECT_EQ(ui_interact_rect(2, 9), 0);
}

}  // namespace
