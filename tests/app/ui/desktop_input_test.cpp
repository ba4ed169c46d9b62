// The mouse wheel, the trackpad and the keyboard, as the host delivers them
// in the frame record (wheel lanes 58 and 59, key lanes 32 + scancode), run
// through the guest's own tick on a new game with its title sheet closed.
// The world of a new game: three rooms, roof at 1540, the tower 2500 units
// tall. On the 2000 x 900 canvas at zoom 1 the view rests on the ground at
// cam_y = 2500 + 40 - 900 = 1640 and reaches the roof at
// cam_y = 1540 - 420 - 130 = 990.
#include "ui/camera.h"
#include "ui/hud.h"
#include "ui_fixture.h"

namespace {

namespace ui = app::ui;

constexpr int32_t kLaneWheelX = 58;
constexpr int32_t kLaneWheelY = 59;
constexpr int32_t kFirstKeyLane = 32;

constexpr int32_t kSpace = 44, kMinus = 45, kEquals = 46, kF11 = 68, kHome = 74, kPageUp = 75, kEnd = 77,
                  kPageDown = 78, kRight = 79, kLeft = 80, kDown = 81, kUp = 82, kLeftCtrl = 224, kB = 5, kH = 11;

constexpr float kGround = 1640.0f;
constexpr float kRoof = 990.0f;

class DesktopInput : public ui_test::GuestUi {
protected:
    void SetUp() override {
        GuestUi::SetUp();
        ASSERT_EQ(app::tower::section_count, 3);
        ASSERT_FLOAT_EQ(ui::zoom, 1.0f);
        ASSERT_FLOAT_EQ(ui::cam_y, kGround);
        ui::speed = 1;
    }

