// The event handling and record fill without a window: events are handed in
// directly, and the display state is set up by hand.
#include "input_events.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "display_metrics.h"
#include "frame_record.h"

namespace {

// Tests drive whole passes: begin, then events, then end with a mouse position, then fill to write
// the record that the lanes are read from. SetUp has already opened the first pass, so a test's
// first events need no begin.
class Input : public ::testing::Test {
protected:
    void SetUp() override {
        // Logical 1000x500 shown in a 1200x500 window: viewport (100, 0, 1000, 500).
        display_state_reset(1000, 500);
        DisplayState& d = display_state();
        d.native_w = 1200;
        // The 1000x500 canvas fits the 1200x500 window at scale 1, which leaves 200 spare units
        // across, 100 on each side.
        d.metrics = display_metrics_build(1000, 500, 1200, 500, 1200, 500, IntRect{0, 0, 1200, 500});
        input_reset();
        begin();
    }

    void begin() {
        input_begin_pass();
        // The box is taken from the safe area when the pass opens, so a test that changes the
        // metrics later in a pass keeps the old box until the next begin.
        input_state().box = normalisation_box(display_state().metrics.safe);
    }
    // The mouse state is applied after the pass's events and before the pass closes. The default
    // position (600, 250) is the middle of the viewport, logical (500, 250), with the button up.
    void end(float mouse_x = 600, float mouse_y = 250, bool left = false) {
        input_apply_mouse(mouse_x, mouse_y, left);
        input_end_pass();
    }

