// The event pump hands each event to its owner: window events to the display
// state, input events to the input state, the overlay key to graphics. Input
// alone never touches the display.
#include "event_pump.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include "display_metrics.h"
#include "input_events.h"
#include "perf_overlay.h"

namespace {

// The other fields stay zero, so this suits events for which the type alone matters.
SDL_Event of_type(SDL_EventType type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event key_down(SDL_Scancode code, bool repeat = false) {
    SDL_Event e = of_type(SDL_EVENT_KEY_DOWN);
    e.key.scancode = code;
    e.key.repeat = repeat;
    e.key.down = true;
    return e;
}

class EventPump : public ::testing::Test {
protected:
    void SetUp() override {
        display_state_reset(800, 600);
        // The reset drops state left by an earlier test, such as a pending quit, and the pass is
        // then opened so that the events a test routes fall inside it.
        input_reset();
        input_begin_pass();
    }
};

TEST_F(EventPump, MinimiseAndRestoreReachTheDisplayState) {
    events_route(of_type(SDL_EVENT_WINDOW_MINIMIZED));
    EXPECT_TRUE(display_state().minimised);
    events_route(of_type(SDL_EVENT_WINDOW_RESTORED));
    EXPECT_FALSE(display_state().minimised);
}

TEST_F(EventPump, InputAloneLeavesTheDisplayStateAlone) {
    // Starting from true makes a wrongly handled restore event visible, since it would change the
    // flag to false.
    display_state().minimised = true;
    for (SDL_EventType type : {SDL_EVENT_WINDOW_RESTORED, SDL_EVENT_WINDOW_MINIMIZED, SDL_EVENT_WINDOW_RESIZED}) {
        // This is a copy, not a reference. A reference would follow any change and the comparisons
        // below would always hold.
        const DisplayState before = display_state();
        input_handle_event(of_type(type));
        EXPECT_EQ(display_state().minimised, before.minimised) << type;
        EXPECT_EQ(display_state().display_generation, before.display_generation) << type;
        EXPECT_EQ(display_state().resized, before.resized) << type;
    }
}

TEST_F(EventPump, TheOverlayKeyTogglesTheOverlayAndStillCountsAsAKey) {
    // SetUp does not reset the overlay, so the test compares with whatever it finds. Two real
    // presses toggle it twice, which also leaves it as it was for later tests.
    const bool shown = gfx_overlay_visible();
    events_route(key_down(SDL_SCANCODE_F3));
    EXPECT_NE(gfx_overlay_visible(), shown);
    EXPECT_EQ(input_state().key_override[SDL_SCANCODE_F3], 1) << "the guest sees the key as well";
    // Only the repeat flag differs from the first press. Without that check, holding the key would
    // make the overlay flicker.
    events_route(key_down(SDL_SCANCODE_F3, true));
    EXPECT_NE(gfx_overlay_visible(), shown) << "a held key does not toggle it back";
    events_route(key_down(SDL_SCANCODE_F3));
    EXPECT_EQ(gfx_overlay_visible(), shown);
    // Handed to input alone, the key never reaches graphics.
    input_handle_event(key_down(SDL_SCANCODE_F3));
    EXPECT_EQ(gfx_overlay_visible(), shown);
}

TEST_F(EventPump, InputEventsReachTheInputState) {
    events_route(of_type(SDL_EVENT_QUIT));
    EXPECT_TRUE(quit_pending());
    // The left mouse button belongs to pointer 0, so the press shows up there as went_down.
    SDL_Event press = of_type(SDL_EVENT_MOUSE_BUTTON_DOWN);
    press.button.button = SDL_BUTTON_LEFT;
    events_route(press);
    EXPECT_EQ(input_state().pointers[0].went_down, 1);
}

}  // namespace
