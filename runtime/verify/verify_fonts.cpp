#include "verify_fonts.h"

#include <stb/stb_truetype.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "font_check.h"
#include "font_glyphs.h"
#include "verify_assets.h"

namespace {

// The windowed host's font table: 32 slots, a handle is slot + 1 with the
// slot's generation above bit 6.
constexpr int32_t kSlots = 32;
constexpr int32_t kGlyphCount = kFontGlyphCount;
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

// Bakes the glyphs as the windowed host does, at the raster ratio of a
// window of pixel density 1.
bool bake(Font& f) {
    std::vector<unsigned char> coverage;
    FontBake baked;
    const auto* bytes = reinterpret_cast<const unsigned char*>(f.bytes.data());
    if (font_bake_glyphs(bytes, f.info, f.logical_size, kRatioN, kRatioD, coverage, f.glyphs, &baked) != kFontBaked) {
        return false;
    }
    f.atlas_size = baked.atlas_size;
    f.raster_scale = baked.raster_scale;
    return true;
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
    return font_measure_baked(f->glyphs, f->raster_scale, text);
}

bool verify_font_loaded(int32_t handle) { return lookup(handle) != nullptr; }

void verify_fonts_reset() {
    for (Font& f : g_fonts) f = Font{};
}