    // x and y are fractions of the window, not pixels, so the default 0.5, 0.5 is its centre.
    static SDL_Event finger(SDL_EventType type, uint64_t id, float x = 0.5f, float y = 0.5f) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerID = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(SDL_EventType type, SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.scancode = code;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event button(SDL_EventType type, uint8_t which) {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        return e;
    }

    // Filled with -7 so that a lane expected to be 0 proves that the fill wrote it, rather than
    // having been 0 from the start.
    std::vector<int32_t> i32 = std::vector<int32_t>(kHostI32Lanes, -7);
    std::vector<float> f32 = std::vector<float>(kHostF32Lanes, -7.0f);

    void fill() {
        // Marks the events as already collected, so the fill uses the pass that the test built by
        // hand.
        input_state().pumped = true;  // the pass is complete; no window to pump
        frame_record_fill(i32.data(), f32.data());
    }
    // Each pointer has four integer lanes in a row: 0 is the id, 1 is_down, 2 went_down and 3
    // went_up.
    int32_t pointer_lane(int32_t p, int32_t field) const { return i32[kLanePointers + 4 * p + field]; }
};

// Pointer 0 is the mouse, so the first finger is pointer 1. A press and a lift inside one pass
// must both survive, or a fast tap would be lost. The finger is already up, yet the count is still
// 2 for that record.
TEST_F(Input, QuickTapCountsAndLeavesPointerUp) {
    input_handle_event(finger(SDL_EVENT_FINGER_DOWN, 42));
    input_handle_event(finger(SDL_EVENT_FINGER_UP, 42));
    end();
    fill();
    EXPECT_EQ(pointer_lane(1, 1), 0) << "is_down";
    EXPECT_EQ(pointer_lane(1, 2), 1) << "went_down";
    EXPECT_EQ(pointer_lane(1, 3), 1) << "went_up";
    EXPECT_EQ(i32[kLanePointerCount], 2);

    begin();
    end();
    fill();
    EXPECT_EQ(pointer_lane(1, 2), 0) << "went_down lasts one record";
    EXPECT_EQ(pointer_lane(1, 3), 0);
    EXPECT_EQ(i32[kLanePointerCount], 1) << "the mouse is always counted";
}

TEST_F(Input, PointerCountReachesTheHighestFingerInUse) {
    input_handle_event(finger(SDL_EVENT_FINGER_DOWN, 1));
    input_handle_event(finger(SDL_EVENT_FINGER_DOWN, 2));
    input_handle_event(finger(SDL_EVENT_FINGER_DOWN, 3));
    end();
    begin();
    input_handle_event(finger(SDL_EVENT_FINGER_UP, 2));  // frees slot 1 (pointer 2)
    end();
    // An empty pass follows the lift, so pointer 2's went_up flag is gone and the count of 4 rests
    // only on the fingers still held.
    begin();
    end();
    fill();
    EXPECT_EQ(i32[kLanePointerCount], 4) << "fingers in slots 0 and 2: pointers 0..3";
    EXPECT_EQ(pointer_lane(1, 1), 1);
    EXPECT_EQ(pointer_lane(2, 1), 0);
    EXPECT_EQ(pointer_lane(3, 1), 1);
    for (int32_t p = 0; p < 8; ++p) EXPECT_EQ(pointer_lane(p, 0), p) << "id";

    // A new finger takes the lowest free slot.
    begin();
    // Finger 9 becomes pointer 2, the place that finger 2 gave up, and not pointer 4 after the
    // last one in use.
    input_handle_event(finger(SDL_EVENT_FINGER_DOWN, 9));
    end();
    fill();
    EXPECT_EQ(pointer_lane(2, 2), 1);
}

// On a touch screen SDL also presses the mouse for the first finger (a
// left-button press from SDL_TOUCH_MOUSEID just before the finger's own
// press). That finger is pointer 0 only; the next finger is pointer 1, so two
// fingers make the pinch and one finger taps and drags. A touch SDL makes up
// from the mouse is not a finger either, and a cancelled finger is up.
TEST_F(Input, TheFingerThatDrivesTheMouseIsPointerZeroOnly) {
    // Device 3 stands for an ordinary touch screen. The test passes SDL_MOUSE_TOUCHID instead
    // where the touch is one that SDL made from the mouse.
    auto touch = [](SDL_EventType type, uint64_t id, SDL_TouchID device = 3) {
        SDL_Event e = finger(type, id, 0.25f, 0.5f);
        e.tfinger.touchID = device;
        return e;
    };
    SDL_Event touch_press = button(SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT);
    touch_press.button.which = SDL_TOUCH_MOUSEID;

    // The order matters: the mouse press marked as coming from touch arrives first, and the finger
    // press right after it is then known to be the one driving pointer 0.
    input_handle_event(touch_press);
    input_handle_event(touch(SDL_EVENT_FINGER_DOWN, 11));
    end(300, 250, true);
    fill();
    EXPECT_EQ(pointer_lane(0, 2), 1) << "the finger presses pointer 0";
    EXPECT_EQ(pointer_lane(1, 1), 0) << "and is not pointer 1 as well";
    EXPECT_EQ(i32[kLanePointerCount], 1);

    begin();
    input_handle_event(touch(SDL_EVENT_FINGER_DOWN, 12));  // a second finger: no mouse press for it
    // Finger 11 holds no finger slot, so its motion must neither take one nor disturb the second
    // finger in pointer 1.
    input_handle_event(touch(SDL_EVENT_FINGER_MOTION, 11));
    end(300, 250, true);
    fill();
    EXPECT_EQ(pointer_lane(1, 1), 1) << "the second finger is pointer 1";
    EXPECT_EQ(pointer_lane(1, 2), 1);
    EXPECT_EQ(i32[kLanePointerCount], 2);

    begin();
    // The lift of finger 11 must not be matched to a slot by mistake, since the only slot in use
    // belongs to finger 12.
    input_handle_event(touch(SDL_EVENT_FINGER_UP, 11));
    end(300, 250, false);
    fill();
    EXPECT_EQ(pointer_lane(1, 1), 1) << "lifting the first finger leaves the second down";
    EXPECT_EQ(pointer_lane(1, 3), 0);

    // A touch made up from the mouse is no finger; a cancelled finger is up.
    begin();
    input_handle_event(touch(SDL_EVENT_FINGER_DOWN, 1, SDL_MOUSE_TOUCHID));
    input_handle_event(touch(SDL_EVENT_FINGER_CANCELED, 12));
    end();
    fill();
    EXPECT_EQ(pointer_lane(1, 1), 0);
    EXPECT_EQ(pointer_lane(1, 3), 1) << "cancelled counts as lifted";
    EXPECT_EQ(pointer_lane(2, 1), 0) << "the mouse's own touch took no slot";
    // A lift still counts towards the pointer count in its own pass, so the count is read only
    // after one more empty pass.
    begin();
    end();
    fill();
    EXPECT_EQ(i32[kLanePointerCount], 1) << "every finger slot is free again";
}

TEST_F(Input, EighthFingerIsDropped) {
    // Seven fingers fill pointers 1 to 7, at x fractions from 0.1 to 0.7. Together with the mouse,
    // that uses all eight pointers.
    for (uint64_t id = 1; id <= 7; ++id) input_handle_event(finger(SDL_EVENT_FINGER_DOWN, id, 0.1f * static_cast<float>(id), 0.5f));
    end();
    begin();
    // Copied after begin, when the seven presses' went_down flags have been cleared. If finger 8
    // replaced a held finger, its press flag or its position would differ from this copy.
    const InputState before = input_state();
    input_handle_event(finger(SDL_EVENT_FINGER_DOWN, 8, 0.9f, 0.9f));
    EXPECT_EQ(input_state().dropped_pointers, 1);
    for (int32_t p = 0; p < 8; ++p) {
        EXPECT_EQ(input_state().pointers[p].went_down, before.pointers[p].went_down);
        EXPECT_EQ(input_state().pointers[p].x_logical, before.pointers[p].x_logical);
    }
    end();
    fill();
    EXPECT_EQ(i32[kLaneDroppedPointers], 1);
    EXPECT_EQ(i32[kLanePointerCount], 8);
    // Events of unknown fingers are ignored.
    begin();
    // Finger 8 never got a slot, so its lift and motion find nothing to change and all seven held
    // fingers stay down.
    input_handle_event(finger(SDL_EVENT_FINGER_UP, 8));
    input_handle_event(finger(SDL_EVENT_FINGER_MOTION, 8));
    end();
    fill();
    EXPECT_EQ(i32[kLaneDroppedPointers], 0) << "counted per pass";
    for (int32_t p = 1; p < 8; ++p) EXPECT_EQ(pointer_lane(p, 1), 1);
}

TEST_F(Input, PointerPositionsThroughTheViewport) {
    struct Case {
        float window_x, window_y;
        float x, y, nx, ny;
    };
    // The viewport's origin is subtracted first and the result clamped to the canvas: window x 350
    // gives 350 - 100 = 250, and 250 / 1000 = 0.25 normalised. The expected floats compare exactly
    // because the scale is 1 and the fractions are powers of two.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},           // left of the viewport (which starts at 100): clamped
        {100, 0, 0, 0, 0, 0},         // the viewport's corner
        {600, 250, 500, 250, 0.5f, 0.5f},
        {1100, 500, 1000, 500, 1, 1},
        {1200, 900, 1000, 500, 1, 1},  // beyond the canvas: clamped
        {350, 125, 250, 125, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        begin();
        end(c.window_x, c.window_y, true);
        fill();
        // A pointer's float lanes run in the order position, movement, normalised position, two
        // lanes each, so pointer 1 starts at lane 6.
        EXPECT_EQ(f32[0], c.x) << c.window_x;
        EXPECT_EQ(f32[1], c.y) << c.window_y;
        EXPECT_EQ(f32[4], c.nx) << c.window_x;
        EXPECT_EQ(f32[5], c.ny) << c.window_y;
        EXPECT_EQ(pointer_lane(0, 1), 1) << "left button held";
    }
}

TEST_F(Input, MotionDeltasAndFingerPositions) {
    // This first pass only sets the position that the next one is measured from: 700 - 600 = 100
    // across and 200 - 250 = -50 down.
    end(600, 250);
    begin();
    end(700, 200);
    fill();
    EXPECT_EQ(f32[2], 100.0f);
    EXPECT_EQ(f32[3], -50.0f);
    // A finger at the window's centre (fractions 0.5): window (600, 250) -> logical (500, 250).
    begin();
    input_handle_event(finger(SDL_EVENT_FINGER_DOWN, 5, 0.5f, 0.5f));
    end(700, 200);
    fill();
    EXPECT_EQ(f32[6], 500.0f);
    EXPECT_EQ(f32[7], 250.0f);
    EXPECT_EQ(f32[2], 0.0f) << "the mouse did not move in this pass";
}

TEST_F(Input, ViewportWithoutSizeGivesZeroPositions) {
    // A viewport of width 0 would mean a division by zero when window positions are mapped. Both
    // axes read 0, even though the height is still 500.
    display_state().metrics.viewport = FloatRect{100, 0, 0, 500};
    end(600, 250);
    fill();
    EXPECT_EQ(f32[0], 0.0f);
    EXPECT_EQ(f32[1], 0.0f);
    EXPECT_EQ(f32[4], 0.0f);
    EXPECT_EQ(f32[5], 0.0f);
}

TEST_F(Input, NormalisationBoxIsTheSafeAreaInWholeUnits) {
    // The origin is taken down to whole units, 10.5 to 10 and 20.25 to 20, while the width of 99.2
    // grows to 100 and the height of 50 stays.
    const NormalisationBox box = normalisation_box(FloatRect{10.5f, 20.25f, 99.2f, 50.0f});
    EXPECT_EQ(box.x, 10.0f);
    EXPECT_EQ(box.y, 20.0f);
    EXPECT_EQ(box.w, 100.0f);
    EXPECT_EQ(box.h, 50.0f);
    // Positions normalise against the box: x 60 in a box from 10, 100 wide -> 0.5.
    input_state().box = box;
    // Normalised y works the same way: (45 - 20) / 50 = 0.5. The next call lies left of the box
    // and below it, so its values are held at 0 and 1.
    pointer_store(0, 60.0f, 45.0f, 1000, 500, box);
    EXPECT_EQ(input_state().pointers[0].x_normalized, 0.5f);
    EXPECT_EQ(input_state().pointers[0].y_normalized, 0.5f);
    pointer_store(0, 5.0f, 500.0f, 1000, 500, box);
    EXPECT_EQ(input_state().pointers[0].x_normalized, 0.0f);
    EXPECT_EQ(input_state().pointers[0].y_normalized, 1.0f);
    pointer_store(0, 60.0f, 45.0f, 1000, 500, NormalisationBox{0, 0, 0, 10});
    EXPECT_EQ(input_state().pointers[0].x_normalized, 0.0f) << "a box without width normalises to 0";
    pointer_store(8, 1.0f, 1.0f, 1000, 500, box);  // ignored, no crash
}

// An event seen in this pass overrides the keyboard array. The array alone would miss C, which it
// does not show yet, and would keep B down after its release.
TEST_F(Input, KeyLanesFromEventsAndKeyboardState) {
    bool keyboard[512] = {};
    keyboard[SDL_SCANCODE_A] = true;   // held across passes
    keyboard[SDL_SCANCODE_B] = true;   // the state says down, but it was released in this pass
    input_handle_event(key(SDL_EVENT_KEY_UP, SDL_SCANCODE_B));
    input_handle_event(key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_C));  // state not caught up yet
    input_handle_event(key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_D));
    input_handle_event(key(SDL_EVENT_KEY_UP, SDL_SCANCODE_D));    // pressed and released: the last event wins
    EXPECT_EQ(key_lane(SDL_SCANCODE_A, keyboard, 512), 1);
    EXPECT_EQ(key_lane(SDL_SCANCODE_B, keyboard, 512), 0);
    EXPECT_EQ(key_lane(SDL_SCANCODE_C, keyboard, 512), 1);
    EXPECT_EQ(key_lane(SDL_SCANCODE_D, keyboard, 512), 0);
    EXPECT_EQ(key_lane(SDL_SCANCODE_E, keyboard, 512), 0);
    // The count equals A's own scancode, so the last readable index is one below it and A is out
    // of range, although the array holds true there.
    EXPECT_EQ(key_lane(SDL_SCANCODE_A, keyboard, SDL_SCANCODE_A), 0) << "beyond the state array reads as up";
    EXPECT_EQ(key_lane(SDL_SCANCODE_A, nullptr, 0), 0);
    begin();
    // With the override gone, C falls back to the keyboard array, which says it is up.
    EXPECT_EQ(key_lane(SDL_SCANCODE_C, keyboard, 512), 0) << "overrides last one pass";

