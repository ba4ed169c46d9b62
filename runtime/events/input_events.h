// Live input gathered between steps (host_state.h): the pointer table (the
// mouse and seven touch fingers), the key overrides of this pass and the
// quit flag. This module is the one that writes it, from the input events the
// event pump (event_pump.h) hands it; it reads the display state to place
// pointers on the canvas and calls nothing of the window or the display.
#pragma once

#include <cstdint>

#include "host_state.h"

union SDL_Event;

// The host context's input state.
InputState& input_state();

// At window creation: pointers zeroed with ids 0..7, fingers freed, overrides
// -1, quit cleared; the tick counter runs on.
void input_reset();

// Lets the next pass pump again (after a frame was presented).
void events_rearm();
// A quit (window close or Escape) was requested since the window was created.
bool quit_pending();
// Raises the quit request from inside the host (after a capture that asked
// for it): the loop ends before the next guest call, as after a window close.
void input_request_quit();

// The input parts of a pump, usable without a window:
// start of a pass (previous positions, one-pass flags, overrides);
void input_begin_pass();
// the normalisation box from the display's current safe area;
void input_update_box();
// one input event (quit, keys, mouse buttons, fingers; others are ignored);
void input_handle_event(const SDL_Event& event);
// one wheel movement in notches, added to this pass's;
void wheel_add(float x, float y);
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
