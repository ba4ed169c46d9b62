// Glyph baking and text measuring without a window: the windowed host bakes
// its font atlases with these and the headless verifier bakes the same
// glyphs, so both answer the guest's text measurements alike, bit for bit.
#pragma once

#include <stb/stb_truetype.h>

#include <cstdint>
#include <vector>

inline constexpr int32_t kFontFirstChar = 32;
inline constexpr int32_t kFontGlyphCount = 95;

// The raster size of a font at logical size L and raster ratio n / d:
// ceil(L * n / d), at most 65536.
int32_t font_raster_size(int32_t logical_size, int32_t ratio_n, int32_t ratio_d);

enum FontBakeResult { kFontBaked, kFontGlyphsDoNotFit, kFontOutOfMemory };

struct FontBake {
    int32_t raster_size;
    float raster_scale;  // raster size / logical size
    int32_t atlas_size;  // the side of the square coverage atlas
};

// Bakes characters 32..126 at the raster size for logical size L and ratio
// n / d into `coverage` (atlas_size x atlas_size, one byte a pixel): the
// atlas starts at 512, 1024 or 2048 by raster scale and doubles until the
// glyphs fit, up to 4096. `info` must have been made from `bytes`.
FontBakeResult font_bake_glyphs(const unsigned char* bytes, const stbtt_fontinfo& info, int32_t logical_size,
                                int32_t ratio_n, int32_t ratio_d, std::vector<unsigned char>& coverage,
                                stbtt_bakedchar glyphs[kFontGlyphCount], FontBake* bake);

// The advance of `text` in logical units over baked glyphs: characters
// outside 32..126 are skipped.
float font_measure_baked(const stbtt_bakedchar glyphs[kFontGlyphCount], float raster_scale, const char* text);