    // Scancodes of 512 and above are ignored.
    SDL_Event high = key(SDL_EVENT_KEY_DOWN, static_cast<SDL_Scancode>(600));
    input_handle_event(high);
    EXPECT_FALSE(quit_pending());
}

TEST_F(Input, EscapeAndWindowCloseRequestQuit) {
    EXPECT_FALSE(quit_pending());
    // The last argument marks the press as a repeat. Unlike the overlay key, Escape does not
    // filter repeats.
    input_handle_event(key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_ESCAPE, true));
    EXPECT_TRUE(quit_pending()) << "a repeated Escape also quits";
    // Clears the pending quit, so that the quit event below is shown to set it by itself.
    input_reset();
    EXPECT_FALSE(quit_pending());
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    input_handle_event(quit);
    EXPECT_TRUE(quit_pending());
    end();
    fill();
    EXPECT_EQ(i32[kLaneQuit], 1);
    // Bit 0 of the flags lane repeats the quit lane, so the two must agree.
    EXPECT_EQ(i32[kLaneFlags] & 1, 1);
}

TEST_F(Input, MouseButtonsOtherThanLeftAreIgnored) {
    input_handle_event(button(SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_RIGHT));
    input_handle_event(button(SDL_EVENT_MOUSE_BUTTON_UP, SDL_BUTTON_MIDDLE));
    EXPECT_EQ(input_state().pointers[0].went_down, 0);
    EXPECT_EQ(input_state().pointers[0].went_up, 0);
    // Press and release within one pass both stay recorded, just as they do for a quick finger
    // tap.
    input_handle_event(button(SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT));
    input_handle_event(button(SDL_EVENT_MOUSE_BUTTON_UP, SDL_BUTTON_LEFT));
    EXPECT_EQ(input_state().pointers[0].went_down, 1);
    EXPECT_EQ(input_state().pointers[0].went_up, 1);
}

