// Live input gathered between steps: the event pump, the pointer table (the
// mouse and seven touch fingers), the key overrides of this pass and the
// quit flag.
#pragma once

#include <cstdint>

#include "display_math.h"

union SDL_Event;

inline constexpr int32_t kPointerCount = 8;
inline constexpr int32_t kFingerSlotCount = 7;
inline constexpr int32_t kKeyCount = 512;

struct PointerRecord {
    int32_t id;
    int32_t is_down, went_down, went_up;
    float x_logical, y_logical, dx_logical, dy_logical, x_normalized, y_normalized;
};

struct FingerSlot {
    bool in_use;
    uint64_t finger_id;
};

struct NormalisationBox {
    float x, y, w, h;
};

struct InputState {
    PointerRecord pointers[kPointerCount];
    FingerSlot fingers[kFingerSlotCount];
    float previous_x[kPointerCount], previous_y[kPointerCount];
    int8_t key_override[kKeyCount];  // -1: no key event for the scancode in this pass
    bool quit;
    int32_t dropped_pointers;
    uint32_t frame_counter;
    NormalisationBox box;
    bool pumped;  // this pass has pumped already
    // SDL presses the mouse for the first finger on a touch screen: that
    // finger is the mouse (pointer 0) and takes no finger slot of its own.
    bool touch_mouse_pressed;  // a touch-made mouse press waits for its finger
    bool mouse_finger_down;
    uint64_t mouse_finger_id;
};

InputState& input_state();

// At window creation: pointers zeroed with ids 0..7, fingers freed, overrides
// -1, quit cleared, the minimised flag taken from the window.
void input_reset(bool minimised);

// Drains the event queue once for this pass (only with a window).
void events_pump();
// Lets the next pass pump again (after a frame was presented).
void events_rearm();
// A quit (window close or Escape) was requested since the window was created.
bool quit_pending();
// Raises the quit request from inside the host (after a capture that asked
// for it): the loop ends before the next guest call, as after a window close.
void input_request_quit();

// The parts of the pump, usable without a window:
// start of a pass (previous positions, one-pass flags, overrides);
void input_begin_pass();
// one event;
void input_handle_event(const SDL_Event& event);
// the mouse state (window coordinates, left button);
void input_apply_mouse(float window_x, float window_y, bool left_down);
// end of a pass (motion deltas).
void input_end_pass();

// The normalisation box from the logical size and safe area: the safe area
// widened to whole logical units.
NormalisationBox normalisation_box(const FloatRect& safe);

// A window position in logical units through the viewport; (0, 0) when the
// viewport has no size.
void window_to_logical(float x, float y, const FloatRect& viewport, int32_t logical_w, int32_t logical_h, float* lx,
                       float* ly);

// Stores a logical position into pointer p (ignored above 7): clamped into
// the canvas and normalised through the box.
void pointer_store(int32_t p, float x, float y, int32_t logical_w, int32_t logical_h, const NormalisationBox& box);

// 1 + the highest pointer p (1..7) whose finger slot is in use or that went
// down or up in this pass.
int32_t pointer_count();

// The key lane of scancode k: the override of this pass, else the keyboard
// state (entries beyond `state_count` read as up).
int32_t key_lane(int32_t k, const bool* keyboard_state, int32_t state_count);
