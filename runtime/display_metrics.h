// The display state kept by the host: the logical, native and drawable
// sizes, the metrics record built from them, the screen size, and the
// generations that tell the graphics layer and the guest about changes.
#pragma once

#include <cstdint>

#include "display_math.h"

struct DisplayState {
    int32_t logical_w, logical_h;    // the canvas the guest draws on
    int32_t native_w, native_h;      // the window, in window coordinates
    int32_t drawable_w, drawable_h;  // the renderer's output, in pixels
    DisplayMetrics metrics;
    int32_t screen_w, screen_h;      // usable size of the window's display
    uint32_t display_generation;
    uint32_t density_generation;
    Fraction density, font_ratio, sprite_ratio;
    float rasterising_scale;  // the raster scale sprites were last rasterised at
    bool refreshed;           // a refresh has happened since the reset
    bool resized;             // something changed since the last frame record
    bool minimised;
};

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