// The sums are x = 0.25 and y = 1 + 1 - 0.5 = 1.5. Had the flipped event been negated, y would be
// -0.5. The event with NaN and infinity adds nothing on either axis; one NaN added to a sum would
// make the whole sum NaN.
TEST_F(Input, TheWheelOfAPassIsSummedIntoItsTwoLanesAndClearedForTheNext) {
    const auto wheel = [](float x, float y, SDL_MouseWheelDirection direction) {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_WHEEL;
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = direction;
        return e;
    };
    // Two notches up and a trackpad's small moves, one of them sideways; a
    // wheel under natural scrolling is taken as the system reports it.
    input_handle_event(wheel(0.0f, 1.0f, SDL_MOUSEWHEEL_NORMAL));
    input_handle_event(wheel(0.0f, 1.0f, SDL_MOUSEWHEEL_FLIPPED));
    input_handle_event(wheel(0.25f, -0.5f, SDL_MOUSEWHEEL_NORMAL));
    input_handle_event(wheel(std::nanf(""), std::numeric_limits<float>::infinity(), SDL_MOUSEWHEEL_NORMAL));
    end();
    fill();
    EXPECT_EQ(f32[kLaneWheelX], 0.25f);
    EXPECT_EQ(f32[kLaneWheelY], 1.5f);
    // The four lanes after the wheel must be written as 0, not left at the -7 they were filled
    // with.
    for (int32_t lane = 60; lane < 64; ++lane) EXPECT_EQ(f32[lane], 0.0f) << lane;

    begin();
    end();
    fill();
    EXPECT_EQ(f32[kLaneWheelX], 0.0f);
    EXPECT_EQ(f32[kLaneWheelY], 0.0f);
}

