// The world gestures as a player makes them: frame records built tick by
// tick (presses, moves and releases of one or two pointers) and run through
// the guest's own tick entry, on a new game with its title sheet closed.
// The world of a new game: three rooms, floors at y 2440, 2140 and 1840, the
// roof at 1540, toys centred at x 1000 (a seed dish, a wheel and a hut), the
// tower 2500 units tall.
#include "game/rules.h"
#include "sim/sim.h"
#include "ui/camera.h"
#include "ui/ui_kit.h"
#include "ui_fixture.h"

namespace {

namespace ui = app::ui;

class Gestures : public ui_test::GuestUi {
protected:
    void SetUp() override {
        GuestUi::SetUp();
        ASSERT_EQ(app::tower::section_count, 3);
        ASSERT_EQ(app::sim::count, 2);
        // The two gerbils stand on the ground floor, away from the toys.
        place_gerbil(0, 300.0f, 2440.0f);
        place_gerbil(1, 1700.0f, 2440.0f);
    }

    void place_gerbil(int32_t g, float x, float y) {
        app::sim::cx[g] = x;
        app::sim::cy[g] = y;
        app::sim::mode[g] = 0;
    }

    // A press and release in one record (a quick tap) at a world point.
    void tap_world(float wx, float wy) {
        const ScreenPoint s = world_to_screen(wx, wy);
        hands_.move(0, s.x, s.y).press(0).release(0);
        tick();
    }

