// The graphics subsystem's view of the window system: the renderer it draws
// with, the display metrics it writes back into frames and prepares
// resources for, the resource generations and the renderer-usable flag.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "gfx_pixels.h"

// Display metrics as the window layer measures them.
struct GfxDisplay {
    int32_t logical_width, logical_height;
    int32_t native_width, native_height;
    int32_t drawable_width, drawable_height;
    float safe_x, safe_y, safe_width, safe_height;
    int32_t generation;
    int32_t density_generation;
    int32_t viewport_width, viewport_height;  // letterboxed viewport in drawable pixels
    bool measured;
};

// The window layer hands over the renderer and window it created; graphics
// draws on them until gfx_shutdown and never destroys them.
void gfx_attach(SDL_Window* window, SDL_Renderer* renderer);
SDL_Renderer* gfx_renderer();
SDL_Window* gfx_window();

// Updates the display metrics. A new density generation or a new sprite or
// font raster ratio marks every sprite for preparation and every font for a
// rebake.
void gfx_set_display(const GfxDisplay& display);
const GfxDisplay& gfx_display();
GfxRatio gfx_sprite_raster_ratio();  // 1 / 1 until measured
GfxRatio gfx_font_raster_ratio();    // never below 2 / 1

// Resource generations: a texture built under other generations is stale.
uint32_t gfx_surface_generation();
uint32_t gfx_renderer_generation();

// Whether sprite log lines are on (KELVRA_GFX_LOG_SPRITES beginning with "1").
bool gfx_sprite_logging();

// Logs a numeric switch's complaint, if any, and returns its value.
int32_t gfx_read_switch(const char* name, int32_t fallback, int32_t lo, int32_t hi);

// The guest-path resolver used for sprites and fonts; the runtime installs
// the asset-root resolver. Without one every path fails to resolve.
using GfxPathResolver = bool (*)(const char* path, char* out, size_t capacity);
void gfx_set_path_resolver(GfxPathResolver resolver);
bool gfx_resolve_path(const char* path, char* out, size_t capacity);

// Resets what gfx_shutdown resets in this file.
void gfx_context_reset();