TEST_F(Input, RecordLanesWithoutAWindow) {
    end();
    fill();
    EXPECT_EQ(i32[kLaneVersion], 4);
    EXPECT_EQ(i32[kLaneTickHz], 0);
    EXPECT_EQ(i32[kLaneFocused], 0) << "no window, no focus";
    // Mask 6 covers the bits of value 2 and 4, and both must be clear without a window.
    EXPECT_EQ(i32[kLaneFlags] & 6, 0);
    EXPECT_EQ(i32[kLaneNativeWidth], 1200);
    EXPECT_EQ(i32[kLaneNativeHeight], 500);
    EXPECT_EQ(f32[kLaneLogicalWidth], 1000.0f);
    EXPECT_EQ(f32[kLaneLogicalHeight], 500.0f);
    EXPECT_EQ(f32[kLaneSafeWidth], 1000.0f);
    // These lanes must be written as 0 on each fill. Skipping one would leave the -7 in place, and
    // the guest would read stale data.
    for (int32_t lane : {1, 2, 3, 4, 5, 6, 20, 21, 26, 27, 28, 29, 576, 700, 767}) EXPECT_EQ(i32[lane], 0) << lane;
    for (int32_t lane = 58; lane < 64; ++lane) EXPECT_EQ(f32[lane], 0.0f) << lane;
    // The counter is compared with its own earlier value, so the test does not depend on how many
    // records other tests have filled.
    const int32_t first = i32[kLaneTickIndex];
    fill();
    EXPECT_EQ(i32[kLaneTickIndex], first + 1) << "the host frame counter advances per record";
}