    // Pointer 0 pressed at (x, y), moved through the given points one tick
    // each, then released where it last was.
    void press_path(float x, float y, std::initializer_list<ScreenPoint> path) {
        hands_.move(0, x, y).press(0);
        tick();
        for (const ScreenPoint& p : path) {
            hands_.move(0, p.x, p.y);
            tick();
        }
        hands_.release(0);
        tick();
    }
};

TEST_F(Gestures, APressBecomesADragOnlyBeyond14Pixels) {
    const struct {
        const char* name;
        std::initializer_list<ScreenPoint> moves;
        bool drag;
    } cases[] = {
        {"10 right, 4 down", {{1505, 302}, {1510, 304}}, false},
        {"10 right, 5 down", {{1505, 302}, {1510, 305}}, true},
        {"10 left, 4 up", {{1490, 296}}, false},
        {"14 right exactly", {{1514, 300}}, false},
        {"7.5 right, 7.5 down", {{1507.5f, 307.5f}}, true},
        {"15 down", {{1500, 315}}, true},
        {"out 30 and back before the release", {{1530, 300}, {1500, 300}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A gerbil is selected (not followed), so a tap on empty space shows
        // itself by deselecting it; a drag leaves the selection.
        ui::selected = 0;
        ui::follow = 0;
        ui::cam_y = 1400.0f;
        const float cam_y0 = ui::cam_y;
        // Pressed on empty space: world point (1500, 1700).
        hands_.move(0, 1500, 300).press(0);
        tick();
        EXPECT_EQ(ui::pressed_world, 1);
        EXPECT_EQ(ui::press_cam_y, cam_y0);
        float last_y = 300.0f;
        for (const ScreenPoint& p : c.moves) {
            hands_.move(0, p.x, p.y);
            tick();
            last_y = p.y;
        }
        EXPECT_EQ(ui::dragging, c.drag ? 1 : 0);
        // While dragging the view follows the pointer: zoom 1, so the camera
        // moves by the pointer's offset from the press.
        EXPECT_EQ(ui::cam_y, c.drag ? cam_y0 - (last_y - 300.0f) : cam_y0);
        hands_.release(0);
        tick();
        EXPECT_EQ(ui::selected, c.drag ? 0 : -1) << "a tap on empty space deselects";
        EXPECT_EQ(ui::pressed_world, 0);
        EXPECT_EQ(ui::dragging, 0);
    }
}

TEST_F(Gestures, DraggingPansWithinTheWorld) {
    // Zoom 1.5 on a 2000 x 900 canvas: the view is 1333.3 x 600 units; it
    // pans over x 0..666.7 and y from the roof (1540 - 420 - 130 / 1.5) to
    // 40 units below the tower (2540 - 600).
    ui::zoom = ui::zoom_target = 1.5f;
    ui::cam_x = 300.0f;
    ui::cam_y = 1500.0f;
    const float right = 2000.0f - 2000.0f / 1.5f;
    const float top = 1540.0f - 420.0f - 130.0f / 1.5f;
    const float bottom = 2540.0f - 900.0f / 1.5f;
    const struct {
        const char* name;
        float dx, dy;
        float cam_x, cam_y;
    } cases[] = {
        {"a little to the left and up", 30, 45, 300.0f - 30.0f / 1.5f, 1500.0f - 45.0f / 1.5f},
        {"far right: the left edge of the world", 900, 0, 0.0f, 1500.0f},
        {"far left: the right edge", -1500, 0, right, 1500.0f},
        {"far down: the roof", 0, 880, 300.0f, top},
        {"far up: the ground", 0, -880, 300.0f, bottom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::cam_x = 300.0f;
        ui::cam_y = 1500.0f;
        const float x0 = c.dx < 0 ? 1900.0f : 100.0f;
        const float y0 = c.dy > 0 ? 10.0f : 890.0f;
        press_path(x0, y0, {{x0 + c.dx / 2, y0 + c.dy / 2}, {x0 + c.dx, y0 + c.dy}});
        EXPECT_FLOAT_EQ(ui::cam_x, c.cam_x);
        EXPECT_FLOAT_EQ(ui::cam_y, c.cam_y);
    }
}

TEST_F(Gestures, ADragStopsFollowingAndGliding) {
    const struct {
        int32_t follow, glide;
    } cases[] = {{1, 0}, {0, 1}};
    for (const auto& c : cases) {
        ui::selected = 1;
        ui::follow = c.follow;
        ui::cam_glide = c.glide;
        ui::cam_target_y = 1000.0f;
        hands_.move(0, 1000, 400).press(0);
        tick();
        EXPECT_EQ(ui::follow, c.follow) << "a press alone changes nothing";
        hands_.move(0, 1000, 430);
        tick();
        EXPECT_EQ(ui::follow, 0);
        EXPECT_EQ(ui::cam_glide, 0);
        EXPECT_EQ(ui::selected, 1) << "the selection stays";
        hands_.release(0);
        tick();
    }
}

TEST_F(Gestures, APressOnABubbleCollectsItAtOnce) {
    ui::selected = 0;  // a tap on the world would deselect
    bubble_spawn(600.0f, 2000.0f, 3);
    ASSERT_EQ(app::game::bubbles::active[0], 1);
    const int32_t hearts = app::game::hearts;
    const int32_t taps = app::game::taps;
    const ScreenPoint s = bubble_screen_pos(0);
    const float cam_x = ui::cam_x, cam_y = ui::cam_y;
    hands_.move(0, s.x + 10.0f, s.y - 10.0f).press(0);
    tick();
    EXPECT_EQ(app::game::hearts, hearts + 3);
    EXPECT_EQ(app::game::taps, taps + 1);
    EXPECT_EQ(app::game::bubbles::tapped[0], 1);
    EXPECT_GE(ui::pulse_t, 11) << "the counter's pulse starts (12 ticks)";
    EXPECT_EQ(ui::pressed_world, 0);
    // The pointer then moves far and is released: no drag, no tap.
    for (float dy : {40.0f, 120.0f, 200.0f}) {
        hands_.move(0, s.x + 10.0f, s.y - 10.0f + dy);
        tick();
        EXPECT_EQ(ui::dragging, 0);
    }
    hands_.release(0);
    tick();
    EXPECT_EQ(ui::cam_x, cam_x);
    EXPECT_EQ(ui::cam_y, cam_y);
    EXPECT_EQ(ui::selected, 0);
    EXPECT_EQ(app::game::hearts, hearts + 3) << "collected once";
}

TEST_F(Gestures, TappingAGerbilWithinReachSelectsIt) {
    // The reach is max(80, 70 / zoom) world units, measured as |dx| + |dy|
    // from a point 30 units above the gerbil's centre.
    const struct {
        const char* name;
        float canvas_w;
        float dx, dy;
        bool selects;
    } cases[] = {
        {"75 away at zoom 1", 2000, 45, 30, true},
        {"79 away at zoom 1", 2000, -79, 0, true},
        {"80 away at zoom 1", 2000, 0, 80, false},
        {"75 away at zoom 0.5", 1000, 45, 30, true},
        {"139 away at zoom 0.5", 1000, 100, -39, true},
        {"140 away at zoom 0.5", 1000, 140, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_canvas(c.canvas_w, 900.0f);
        tick();
        deselect_gerbil();
        camera_reset();
        ASSERT_EQ(ui::zoom, c.canvas_w / 2000.0f);
        tap_world(300.0f + c.dx, 2440.0f - 30.0f + c.dy);
        EXPECT_EQ(ui::selected, c.selects ? 0 : -1);
        EXPECT_EQ(ui::follow, c.selects ? 1 : 0);
        if (c.selects) {
            EXPECT_EQ(ui::zoom_target, 1.5f) << "following zooms in";
        }
    }
}

TEST_F(Gestures, TheNearestVisibleGerbilIsSelected) {
    const struct {
        const char* name;
        float g0_x, g1_x;
        int32_t g0_mode;
        float tap_x;
        int32_t selected;
    } cases[] = {
        {"the nearer one", 280, 340, 0, 320, 1},              // 40 and 20 away
        {"a tie goes to the lower index", 300, 340, 0, 320, 0},  // both 20 away
        {"a napping gerbil is passed over", 280, 300, 5, 300, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deselect_gerbil();
        place_gerbil(0, c.g0_x, 2440.0f);
        place_gerbil(1, c.g1_x, 2440.0f);
        app::sim::mode[0] = c.g0_mode;
        tap_world(c.tap_x, 2410.0f);
        EXPECT_EQ(ui::selected, c.selected);
    }
}

TEST_F(Gestures, TappingAToy) {
    const struct {
        const char* name;
        int32_t toy;
        int32_t seed_state;  // state of the seed dish (toy 0): above 2 is empty
        int32_t selected;
        int32_t expect_seed_state;
        int32_t expect_order;  // gerbil 0's ordered toy afterwards
    } cases[] = {
        {"a full toy, nothing selected: nothing happens", 0, 1, -1, 1, -1},
        {"an empty seed dish is refilled", 0, 3, -1, 0, -1},
        {"the selected gerbil is sent to the toy", 1, 1, 0, 1, 1},
        {"refilled and sent", 0, 3, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app::toys::items::state[0] = c.seed_state;
        app::sim::order_toy[0] = -1;
        app::sim::goal_toy[0] = -1;
        ui::selected = c.selected;
        ui::follow = 0;
        const int32_t hearts = app::game::hearts;
        tap_world(1000.0f, app::toys::items::floor_y[c.toy] - 40.0f);
        EXPECT_EQ(app::toys::items::state[0], c.expect_seed_state);
        EXPECT_EQ(app::sim::order_toy[0], c.expect_order);
        EXPECT_EQ(ui::selected, c.selected) << "a toy tap keeps the selection";
        EXPECT_EQ(app::game::hearts, hearts);
    }
}

TEST_F(Gestures, TappingEmptySpaceDeselectsAndTheZoomEasesBack) {
    tap_world(300.0f, 2400.0f);
    ASSERT_EQ(ui::selected, 0);
    ASSERT_EQ(ui::zoom_target, 1.5f);
    // Easing: each tick closes 12 % of the gap to the target.
    EXPECT_FLOAT_EQ(ui::zoom, 1.0f + 0.12f * 0.5f);
    ticks(120);
    EXPECT_NEAR(ui::zoom, 1.5f, 0.01f);
    // Empty space: the middle of the ground floor's left half, no toy there.
    tap_world(600.0f, 2300.0f);
    EXPECT_EQ(ui::selected, -1);
    EXPECT_EQ(ui::follow, 0);
    EXPECT_EQ(ui::zoom_target, 1.0f);
    const float before = ui::zoom;
    tick();
    EXPECT_LT(ui::zoom, before);
    ticks(200);
    EXPECT_NEAR(ui::zoom, 1.0f, 0.01f);
}

TEST_F(Gestures, FollowingSettlesTheGerbilAtTheCentreAnd60PercentDown) {
    place_gerbil(1, 700.0f, 2140.0f);
    tap_world(700.0f, 2110.0f);
    ASSERT_EQ(ui::selected, 1);
    ticks(300);
    EXPECT_NEAR(ui::zoom, 1.5f, 0.002f);
    const ScreenPoint s = world_to_screen(700.0f, 2140.0f);
    EXPECT_NEAR(s.x, 1000.0f, 0.5f);
    EXPECT_NEAR(s.y, 540.0f, 0.5f);
    // A gerbil near the world's edge: the view stops at the edge.
    place_gerbil(1, 60.0f, 2440.0f);
    ticks(300);
    EXPECT_EQ(ui::cam_x, 0.0f);
    EXPECT_EQ(ui::cam_y, 2540.0f - 900.0f / ui::zoom);
}

TEST_F(Gestures, APinchZoomsAboutTheFingersCentre) {
    const struct {
        const char* name;
        float spread;  // final distance between the fingers (200 at the start)
        float zoom;
    } cases[] = {
        {"spread by half again", 300, 1.5f},
        {"spread past the maximum", 500, 1.8f},
        {"pinched below the base zoom", 100, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::zoom = ui::zoom_target = 1.0f;
        ui::cam_x = 0.0f;
        ui::cam_y = 1500.0f;
        hands_.move(0, 900, 450).move(1, 1100, 450).press(0).press(1);
        tick();
        EXPECT_EQ(ui::pinching, 1);
        EXPECT_EQ(ui::pinch_d0, 200.0f);
        EXPECT_EQ(ui::pinch_wx, 1000.0f);
        EXPECT_EQ(ui::pinch_wy, 1950.0f);
        EXPECT_EQ(ui::zoom, 1.0f) << "the first tick only takes note";
        // The fingers spread (or close) about a centre that moves to (1000, 500).
        hands_.move(0, 1000 - c.spread / 2, 500).move(1, 1000 + c.spread / 2, 500);
        tick();
        EXPECT_EQ(ui::zoom, c.zoom);
        EXPECT_EQ(ui::zoom_target, c.zoom);
        // The world point first under the centre is under it again.
        const ScreenPoint w = screen_to_world(1000, 500);
        EXPECT_NEAR(w.x, 1000.0f, 0.001f);
        EXPECT_NEAR(w.y, 1950.0f, 0.001f);
        hands_.release(0).release(1);
        tick();
        EXPECT_EQ(ui::pinching, 0);
        EXPECT_EQ(ui::zoom, c.zoom) << "the pinch's zoom is the new target";
    }
}

TEST_F(Gestures, APinchKeepsFollowingButEndsAGlide) {
    tap_world(300.0f, 2410.0f);
    ASSERT_EQ(ui::follow, 1);
    ui::cam_glide = 1;
    hands_.move(0, 900, 450).move(1, 1100, 450).press(0).press(1);
    tick();
    hands_.move(0, 850, 450).move(1, 1150, 450);
    tick();
    EXPECT_EQ(ui::follow, 1);
    EXPECT_EQ(ui::selected, 0);
    EXPECT_EQ(ui::cam_glide, 0);
}

TEST_F(Gestures, APinchEndsTheWorldPressAndTheRemainingFingerDoesNotDrag) {
    ui::selected = 0;
    ui::follow = 0;
    // Pointer 0 presses the world, then a second finger comes down.
    hands_.move(0, 900, 450).press(0);
    tick();
    ASSERT_EQ(ui::pressed_world, 1);
    hands_.move(1, 1100, 450).press(1);
    tick();
    EXPECT_EQ(ui::pressed_world, 0);
    EXPECT_EQ(ui::dragging, 0);
    hands_.move(1, 1200, 450);
    tick();
    // The second finger lifts; pointer 0 stays down and moves far.
    hands_.release(1);
    tick();
    EXPECT_EQ(ui::pinching, 0);
    const float cam_x = ui::cam_x, cam_y = ui::cam_y, zoom = ui::zoom;
    for (float y : {350.0f, 250.0f, 150.0f}) {
        hands_.move(0, 700, y);
        tick();
    }
    EXPECT_EQ(ui::cam_x, cam_x);
    EXPECT_EQ(ui::cam_y, cam_y);
    EXPECT_EQ(ui::pressed_world, 0);
    hands_.release(0);
    tick();
    EXPECT_EQ(ui::selected, 0) << "its release is no tap";
    EXPECT_EQ(ui::zoom, zoom);
    // Pressed again, it drags.
    press_path(700, 150, {{700, 300}});
    EXPECT_EQ(ui::cam_y, cam_y - 150.0f / zoom);
}

TEST_F(Gestures, OnlyPointers0And1Pinch) {
    // Pointer 0 and pointer 2 down (pointer 1 up): no pinch; pointer 0 drags.
    ui::cam_y = 1500.0f;
    hands_.move(0, 900, 450).move(2, 1100, 450).press(0).press(2);
    tick();
    EXPECT_EQ(ui::pinching, 0);
    EXPECT_EQ(ui::pressed_world, 1);
    hands_.move(0, 900, 400);
    tick();
    EXPECT_EQ(ui::dragging, 1);
    EXPECT_EQ(ui::cam_y, 1550.0f);
}

TEST_F(Gestures, ARecordWithoutPointersEndsTheWorldPress) {
    hands_.move(0, 900, 450).press(0);
    tick();
    hands_.move(0, 900, 300);
    tick();
    ASSERT_EQ(ui::dragging, 1);
    hands_.vanish();
    tick();
    EXPECT_EQ(ui::pressed_world, 0);
    EXPECT_EQ(ui::dragging, 0);
    const float cam_y = ui::cam_y;
    hands_.move(0, 900, 100);
    tick();
    EXPECT_EQ(ui::cam_y, cam_y);
}

TEST_F(Gestures, NothingHappensOnTheWorldWhileASheetIsOpen) {
    ui::selected = 0;
    ui::sheet = 1;
    hands_.move(0, 900, 450).press(0);
    tick();
    EXPECT_EQ(ui::pressed_world, 0);
    EXPECT_EQ(ui_modal_layer, 3);
    const float cam_y = ui::cam_y;
    hands_.move(0, 900, 200);
    tick();
    hands_.release(0);
    tick();
    EXPECT_EQ(ui::cam_y, cam_y);
    EXPECT_EQ(ui::selected, 0);
    // A press in progress when the sheet opens is dropped.
    ui::sheet = 0;
    hands_.move(0, 900, 450).press(0);
    tick();
    ASSERT_EQ(ui::pressed_world, 1);
    ui::sheet = 1;
    tick();
    EXPECT_EQ(ui::pressed_world, 0);
    EXPECT_EQ(ui::dragging, 0);
}

// The per-tick order with an interface widget in it: the widget's input pass
// comes before the world gestures, as the interface sequence runs it.
class WidgetBeforeWorld : public Gestures {
protected:
    int32_t tick_with_button() {
        ui_test::write_display(display_);
        hands_.write();
        frame_unpack();
        display_update();
        ui_set_modal_layer(0);
        ui_capture_pointer();
        const int32_t clicked = ui_interact(2, 4, 1800, 700, 150, 150);
        world_gestures();
        camera_step();
        return clicked;
    }
};

TEST_F(WidgetBeforeWorld, APressOnAButtonNeverStartsAWorldPress) {
    const struct {
        const char* name;
        std::vector<ScreenPoint> path;  // after the press at (1850, 750)
        bool quick;                     // pressed and released in one record
        int32_t clicks;
    } cases[] = {
        {"a quick tap that clicks", {}, true, 1},
        {"a held press that clicks", {{1860, 760}}, false, 1},
        {"dragged off the button: no click", {{1700, 600}, {1200, 300}}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::selected = 0;
        ui::follow = 0;
        ui::cam_y = 1400.0f;
        int32_t clicks = 0;
        hands_.move(0, 1850, 750).press(0);
        if (c.quick) hands_.release(0);
        clicks += tick_with_button();
        EXPECT_EQ(ui::pressed_world, 0);
        for (const ScreenPoint& p : c.path) {
            hands_.move(0, p.x, p.y);
            clicks += tick_with_button();
            EXPECT_EQ(ui::dragging, 0);
        }
        if (!c.quick) {
            hands_.release(0);
            clicks += tick_with_button();
        }
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(ui::cam_y, 1400.0f) << "no pan";
        EXPECT_EQ(ui::selected, 0) << "no tap on the world";
    }
}

}  // namespace
