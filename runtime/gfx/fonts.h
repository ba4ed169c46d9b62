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

// The host's own fonts (the player's notice), kept by their user outside the
// guest's table, so that they never take a handle or a slot the guest would
// see. Open loads `path` (under the asset root) at `logical_size` into `f`,
// replacing what it held; false when the file is missing or not a usable
// font. Ready rebakes a stale atlas (a lost device, a new density) and says
// whether `f` can be drawn. Measure gives a width in logical units at the
// font's logical size; draw puts `text` with its top left at (x, y) at
// `size` logical units. Close frees everything `f` holds.
bool gfx_own_font_open(FontSlot& f, const char* path, int32_t logical_size);
bool gfx_own_font_ready(FontSlot& f);
float gfx_own_font_measure(const FontSlot& f, const char* text);
void gfx_own_font_draw(FontSlot& f, const char* text, float x, float y, float size, float r, float g, float b, float a);
void gfx_own_font_close(FontSlot& f);
