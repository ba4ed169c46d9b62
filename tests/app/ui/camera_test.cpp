// The camera through the guest's own entries: the canvas taken from the
// display metrics each tick (and the logical size the guest asks for), the
// zoom limits, the view kept inside the world, gliding to a room, and the
// transforms and world-anchored places built on them.
#include "sim/sim.h"
#include "ui/camera.h"
#include "ui/world_anchors.h"
#include "ui_fixture.h"

namespace {

namespace ui = app::ui;

using Camera = ui_test::GuestUi;

TEST_F(Camera, MainRestsTheViewOnTheBottomOfTheTower) {
    // A new game: three rooms, world 2500 high. The view (900 units high at
    // zoom 1) ends 40 units below the tower: cam_y = 2500 + 40 - 900.
    EXPECT_EQ(ui::w, 2000.0f);
    EXPECT_EQ(ui::h, 900.0f);
    EXPECT_EQ(ui::zoom, 1.0f);
    EXPECT_EQ(ui::zoom_target, 1.0f);
    EXPECT_EQ(ui::cam_x, 0.0f);
    EXPECT_EQ(ui::cam_y, 1640.0f);
    EXPECT_EQ(ui::selected, -1);
    EXPECT_EQ(ui::follow, 0);
}

TEST_F(Camera, MainTakesTheCanvasFromTheDisplayAndKeepsItsWindowRequest) {
    // The window as the host first makes it: maximised on a 1600-pixel-wide
    // screen with a 1280 x 720 logical size.
    ui_test::fresh_guest_state();
    app::game::code_max_length = 256;
    ui_test::Display d;
    d.logical_w = 1280.0f;
    d.logical_h = 720.0f;
    d.native_w = 1600;
    d.native_h = 1170;
    ui_test::write_display(d);
    const int32_t seq = host_req_seq;  // a host slot: not part of the snapshot
    ASSERT_EQ(kelvra_guest_entries.main(), 0);
    EXPECT_EQ(ui::w, 1280.0f);
    EXPECT_EQ(ui::h, 720.0f);
    EXPECT_EQ(ui::zoom, 0.64f);
    EXPECT_EQ(ui::cam_y, 2540.0f - 720.0f / 0.64f);
    // The request the host reads after main is the 2000 x 900 window.
    EXPECT_EQ(host_req_flags, 1);
    EXPECT_EQ(host_req_window_w_px, 2000);
    EXPECT_EQ(host_req_window_h_px, 900);
    EXPECT_EQ(host_req_seq, seq + 1);
}

TEST_F(Camera, TheGuestAsksForALogicalSizeThatSuitsTheDisplay) {
    const struct {
        int32_t native_w, native_h;
        int32_t want_w, want_h;
    } cases[] = {
        {1920, 1080, 1600, 900}, {1080, 1920, 1000, 1778}, {3440, 1440, 2150, 900},
        {4000, 1000, 2400, 900}, {1000, 1000, 1200, 900},  {1000, 5000, 1000, 2400},
        {1200, 1000, 1200, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.native_w << " x " << c.native_h);
        display_.logical_w = 2000.0f;
        display_.logical_h = 900.0f;
        display_.native_w = c.native_w;
        display_.native_h = c.native_h;
        const int32_t seq = host_req_seq;
        tick();
        EXPECT_EQ(host_req_flags, 4);
        EXPECT_EQ(host_req_window_w_px, c.want_w);
        EXPECT_EQ(host_req_window_h_px, c.want_h);
        EXPECT_EQ(host_req_seq, seq + 1);
        tick();
        EXPECT_EQ(host_req_seq, seq + 2) << "asked again on every tick that differs";
        // Once the host has made it the logical size, the asking stops.
        display_.logical_w = static_cast<float>(c.want_w);
        display_.logical_h = static_cast<float>(c.want_h);
        tick();
        EXPECT_EQ(host_req_seq, seq + 2);
    }
}

TEST_F(Camera, NoRequestWithoutNativePixelsOrWhenTheSizeRoundsToTheWanted) {
    const struct {
        const char* name;
        int32_t native_w, native_h;
        float logical_w, logical_h;
    } cases[] = {
        {"no native size", 0, 0, 1280, 720},
        {"no native height", 1920, 0, 1280, 720},
        {"logical size within half a pixel", 1920, 1080, 1599.6f, 900.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        display_.native_w = c.native_w;
        display_.native_h = c.native_h;
        display_.logical_w = c.logical_w;
        display_.logical_h = c.logical_h;
        const int32_t seq = host_req_seq;
        tick();
        EXPECT_EQ(host_req_seq, seq);
    }
}

TEST_F(Camera, TheCanvasIsTheLogicalSizeOr2000By900) {
    const struct {
        float logical_w, logical_h;
        float w, h;
        float zoom;
    } cases[] = {
        {1280, 720, 1280, 720, 0.64f},  {0, 900, 2000, 900, 1.0f},   {1600, 0.5f, 2000, 900, 1.0f},
        {600, 900, 600, 900, 0.35f},    {2400, 900, 2400, 900, 1.2f}, {1000, 1778, 1000, 1778, 0.5f},
        {-5, -5, 2000, 900, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.logical_w << " x " << c.logical_h);
        display_.logical_w = c.logical_w;
        display_.logical_h = c.logical_h;
        tick();
        EXPECT_EQ(ui::w, c.w);
        EXPECT_EQ(ui::h, c.h);
        EXPECT_EQ(ui::zoom, c.zoom) << "a new canvas starts at its base zoom";
        EXPECT_EQ(ui::zoom_target, c.zoom);
    }
}

TEST_F(Camera, ZoomLimitsOfTheCanvas) {
    const struct {
        float w;
        float base, max, follow;
    } cases[] = {
        {2000, 1.0f, 1.8f, 1.5f}, {600, 0.35f, 1.8f, 1.5f}, {700, 0.35f, 1.8f, 1.5f},
        {2400, 1.2f, 1.8f, 1.5f}, {1000, 0.5f, 1.8f, 1.5f},
    };
    for (const auto& c : cases) {
        ui::w = c.w;
        EXPECT_EQ(base_zoom(), c.base) << c.w;
        EXPECT_EQ(max_zoom(), c.max) << c.w;
        EXPECT_EQ(follow_zoom(), c.follow) << c.w;
    }
    // A wide canvas (not one the guest asks for, but one a host may give):
    // the maximum stays 1.2 times the base.
    ui::w = 4000.0f;
    EXPECT_EQ(base_zoom(), 2.0f);
    EXPECT_EQ(max_zoom(), 2.4f);
    EXPECT_EQ(follow_zoom(), 2.0f);
}

TEST_F(Camera, ANarrowCanvasPansAcrossTheWorld) {
    // 600 wide: base zoom 0.35, the view is 600 / 0.35 units wide and pans
    // from x 0 to 2000 minus that.
    set_canvas(600.0f, 900.0f);
    tick();
    ASSERT_EQ(ui::zoom, 0.35f);
    const float right = 2000.0f - 600.0f / 0.35f;
    for (float dx : {-400.0f, 400.0f}) {
        const float x0 = dx < 0 ? 550.0f : 50.0f;
        hands_.move(0, x0, 450).press(0);
        tick();
        hands_.move(0, x0 + dx, 450);
        tick();
        hands_.release(0);
        tick();
        EXPECT_EQ(ui::cam_x, dx < 0 ? right : 0.0f);
    }
}

TEST_F(Camera, ACanvasChangeKeepsTheZoomOfAFollowedGerbil) {
    app::sim::cx[0] = 500.0f;
    app::sim::cy[0] = 2440.0f;
    select_gerbil(0);
    ticks(200);
    const float zoom = ui::zoom;
    ASSERT_NEAR(zoom, 1.5f, 0.002f);
    set_canvas(1600.0f, 900.0f);
    tick();
    EXPECT_EQ(ui::w, 1600.0f);
    EXPECT_NEAR(ui::zoom, 1.5f, 0.002f);
    EXPECT_EQ(ui::zoom_target, 1.5f);
    deselect_gerbil();
    set_canvas(1200.0f, 900.0f);
    tick();
    EXPECT_EQ(ui::zoom, 0.6f);
}

TEST_F(Camera, TheViewStaysInsideTheWorld) {
    // camera_clamp on the new game's tower (roof at 1540, 2500 high).
    const struct {
        const char* name;
        float zoom, cam_x, cam_y;
        float want_x, want_y;
    } cases[] = {
        {"inside", 1.5f, 100, 1500, 100, 1500},
        {"left of the world", 1.5f, -50, 1500, 0, 1500},
        {"right of the world", 1.5f, 900, 1500, 2000 - 2000 / 1.5f, 1500},
        {"above the roof's margin", 1.5f, 100, 0, 100, 1540 - 420 - 130 / 1.5f},
        {"below the ground", 1.5f, 100, 5000, 100, 2540 - 900 / 1.5f},
        // Zoomed out past the world's width (only a host's odd canvas does
        // this): the world is centred.
        {"wider than the world", 0.8f, 300, 1000, (2000 - 2500) / 2.0f, 1000},
        // At zoom 1 the limits are 990..1640.
        {"zoom 1, high", 1.0f, 0, 900, 0, 990},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::zoom = c.zoom;
        ui::cam_x = c.cam_x;
        ui::cam_y = c.cam_y;
        camera_clamp();
        EXPECT_FLOAT_EQ(ui::cam_x, c.want_x);
        EXPECT_FLOAT_EQ(ui::cam_y, c.want_y);
    }
}

TEST_F(Camera, AShortTowerSitsAtTheBottomOfTheView) {
    // On a tall canvas the top limit passes the bottom one: the view rests
    // on the ground, whatever it was.
    set_canvas(1000.0f, 2400.0f);
    tick();
    ASSERT_EQ(ui::zoom, 0.5f);
    const float bottom = 2540.0f - 2400.0f / 0.5f;
    for (float y : {-3000.0f, 0.0f, 900.0f, 4000.0f}) {
        ui::cam_y = y;
        camera_clamp();
        EXPECT_EQ(ui::cam_y, bottom);
    }
}

TEST_F(Camera, ZoomingAboutAPointKeepsItsWorldPoint) {
    ui::cam_x = 200.0f;
    ui::cam_y = 1300.0f;
    const ScreenPoint before = screen_to_world(700.0f, 300.0f);
    zoom_about(1.25f, 700.0f, 300.0f);
    EXPECT_EQ(ui::zoom, 1.25f);
    const ScreenPoint after = screen_to_world(700.0f, 300.0f);
    EXPECT_NEAR(after.x, before.x, 0.001f);
    EXPECT_NEAR(after.y, before.y, 0.001f);
    zoom_about(9.0f, 0.0f, 0.0f);
    EXPECT_EQ(ui::zoom, 1.8f);
    zoom_about(0.1f, 0.0f, 0.0f);
    EXPECT_EQ(ui::zoom, 1.0f);
}

TEST_F(Camera, TheZoomEasesTowardItsTargetAboutTheCentre) {
    ui::cam_y = 1400.0f;
    ui::zoom_target = 1.5f;
    const ScreenPoint centre = screen_to_world(1000.0f, 450.0f);
    float expect = 1.0f;
    for (int32_t i = 0; i < 5; ++i) {
        tick();
        expect = expect + 0.12f * (1.5f - expect);
        EXPECT_EQ(ui::zoom, expect);
        const ScreenPoint now = screen_to_world(1000.0f, 450.0f);
        EXPECT_NEAR(now.x, centre.x, 0.001f);
        EXPECT_NEAR(now.y, centre.y, 0.001f);
    }
    // A target beyond the limits eases toward the limit.
    ui::zoom_target = 5.0f;
    ticks(300);
    EXPECT_NEAR(ui::zoom, 1.8f, 0.001f);
    EXPECT_LE(ui::zoom, 1.8f);
}

TEST_F(Camera, AGlideCentresARoomAndEnds) {
    // Room 1: floor at 2140, middle 150 above it; at zoom 1 the view's
    // middle is 450 below its top, so the goal is 2140 - 150 - 450 = 1540.
    ui::selected = 0;
    ui::follow = 1;
    glide_to_room(1);
    EXPECT_EQ(ui::follow, 0);
    EXPECT_EQ(ui::cam_glide, 1);
    EXPECT_EQ(ui::cam_target_y, 1540.0f);
    tick();
    EXPECT_EQ(ui::cam_y, 1640.0f + 0.12f * (1540.0f - 1640.0f));
    int32_t n = 1;
    while (ui::cam_glide == 1 && n < 500) {
        tick();
        ++n;
    }
    EXPECT_EQ(ui::cam_glide, 0);
    EXPECT_LT(n, 60);
    EXPECT_NEAR(ui::cam_y, 1540.0f, 1.0f);
    // Following ends a glide.
    glide_to_room(2);
    select_gerbil(1);
    tick();
    EXPECT_EQ(ui::cam_glide, 0);
}

TEST_F(Camera, RowsAreVisibleWithinA20PixelMargin) {
    // Zoom 1, view top at 1640: screen y = world y - 1640; canvas 900 high.
    const struct {
        float y0, y1;
        int32_t visible;
    } cases[] = {
        {1700, 1800, 1}, {1500, 1621, 1}, {1500, 1620, 0}, {2559, 2700, 1},
        {2560, 2700, 0}, {1000, 3000, 1}, {100, 200, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(world_rows_visible(c.y0, c.y1), c.visible) << c.y0 << ".." << c.y1;
    }
}

TEST_F(Camera, InterfaceScaleIsTheZoomWithin07And1) {
    const float cases[][2] = {{0.35f, 0.7f}, {0.7f, 0.7f}, {0.8f, 0.8f}, {1.0f, 1.0f}, {1.8f, 1.0f}};
    for (const auto& c : cases) {
        ui::zoom = c[0];
        EXPECT_EQ(interface_scale(), c[1]) << c[0];
    }
}

TEST_F(Camera, RoomSignsStayBelowTheTopBar) {
    // Zoom 1, camera x 0: the sign is 310 x 80, centred on x 1000. Room 1's
    // floor is at 2140: its sign's highest place is 2140 - 278 = 1862, its
    // lowest ends at 2140 - 190 = 1950.
    ui::hud_bottom = 130.0f;
    const struct {
        const char* name;
        float cam_y;
        float y;
    } cases[] = {
        {"room well in view: 22 below its ceiling", 1500, 362},
        {"ceiling just under the bar: the sign just below it", 1736, 130},
        {"room scrolled far up: its sign's bottom 190 above the floor", 1900, 1950 - 1900 - 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::cam_y = c.cam_y;
        const UiRect r = sign_rect(1);
        EXPECT_EQ(r.x, 845.0f);
        EXPECT_EQ(r.w, 310.0f);
        EXPECT_EQ(r.h, 80.0f);
        EXPECT_EQ(r.y, c.y);
    }
    // Zoomed out to 0.5 the sign shrinks to 0.7 of its size.
    ui::zoom = 0.5f;
    ui::cam_x = 0.0f;
    ui::cam_y = 1000.0f;
    const UiRect small = sign_rect(0);
    EXPECT_FLOAT_EQ(small.w, 217.0f);
    EXPECT_FLOAT_EQ(small.h, 56.0f);
    EXPECT_FLOAT_EQ(small.x, 500.0f - 108.5f);
    EXPECT_FLOAT_EQ(small.y, (2440.0f - 278.0f - 1000.0f) * 0.5f);
}

TEST_F(Camera, SignsOnScreenAndRefillButtons) {
    ui::hud_bottom = 130.0f;
    // At the bottom of the tower (cam_y 1640) all three rooms' signs show.
    for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(sign_on_screen(r), 1) << r;
    ui::cam_y = 0.0f;  // unclamped, far above the tower
    EXPECT_EQ(sign_on_screen(0), 0);
    ui::cam_y = 1640.0f;
    // Toy 1 (x 1000, floor 2140, toy scale 1.3): 143 right and 40 above the
    // floor, then 46 further right and up.
    const ScreenPoint c = refill_centre(1);
    EXPECT_FLOAT_EQ(c.x, 1000.0f + 110.0f * 1.3f + 46.0f);
    EXPECT_FLOAT_EQ(c.y, 2140.0f - 40.0f - 1640.0f - 46.0f);
}

}  // namespace
