// The display state kept by the host (host_state.h): the logical, native
// and drawable sizes, the metrics record built from them, the screen size,
// and the generations that tell the graphics layer and the guest about
// changes. This module is the one that writes it; it measures the window and
// renderer of the host context and hands each new record to graphics.
#pragma once

#include <cstdint>

#include "host_state.h"

// The host context's display state.
DisplayState& display_state();

// Back to the start: all three sizes (w, h), generations 0, no refresh yet.
void display_state_reset(int32_t w, int32_t h);

// Makes (w, h) the logical size and marks the display as resized.
void display_set_logical_size(int32_t w, int32_t h);

// Takes a freshly built record and screen size into the state: advances the
// display generation (and sets the resized flag) when anything differs or on
// the first refresh, and the density generation when the pixel density
// changes; tells the graphics layer what must be prepared again.
void display_take_record(const DisplayMetrics& record, int32_t screen_w, int32_t screen_h);

// Measures the window and its display and takes the new record (only with a window).
void display_metrics_refresh();

// Reads the safe area again and rebuilds the viewport and safe area from
// the stored sizes (only with a window).
void safe_area_refresh();

// The resized flag, cleared by reading it.
bool display_take_resized();

// The minimised flag, as the window system last reported it.
void display_set_minimised(bool minimised);

// Letterboxed logical presentation of the renderer at the current logical
// size (only with a renderer).
void display_apply_logical_presentation();

// The "Kelvra display metrics" log line.
void display_log_metrics();
