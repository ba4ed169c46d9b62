// Glyph baking and text measuring (see font_glyphs.h).
#include "font_glyphs.h"

#include <cmath>
#include <new>

namespace {

// The widest glyph box of characters 32..126 in pixels at raster size R, as
// the baker measures it.
int32_t widest_glyph(const stbtt_fontinfo& info, int32_t R) {
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(R));
    int32_t widest = 0;
    for (int32_t c = kFontFirstChar; c < kFontFirstChar + kFontGlyphCount; ++c) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&info, c, scale, scale, &x0, &y0, &x1, &y1);
        if (x1 - x0 > widest) widest = x1 - x0;
    }
    return widest;
}

}  // namespace

int32_t font_raster_size(int32_t logical_size, int32_t ratio_n, int32_t ratio_d) {
    if (logical_size > 65535) return 65536;
    const double r = std::ceil(static_cast<double>(logical_size) * ratio_n / ratio_d);
    return r > 65536.0 ? 65536 : static_cast<int32_t>(r);
}

FontBakeResult font_bake_glyphs(const unsigned char* bytes, const stbtt_fontinfo& info, int32_t logical_size,
                                int32_t ratio_n, int32_t ratio_d, std::vector<unsigned char>& coverage,
                                stbtt_bakedchar glyphs[kFontGlyphCount], FontBake* bake) {
    const int32_t R = font_raster_size(logical_size, ratio_n, ratio_d);
    const float raster_scale = R <= 0 ? 2.0f : static_cast<float>(R) / static_cast<float>(logical_size);
    *bake = FontBake{R, raster_scale, 0};
    // stb_truetype's baker starts a new row for a glyph that does not fit the
    // current one and stops on an assertion (built without them, it writes
    // past the bitmap) when the glyph is too wide even for a row of its own:
    // an atlas narrower than the widest glyph plus its margins is one the
    // glyphs do not fit, and is not handed to it.
    const int32_t widest = widest_glyph(info, R);
    for (int32_t side = raster_scale <= 1.0f ? 512 : (raster_scale <= 4.0f ? 1024 : 2048); side <= 4096; side *= 2) {
        if (widest + 1 >= side) continue;
        try {
            coverage.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        } catch (const std::bad_alloc&) {
            return kFontOutOfMemory;
        }
        if (stbtt_BakeFontBitmap(bytes, 0, static_cast<float>(R), coverage.data(), side, side, kFontFirstChar,
                                 kFontGlyphCount, glyphs) > 0) {
            bake->atlas_size = side;
            return kFontBaked;
        }
    }
    return kFontGlyphsDoNotFit;
}

float font_measure_baked(const stbtt_bakedchar glyphs[kFontGlyphCount], float raster_scale, const char* text) {
    // The pen as stbtt_GetBakedQuad moves it (its x advance, added in
    // single precision), without the glyph quads that only drawing needs.
    float x = 0.0f;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < kFontFirstChar || *p >= kFontFirstChar + kFontGlyphCount) continue;
        x += glyphs[*p - kFontFirstChar].xadvance;
    }
    return x / raster_scale;
}