TEST_F(Input, ResizedLaneIsSetOnceAfterAChange) {
    display_state().resized = true;
    end();
    fill();
    EXPECT_EQ(i32[kLaneResized], 1);
    EXPECT_EQ(i32[kLaneFlags] & 8, 8);
    // The second fill runs without a new pass, which shows that writing the record itself uses up
    // the resized flag.
    fill();
    EXPECT_EQ(i32[kLaneResized], 0);
}

TEST(RecordingClock, FromPresentedFrames) {
    // Starting at -1 shows that the zeros expected for a frame rate of 0 are really written.
    int32_t us = -1, ms = -1;
    recording_clock(90, 30, &us, &ms);  // 3 s at 30 fps
    EXPECT_EQ(us, 3000000);
    EXPECT_EQ(ms, 3000);
    // The divisions drop the fraction: 1000000 / 60 = 16666.67 gives 16666 us, and 1000 / 60 =
    // 16.67 gives 16 ms.
    recording_clock(1, 60, &us, &ms);
    EXPECT_EQ(us, 16666);
    EXPECT_EQ(ms, 16);
    // A rate of 0 cannot be divided by, so both clocks read 0 whatever the frame count.
    recording_clock(5, 0, &us, &ms);
    EXPECT_EQ(us, 0);
    EXPECT_EQ(ms, 0);
    recording_clock(3000000, 1, &us, &ms);  // 3e12 us: capped; 3e9 ms: capped
    // This is the largest int32_t. Stopping there keeps a long recording's clock from wrapping
    // round to a negative time.
    EXPECT_EQ(us, 2147483647);
    EXPECT_EQ(ms, 2147483647);
}

}  // namespace
