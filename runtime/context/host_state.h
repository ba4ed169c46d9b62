// The records the host keeps about the window system between loop passes:
// the recording presentation, the display state and the input state. Plain
// data only; the host context (host_context.h) holds one of each, and the
// modules that own them (window, display_metrics, input_events) change them.
#pragma once

#include <cstdint>

#include "display_math.h"

// Fixed recording presentation: a hidden window of a given size presented at
// a fixed frame rate, for unattended captures.
struct RecordingPresentation {
    bool on;
    int32_t width, height;
    uint32_t fps;
};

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
    float wheel_x, wheel_y;          // wheel movement of this pass, in notches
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
