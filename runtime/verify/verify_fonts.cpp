#include "verify_fonts.h"

#include <stb/stb_truetype.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "font_check.h"
#include "verify_assets.h"

namespace {

// The windowed host's font table: 32 slots, a handle is slot + 1 with the
// slot's generation above bit 6.
constexpr int32_t kSlots = 32;
constexpr int32_t kFirstChar = 32;
constexpr int32_t kGlyphCount = 95;
constexpr size_t kFontFileLimit = 256u << 20;
// Glyphs are baked at (logical size x 2 / 1): the raster ratio of a window
// of pixel density 1, which is never below 2 / 1 for fonts.
constexpr int32_t kRatioN = 2;
constexpr int32_t kRatioD = 1;

struct Font {
    bool loaded;
    int32_t logical_size;
    int32_t reference_count;
    std::string file;
    std::string bytes;
    stbtt_fontinfo info;
    stbtt_bakedchar glyphs[kGlyphCount];
    int32_t atlas_size;
    float raster_scale;
};

Font g_fonts[kSlots];

int32_t handle_of(int32_t slot) { return slot + 1; }

Font* lookup(int32_t handle) {
    if (handle <= 0 || (handle >> 6) != 0) return nullptr;
    const int32_t slot = (handle & 0x3F) - 1;
    if (slot < 0 || slot >= kSlots || !g_fonts[slot].loaded) return nullptr;
    return &g_fonts[slot];
}

// The widest glyph box of characters 32..126 at pixel height R.
int32_t widest_glyph(const stbtt_fontinfo& info, int32_t R) {
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(R));
    int32_t widest = 0;
    for (int32_t c = kFirstChar; c < kFirstChar + kGlyphCount; ++c) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&info, c, scale, scale, &x0, &y0, &x1, &y1);
        if (x1 - x0 > widest) widest = x1 - x0;
    }
    return widest;
}

// Bakes the glyphs as the windowed host does: raster size R, an atlas side
// chosen from the raster scale and doubled until the glyphs fit.
bool bake(Font& f) {
    const int32_t L = f.logical_size;
    int32_t R;
    if (L > 65535) {
        R = 65536;
    } else {
        const double r = std::ceil(static_cast<double>(L) * kRatioN / kRatioD);
        R = r > 65536.0 ? 65536 : static_cast<int32_t>(r);
    }
    const float raster_scale = static_cast<float>(R) / static_cast<float>(L);
    const int32_t widest = widest_glyph(f.info, R);
    std::vector<unsigned char> coverage;
    const auto* bytes = reinterpret_cast<const unsigned char*>(f.bytes.data());
    for (int32_t side = raster_scale <= 1.0f ? 512 : (raster_scale <= 4.0f ? 1024 : 2048); side <= 4096; side *= 2) {
        if (widest + 1 >= side) continue;
        coverage.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        if (stbtt_BakeFontBitmap(bytes, 0, static_cast<float>(R), coverage.data(), side, side, kFirstChar, kGlyphCount,
                                 f.glyphs) > 0) {
            f.atlas_size = side;
            f.raster_scale = raster_scale;
            return true;
        }
    }
    return false;
}

}  // namespace

int32_t verify_load_font(const char* path, int32_t logical_size) {
    if (path == nullptr || logical_size <= 0) return 0;
    const std::string file = verify_asset_file(path);
    std::string bytes;
    if (file.empty() || !verify_read_file(file, &bytes, kFontFileLimit) || bytes.empty()) return 0;
    for (int32_t s = 0; s < kSlots; ++s) {
        Font& f = g_fonts[s];
        if (f.loaded && f.logical_size == logical_size && f.file == file && f.bytes == bytes) {
            if (f.reference_count >= 2147483647) return 0;
            ++f.reference_count;
            return handle_of(s);
        }
    }
    int32_t slot = -1;
    for (int32_t s = 0; s < kSlots && slot < 0; ++s) {
        if (!g_fonts[s].loaded) slot = s;
    }
    if (slot < 0) return 0;
    Font& f = g_fonts[slot];
    f = Font{};
    f.bytes = std::move(bytes);
    const auto* data = reinterpret_cast<const unsigned char*>(f.bytes.data());
    // stb_truetype reads without bounds: only checked bytes reach it.
    int ascent = 0, descent = 0, gap = 0;
    const bool valid = font_check(data, f.bytes.size()) == nullptr && stbtt_InitFont(&f.info, data, 0) != 0;
    if (valid) stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    f.logical_size = logical_size;
    if (!valid || ascent - descent <= 0 || !bake(f)) {
        f = Font{};
        return 0;
    }
    f.file = file;
    f.loaded = true;
    f.reference_count = 1;
    return handle_of(slot);
}

float verify_measure_text(int32_t handle, const char* text) {
    Font* f = lookup(handle);
    if (f == nullptr || text == nullptr) return 0.0f;
    float x = 0.0f, y = 0.0f;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 32 || *p > 126) continue;
        stbtt_aligned_quad q;
        stbtt_GetBakedQuad(f->glyphs, f->atlas_size, f->atlas_size, *p - kFirstChar, &x, &y, &q, 0);
    }
    return x / f->raster_scale;
}

bool verify_font_loaded(int32_t handle) { return lookup(handle) != nullptr; }

void verify_fonts_reset() {
    for (Font& f : g_fonts) f = Font{};
}
