// Fonts: TrueType files baked into white glyph atlases at the font raster
// ratio, with handles, reuse, release, readiness, measuring and drawing.
#pragma once

#include <cstdint>

#include "font_slot.h"

int32_t kelvra_load_font(const char* path, int32_t logical_size);
void kelvra_gfx_release_font(int32_t handle);
// Validates the handle and first rebakes every font that needs it.
int32_t gfx_fonts_ready(int32_t handle);
// Width in logical units of the printable bytes of `text` laid end to end.
float gfx_measure_text_bytes(int32_t handle, const char* text);
void gfx_draw_text(int32_t handle, const char* text, float x, float y, float r, float g, float b, float a);

// Bakes a loaded font's atlas again (the restore pass); false on failure.
bool gfx_font_rebake(int32_t slot);
// The handle of a slot as it is now.
int32_t gfx_font_handle(int32_t slot);

// What a loaded font looks like (for tests and logs); false for a bad handle.
struct GfxFontInfo {
    int32_t logical_size, raster_size, atlas_size, reference_count;
    float raster_scale, em_scale;
    int32_t ascent, descent, line_gap;
};
bool gfx_font_info(int32_t handle, GfxFontInfo& info);
