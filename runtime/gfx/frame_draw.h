// Drawing an accepted frame with the SDL renderer, in the frame's order,
// and presenting it.
#pragma once

#include <cstdint>

#include "frame_validate.h"

// Frame start: watcher poll, restore step, empty batches and clip stack.
// Returns whether the renderer is usable.
bool gfx_frame_start();
void gfx_draw_frame(const int32_t* i32, const float* f32, const uint8_t* u8, const GfxCounts& counts);
void gfx_present_frame();

// Frames presented since start or the last graphics shutdown.
uint64_t gfx_presented_frames();
// SDL_RenderGeometry calls made by the last drawn frame.
int32_t gfx_geometry_calls_last_frame();
// For benchmarks: draws the ordered frame's sprites and rectangles with one
// renderer call each (SDL_RenderTextureRotated, SDL_RenderFillRect) instead
// of batched geometry. Off by default.
void gfx_set_one_call_per_quad(bool on);
// Marks that window events were processed (the event pump calls this).
void gfx_note_events_processed();
// Per-frame stamp for the sampling multipliers; the submission raises it.
void gfx_set_frame_stamp(uint64_t stamp);