    // One record with the wheel turned (notches right, notches away from
    // the player), the rest of the input as it stands.
    void wheel(float x, float y) {
        host_f32[kLaneWheelX] = x;
        host_f32[kLaneWheelY] = y;
        tick();
        host_f32[kLaneWheelX] = 0.0f;
        host_f32[kLaneWheelY] = 0.0f;
    }
    void key(int32_t scancode, bool down) { host_i32[kFirstKeyLane + scancode] = down ? 1 : 0; }
    // A key pressed for one record and released in the next.
    void tap_key(int32_t scancode) {
        key(scancode, true);
        tick();
        key(scancode, false);
        tick();
    }
    // Long enough for any eased scroll, glide or zoom to arrive.
    void settle() { ticks(120); }
};

TEST_F(DesktopInput, TheWheelScrollsLikeAPageAndStopsAtTheRoofAndTheGround) {
    const struct {
        const char* name;
        float start_y;
        float notches;  // away from the player: up the tower
        float end_y;
    } cases[] = {
        {"one notch toward the player on the ground", kGround, -1.0f, kGround},
        {"one notch up: 100 pixels", kGround, 1.0f, kGround - 100.0f},
        {"three notches at once", kGround, 3.0f, kGround - 300.0f},
        {"one notch down from mid-tower", 1300.0f, -1.0f, 1400.0f},
        {"ten notches: held at the roof", kGround, 10.0f, kRoof},
        {"a notch up at the roof", kRoof, 1.0f, kRoof},
        {"ten notches down: held at the ground", 1200.0f, -10.0f, kGround},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::cam_y = c.start_y;
        wheel(0.0f, c.notches);
        settle();
        EXPECT_NEAR(ui::cam_y, c.end_y, 0.01f);
        // Nothing is left pushing against the edge.
        EXPECT_FLOAT_EQ(ui::scroll_dy, 0.0f);
    }
}

TEST_F(DesktopInput, ANotchEasesWhileATrackpadMoveIsFollowedAtOnce) {
    wheel(0.0f, 1.0f);
    // A notch is spread over several ticks: partway after the first.
    EXPECT_LT(ui::cam_y, kGround);
    EXPECT_GT(ui::cam_y, kGround - 100.0f);
    settle();
    EXPECT_NEAR(ui::cam_y, kGround - 100.0f, 0.01f);

    // A trackpad's fractions move the view in the same tick, 100 pixels a
    // unit: 0.25 and 0.5 up, then 0.5 back.
    const float y0 = ui::cam_y;
    wheel(0.0f, 0.25f);
    EXPECT_FLOAT_EQ(ui::cam_y, y0 - 25.0f);
    wheel(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(ui::cam_y, y0 - 75.0f);
    wheel(0.0f, -0.5f);
    EXPECT_FLOAT_EQ(ui::cam_y, y0 - 25.0f);
}

TEST_F(DesktopInput, TheSidewaysWheelPansOnlyAViewNarrowerThanTheWorld) {
    // The whole world's width in view: centred, nothing to pan.
    wheel(1.0f, 0.0f);
    settle();
    EXPECT_FLOAT_EQ(ui::cam_x, 0.0f);

    // Zoomed to 1.5 on the 2000-pixel canvas the view is 1333.3 units wide
    // and pans 0..666.7.
    ui::zoom = ui::zoom_target = 1.5f;
    ui::cam_x = 300.0f;
    ui::cam_y = 1500.0f;
    wheel(1.0f, 0.0f);  // one notch right: 100 pixels, 66.7 units
    settle();
    EXPECT_NEAR(ui::cam_x, 300.0f + 100.0f / 1.5f, 0.01f);
    wheel(-0.3f, 0.0f);  // a trackpad swipe left: 30 pixels, 20 units, at once
    EXPECT_NEAR(ui::cam_x, 300.0f + 100.0f / 1.5f - 20.0f, 0.01f);
    wheel(10.0f, 0.0f);
    settle();
    EXPECT_NEAR(ui::cam_x, 2000.0f - 2000.0f / 1.5f, 0.01f);
}

TEST_F(DesktopInput, CtrlWheelZoomsAboutThePointerWithinTheLimits) {
    key(kLeftCtrl, true);
    const struct {
        const char* name;
        float px, py;    // pointer on the canvas
        float notches;
        float zoom;      // expected zoom
    } cases[] = {
        // 1 x 1.15; the point under the pointer stays there.
        {"one notch in about the pointer", 1000.0f, 450.0f, 1.0f, 1.15f},
        {"one notch in about a corner point", 600.0f, 300.0f, 1.0f, 1.15f * 1.15f},
        // 1.3225 / (1 + 0.15) = 1.15.
        {"one notch out", 600.0f, 300.0f, -1.0f, 1.15f},
        {"ten notches in: held at the maximum 1.8", 1000.0f, 450.0f, 10.0f, 1.8f},
        {"ten notches out: held at the base zoom 1.0", 1000.0f, 450.0f, -10.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hands_.move(0, c.px, c.py);
        const ScreenPoint before = screen_to_world(c.px, c.py);
        wheel(0.0f, c.notches);
        EXPECT_NEAR(ui::zoom, c.zoom, 1e-4f);
        // The camera stays at the new zoom: no easing back.
        settle();
        EXPECT_NEAR(ui::zoom, c.zoom, 1e-4f);
        if (c.zoom > 1.0f && c.zoom < 1.8f) {
            const ScreenPoint after = screen_to_world(c.px, c.py);
            EXPECT_NEAR(after.x, before.x, 0.01f);
            EXPECT_NEAR(after.y, before.y, 0.01f);
        }
    }
}

TEST_F(DesktopInput, KeysPanZoomAndOpenSheets) {
    // A held arrow moves 14 pixels a tick, for as long as it is held.
    key(kUp, true);
    ticks(10);
    key(kUp, false);
    tick();
    EXPECT_FLOAT_EQ(ui::cam_y, kGround - 140.0f);
    key(kDown, true);
    ticks(3);
    key(kDown, false);
    tick();
    EXPECT_FLOAT_EQ(ui::cam_y, kGround - 98.0f);

    // Page Up: 80 % of the 900-pixel view, held at the roof; Page Down back.
    tap_key(kPageDown);
    settle();
    EXPECT_NEAR(ui::cam_y, kGround, 0.01f);
    tap_key(kPageUp);
    settle();
    EXPECT_NEAR(ui::cam_y, kGround - 720.0f < kRoof ? kRoof : kGround - 720.0f, 0.01f);

    // Home shows the roof, End the ground floor.
    tap_key(kEnd);
    settle();
    EXPECT_NEAR(ui::cam_y, kGround, 1.0f);
    tap_key(kHome);
    settle();
    EXPECT_NEAR(ui::cam_y, kRoof, 1.0f);

    // + and - step the zoom by 1.25 about the view's centre, within limits.
    tap_key(kEquals);
    settle();
    EXPECT_NEAR(ui::zoom, 1.25f, 0.002f);
    tap_key(kEquals);
    tap_key(kEquals);
    settle();
    EXPECT_NEAR(ui::zoom, 1.8f, 0.002f);
    for (int i = 0; i < 4; ++i) tap_key(kMinus);
    settle();
    EXPECT_NEAR(ui::zoom, 1.0f, 0.002f);

    // Left and right pan a view narrower than the world.
    ui::zoom = ui::zoom_target = 1.5f;
    ui::cam_x = 300.0f;
    key(kRight, true);
    ticks(3);
    key(kRight, false);
    tick();
    EXPECT_NEAR(ui::cam_x, 300.0f + 42.0f / 1.5f, 0.01f);
    key(kLeft, true);
    tick();
    key(kLeft, false);
    tick();
    EXPECT_NEAR(ui::cam_x, 300.0f + 28.0f / 1.5f, 0.01f);

    // Space switches fast forward and back.
    tap_key(kSpace);
    EXPECT_EQ(ui::speed, 3);
    tap_key(kSpace);
    EXPECT_EQ(ui::speed, 1);

    // A held key acts once: Space held across 30 ticks is one switch.
    key(kSpace, true);
    ticks(30);
    key(kSpace, false);
    tick();
    EXPECT_EQ(ui::speed, 3);

    tap_key(kB);
    EXPECT_EQ(ui::sheet, kSheetBuild);
    ui::sheet = kSheetNone;
    tap_key(kH);
    EXPECT_EQ(ui::sheet, kSheetTitle);
}

TEST_F(DesktopInput, KeysAndTheWheelDoNothingBehindAnOpenSheet) {
    const int32_t sheets[] = {kSheetBuild, kSheetToyChoice, kSheetTitle};
    for (const int32_t sheet : sheets) {
        SCOPED_TRACE(sheet);
        ui::sheet = sheet;
        ui::sheet_room = 1;  // the toy sheet chooses for a room that exists
        ui::cam_y = 1300.0f;
        ui::speed = 1;
        const float zoom = ui::zoom;
        for (const int32_t k : {kSpace, kB, kH, kHome, kEnd, kPageUp, kEquals, kMinus}) tap_key(k);
        key(kUp, true);
        ticks(5);
        key(kUp, false);
        wheel(0.0f, 3.0f);
        wheel(0.0f, -0.5f);
        key(kLeftCtrl, true);
        wheel(0.0f, 2.0f);
        key(kLeftCtrl, false);
        settle();
        EXPECT_EQ(ui::sheet, sheet);
        EXPECT_EQ(ui::speed, 1);
        EXPECT_FLOAT_EQ(ui::cam_y, 1300.0f);
        EXPECT_FLOAT_EQ(ui::zoom, zoom);
    }
    // A key held while the sheet closes does not act; pressed again, it does.
    ui::sheet = kSheetBuild;
    key(kSpace, true);
    tick();
    ui::sheet = kSheetNone;
    ticks(2);
    EXPECT_EQ(ui::speed, 1);
    key(kSpace, false);
    tick();
    tap_key(kSpace);
    EXPECT_EQ(ui::speed, 3);
}

TEST_F(DesktopInput, F11AsksForFullscreenAndBackForAWindow) {
    constexpr int32_t kWindowed = 1, kFullscreen = 2, kLogicalAndMaximise = 4, kLogicalOnly = 8;
    // Sheet or not, F11 acts: it is about the window, not the world.
    ui::sheet = kSheetTitle;
    int32_t seq = host_req_seq;
    key(kF11, true);
    tick();
    EXPECT_EQ(host_req_seq, seq + 1);
    EXPECT_EQ(host_req_flags, kFullscreen);
    EXPECT_EQ(ui::fullscreen, 1);
    // Held, it does not switch again.
    seq = host_req_seq;
    ticks(20);
    EXPECT_EQ(host_req_seq, seq);
    key(kF11, false);
    tick();

    // The screen's shape then asks for its logical size without leaving
    // fullscreen (a maximise would).
    display_.native_w = 1920;
    display_.native_h = 1080;
    tick();
    EXPECT_EQ(host_req_flags, kLogicalOnly);
    EXPECT_EQ(host_req_window_w_px, 1600);
    EXPECT_EQ(host_req_window_h_px, 900);

    // Pressed again: a window, asked at 2000 x 900 (the host keeps it
    // within the screen) ...
    seq = host_req_seq;
    key(kF11, true);
    tick();
    EXPECT_GT(host_req_seq, seq);
    EXPECT_EQ(host_req_flags, kWindowed);
    EXPECT_EQ(host_req_window_w_px, 2000);
    EXPECT_EQ(host_req_window_h_px, 900);
    EXPECT_EQ(ui::fullscreen, 0);
    key(kF11, false);
    // ... after which the canvas asks for its size and a maximised window.
    tick();
    EXPECT_EQ(host_req_flags, kLogicalAndMaximise);
    EXPECT_EQ(host_req_window_w_px, 1600);
}

}  // namespace
