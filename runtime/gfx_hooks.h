// What the host spine needs from the graphics layer: the atlas page size,
// submitting a finished frame, shutdown, and the notices the window and
// input layers send it. runtime/gfx_stub.cpp stands in until the graphics
// layer provides these.
#pragma once

#include <cstdint>

struct SDL_Renderer;

// Accepts a power of two from 256 to 4096 while no atlas page exists; 1 or 0.
int32_t gfx_set_sprite_atlas_page_size(int32_t size);

// Validates, draws and presents one frame of the render command buffer.
void gfx_submit_frame(SDL_Renderer* renderer, const int32_t* cmd_i32, const float* cmd_f32, const uint8_t* cmd_u8);

// Releases everything the graphics layer holds; logs "Kelvra graphics shutdown".
void gfx_shutdown();

// Window lifecycle and device events handed on by the event pump.
void gfx_lifecycle_event(uint32_t event_type);
void gfx_device_reset_event(uint32_t event_type);

// F3: show or hide the performance overlay; whether it is shown; the entry
// durations of the last step in microseconds.
void gfx_overlay_toggle();
bool gfx_overlay_visible();
void gfx_overlay_timings(uint64_t tick_us, uint64_t render_us);

// Display density changes: every sprite must be rasterised again; fonts
// must be baked again; live sprites must be prepared again.
void gfx_density_changed();
void gfx_font_ratio_changed();
void gfx_sprite_ratio_changed();
