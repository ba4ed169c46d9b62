// One loaded font: its file, its metrics and its baked glyph atlas. The
// font table lives in the graphics context.
#pragma once

#include <SDL3/SDL.h>
#include <stb/stb_truetype.h>

#include <cstdint>

#include "font_glyphs.h"

inline constexpr int32_t kFontSlots = 32;

struct FontSlot {
    uint8_t loaded;
    stbtt_fontinfo info;
    unsigned char* bytes;
    float em_scale;
    int32_t ascent, descent, line_gap;
    SDL_Texture* texture;
    stbtt_bakedchar glyphs[kFontGlyphCount];
    int32_t logical_size, raster_size, atlas_size;
    float raster_scale;
    int32_t needs_rebake;
    uint32_t resource_surface_generation, resource_renderer_generation;
    int32_t generation;
    int32_t retired;
    int32_t reference_count;
    char path[1024];
    int64_t file_length;
};
