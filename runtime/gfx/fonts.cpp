// Fonts and text (see fonts.h).
#include "fonts.h"

#include <SDL3/SDL.h>
#include <stb/stb_truetype.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "font_check.h"
#include "font_request.h"
#include "gfx_context.h"
#include "gfx_texture_format.h"
#include "kelvra_guest_abi.h"
#include "state_registry.h"
#include "file_system.h"

namespace {

// Keeps a fixed table of TrueType fonts that callers name by handle, plus fonts that host code
// holds itself, and turns text into widths and textured quads. A load reads the file, then shares
// a slot with the same path, bytes and size, or checks the font and bakes its atlas into a free
// one. Measuring and drawing by handle go through lookup and then ready, which rebakes stale
// atlases first. Releasing a slot changes its generation, which is part of the handle, so old
// handles fail. Host fonts share the reading, baking and drawing code but have no handle.
constexpr int32_t kGenerationModulo = 1 << 25;
constexpr int32_t kFirstChar = kFontFirstChar;
constexpr int32_t kGlyphCount = kFontGlyphCount;

FontSlot* fonts() { return gfx_ctx().fonts.slots; }

// Returns null unless both the slot and the generation in the handle match a live font. For 323
// the low six bits give 3, so slot 2, and 323 >> 6 gives generation 5. Low bits of 0 would mean
// slot -1, hence the lower bound.
FontSlot* lookup(int32_t handle) {
    if (handle <= 0) return nullptr;
    const int32_t slot = (handle & 0x3F) - 1;
    if (slot < 0 || slot >= kFontSlots) return nullptr;
    FontSlot& f = fonts()[slot];
    if (!f.loaded || f.retired || f.generation != ((handle >> 6) & (kGenerationModulo - 1))) return nullptr;
    return &f;
}

// The slot is stored plus one so that 0 is never a handle: slot 2 at generation 5 gives 3 | 320 =
// 323. Six bits of slot and a generation below 2^25 fill 31 bits, which keeps the result positive.
int32_t handle_of(int32_t slot) { return (slot + 1) | (fonts()[slot].generation << 6); }

// Zeroing the generation as well would let a handle from before a release match again. Nothing is
// freed here, so the slot must not own a texture or bytes at this point.
void clear_keeping_generation(FontSlot& f) {
    const int32_t generation = f.generation, retired = f.retired;
    std::memset(&f, 0, sizeof f);
    f.generation = generation;
    f.retired = retired;
}

// Bakes the glyph atlas of `f`; `handle` names it in the log (0 for the
// host's own fonts).
bool bake(FontSlot& f, int32_t handle) {
    // The ratio is read at each bake, so a rebake follows its current value. Logical size 20 at
    // 3/2 gives raster size 30, raster scale 1.5 and a first atlas side of 1024.
    const GfxRatio ratio = gfx_font_raster_ratio();
    const int32_t L = f.logical_size;
    std::vector<unsigned char> coverage;
    stbtt_bakedchar glyphs[kGlyphCount];
    FontBake baked;
    switch (font_bake_glyphs(f.bytes, f.info, L, ratio.n, ratio.d, coverage, glyphs, &baked)) {
        case kFontBaked:
            break;
        case kFontGlyphsDoNotFit:
            SDL_Log("kelvra_load_font: BakeFontBitmap failed size=%d atlas=%d", baked.raster_size, 4096);
            return false;
        case kFontOutOfMemory:
            return false;
    }
    const int32_t R = baked.raster_size;
    const int32_t side = baked.atlas_size;
    const float raster_scale = baked.raster_scale;
    SDL_Texture* texture = nullptr;
    if (SDL_Renderer* renderer = gfx_renderer()) {
        std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
        for (size_t p = 0; p < coverage.size(); ++p) {
            // Coverage 128 becomes (255, 255, 255, 128), so draw_slot can colour the text by
            // modulation without another bake.
            rgba[4 * p] = rgba[4 * p + 1] = rgba[4 * p + 2] = 255;
            rgba[4 * p + 3] = coverage[p];
        }
        // White with coverage as alpha reads the same in either byte order.
        texture = SDL_CreateTexture(renderer, gfx_texture_layout(renderer).format, SDL_TEXTUREACCESS_STATIC, side, side);
        if (texture == nullptr) return false;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_LINEAR);
        if (!SDL_UpdateTexture(texture, nullptr, rgba.data(), side * 4)) {
            SDL_DestroyTexture(texture);
            return false;
        }
    }
    // Up to here `f` is unchanged, so a failed bake leaves the old texture and glyphs in place.
    // The flag is taken before the texture and raster size are overwritten.
    const bool replace = f.raster_size > 0 && f.texture != nullptr;
    if (f.texture != nullptr) SDL_DestroyTexture(f.texture);
    f.texture = texture;
    std::memcpy(f.glyphs, glyphs, sizeof glyphs);
    f.atlas_size = side;
    f.raster_scale = raster_scale;
    f.raster_size = R;
    // Raster pixels per font unit: ascent 1900, descent -500 and R = 48 give 48 / 2400 = 0.02.
    // open_into refuses fonts whose difference is not positive, so the divisor is never zero.
    f.em_scale = static_cast<float>(R) / static_cast<float>(f.ascent - f.descent);
    // The mark is cleared and the generations are stamped on success alone, so a failed rebake is
    // tried again by a later readiness check.
    f.needs_rebake = 0;
    f.resource_surface_generation = gfx_surface_generation();
    f.resource_renderer_generation = gfx_renderer_generation();
    if (gfx_sprite_logging()) {
        SDL_Log("Kelvra resource preparation: kind=font event=%s handle=%d path=%s logical_size=%d raster_size=%d "
                "atlas=%dx%d source_bytes=%llu density_generation=%d",
                replace ? "replace" : "initial", handle, f.path[0] ? f.path : "<unknown>", L, R, side, side,
                static_cast<unsigned long long>(f.file_length), gfx_display().density_generation);
    }
    return true;
}

// On success the caller owns `bytes` and must release it with std::free; on failure there is
// nothing to free.
bool read_file(const char* resolved, unsigned char*& bytes, int64_t& length) {
    std::vector<uint8_t> data;
    const FsResult read = fs_read_file(resolved, UINT64_MAX, &data);
    // The kind is looked up after a failed read just to choose the message: no regular file at the
    // path, or a regular file that could not be read.
    if (!read.ok() && fs_kind(resolved, true, nullptr) != FsKind::kRegular) {
        SDL_SetError("Font failed to open: %s", resolved);
        SDL_Log("kelvra_load_font: failed to open %s", resolved);
        return false;
    }
    if (!read.ok()) {
        SDL_SetError("Font data could not be read: %s", resolved);
        SDL_Log("kelvra_load_font: short read for %s", resolved);
        return false;
    }
    if (data.empty()) {
        SDL_SetError("Font data is empty: %s", resolved);
        SDL_Log("kelvra_load_font: empty font %s", resolved);
        return false;
    }
    bytes = static_cast<unsigned char*>(std::malloc(data.size()));
    if (bytes == nullptr) {
        SDL_Log("kelvra_load_font: malloc failed");
        return false;
    }
    std::memcpy(bytes, data.data(), data.size());
    length = static_cast<int64_t>(data.size());
    return true;
}

// Makes `f` the font of `bytes` (taken over: freed on failure) at
// `logical_size`, with its atlas baked; false, with the reason logged and
// set as SDL's error, when the bytes are not a usable font or the bake fails.
bool open_into(FontSlot& f, unsigned char* bytes, int64_t length, const char* resolved, int32_t logical_size,
               int32_t handle) {
    int32_t ascent = 0, descent = 0, gap = 0;
    // stb_truetype reads the file without bounds: it is handed only bytes
    // whose every table and glyph it will read has been checked.
    const bool valid =
        font_check(bytes, static_cast<size_t>(length)) == nullptr && stbtt_InitFont(&f.info, bytes, 0) != 0;
    // `info` is filled in only when the font was opened. An ascent not above the descent is
    // refused too, because bake divides by their difference.
    if (valid) stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    if (!valid || ascent - descent <= 0) {
        std::free(bytes);
        SDL_SetError("Font data is invalid: %s", resolved);
        SDL_Log("kelvra_load_font: stbtt_InitFont failed for %s", resolved);
        return false;
    }
    // `info` points into these bytes, so they must live as long as the font. The fields below are
    // set before bake, which reads the size and metrics and logs the path and length.
    f.bytes = bytes;
    f.logical_size = logical_size;
    std::snprintf(f.path, sizeof f.path, "%s", resolved);
    f.file_length = length;
    f.ascent = ascent;
    f.descent = descent;
    f.line_gap = gap;
    f.loaded = 1;
    f.reference_count = 1;
    if (!bake(f, handle)) {
        SDL_SetError("Font atlas creation failed: %s", resolved);
        // A failed bake stores no texture, so the bytes are all there is to free. Other fields
        // stay filled in, and both callers wipe `f` afterwards.
        std::free(f.bytes);
        f.bytes = nullptr;
        f.loaded = 0;
        return false;
    }
    return true;
}

// Draws `text` in `f` with its top left at (x, y), at `k` times its
// logical size. At k = 1 this is the guest's text as it has always been
// drawn: the pen is placed in raster pixels of the baked atlas and each
// glyph quad mapped back to logical units.
void draw_slot(FontSlot& f, SDL_Renderer* renderer, const char* text, float x, float y, float k, float r, float g,
               float b, float a) {
    auto byte_of = [](float v) {
        const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return static_cast<Uint8>(c * 255.0f);
    };
    SDL_SetTextureBlendMode(f.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(f.texture, byte_of(r), byte_of(g), byte_of(b));
    SDL_SetTextureAlphaMod(f.texture, byte_of(a));
    const float scale = f.raster_scale;
    // Dividing by `k` here and multiplying by it in `dst` keeps the origin in place: x = 30, k =
    // 1.5 and raster scale 2 put the pen at 40, and 40 / 2 * 1.5 is 30 again.
    const float ox = x / k, oy = y / k;
    float pen_x = ox * scale;
    float baseline = static_cast<float>(f.ascent) * f.em_scale + oy * scale;
    const float advance = static_cast<float>(f.ascent - f.descent + f.line_gap) * f.em_scale;
    const float atlas = static_cast<float>(f.atlas_size);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\n') {
            baseline += advance;
            pen_x = ox * scale;
            continue;
        }
        // Skipped bytes do not move the pen, as in font_measure_baked, and the glyph index stays
        // within 0..94.
        if (*p < 32 || *p > 126) continue;
        stbtt_aligned_quad q;
        stbtt_GetBakedQuad(f.glyphs, f.atlas_size, f.atlas_size, *p - kFirstChar, &pen_x, &baseline, &q, 0);
        const SDL_FRect src{std::trunc(atlas * q.s0), std::trunc(atlas * q.t0), std::trunc((q.s1 - q.s0) * atlas),
                            std::trunc((q.t1 - q.t0) * atlas)};
        const SDL_FRect dst{q.x0 / scale * k, q.y0 / scale * k, (q.x1 - q.x0) / scale * k, (q.y1 - q.y0) / scale * k};
        // A glyph with an empty box, as a space normally has, draws nothing, but its advance has
        // already moved the pen.
        if (src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0) SDL_RenderTexture(renderer, f.texture, &src, &dst);
    }
}

// Brings the whole table up to date, not just `f`, so a stale font in another slot that fails to
// bake also makes this false.
bool ready(FontSlot* f) {
    if (f == nullptr) return false;
    // While an injected text-run rebuild failure is pending, no font is ready.
    if (gfx_ctx().device.text_failures_pending > 0) return false;
    for (int32_t s = 0; s < kFontSlots; ++s) {
        FontSlot& g = fonts()[s];
        if (g.loaded && (g.resource_surface_generation != gfx_surface_generation() ||
                         g.resource_renderer_generation != gfx_renderer_generation())) {
            g.needs_rebake = 1;  // built under other generations: stale
        }
        if (fonts()[s].loaded && fonts()[s].needs_rebake && !bake(fonts()[s], handle_of(s))) return false;
    }
    return true;
}

// Frees the slot whatever its reference count and advances the generation. When that wraps to 0,
// the oldest handles would match again, so the slot is retired and loads pass it over.
void release_slot(int32_t s) {
    FontSlot& f = fonts()[s];
    if (f.texture != nullptr) SDL_DestroyTexture(f.texture);
    std::free(f.bytes);
    const int32_t generation = (f.generation + 1) % kGenerationModulo;
    std::memset(&f, 0, sizeof f);
    f.generation = generation;
    if (generation == 0) {
        f.retired = 1;
        SDL_Log("kelvra_gfx_release_font: retired slot=%d after generation wrap", s);
    }
}

}  // namespace

int32_t kelvra_load_font(const char* path, int32_t logical_size) {
    // No window is needed: without a renderer the glyphs are baked for
    // measuring and the atlas texture is made once a renderer is attached.
    if (path == nullptr || logical_size <= 0) return 0;
    char resolved[1024];
    if (!gfx_resolve_path(path, resolved, sizeof resolved)) {
        SDL_SetError("Font path could not be resolved: %s", path);
        SDL_Log("kelvra_load_font: could not resolve %s", path);
        return 0;
    }
    unsigned char* bytes = nullptr;
    int64_t length = 0;
    // The file is read before the table is searched because sharing depends on its contents: a
    // file changed since an earlier load gets a slot of its own.
    if (!read_file(resolved, bytes, length)) return 0;
    for (int32_t s = 0; s < kFontSlots; ++s) {
        FontSlot& f = fonts()[s];
        if (f.loaded && f.logical_size == logical_size && std::strcmp(f.path, resolved) == 0 &&
            f.file_length == length && std::memcmp(f.bytes, bytes, static_cast<size_t>(length)) == 0) {
            std::free(bytes);
            if (f.reference_count >= 2147483647) {
                SDL_SetError("Font reference count overflow: %s", resolved);
                return 0;
            }
            ++f.reference_count;
            return handle_of(s);
        }
    }
    int32_t slot = -1;
    for (int32_t s = 0; s < kFontSlots && slot < 0; ++s) {
        if (!fonts()[s].loaded && !fonts()[s].retired) slot = s;
    }
    if (slot < 0) {
        std::free(bytes);
        SDL_Log("kelvra_load_font: no free font slots");
        return 0;
    }
    FontSlot& f = fonts()[slot];
    clear_keeping_generation(f);
    if (!open_into(f, bytes, length, resolved, logical_size, handle_of(slot))) {
        clear_keeping_generation(f);
        return 0;
    }
    SDL_Log("kelvra_load_font: loaded %s logical_size=%d raster_size=%d scale=%.2f handle=%d", resolved, logical_size,
            f.raster_size, static_cast<double>(f.raster_scale), handle_of(slot));
    return handle_of(slot);
}

// Gives back one load: after three loads of one font, two releases lower the count from 3 to 1 and
// the third frees the slot. A stale handle does nothing, even if the slot holds another font by
// then.
void kelvra_gfx_release_font(int32_t handle) {
    FontSlot* f = lookup(handle);
    if (f == nullptr) return;
    if (f->reference_count >= 2) {
        --f->reference_count;
        return;
    }
    release_slot(static_cast<int32_t>(f - fonts()));
}

bool gfx_font_rebake(int32_t slot) {
    if (slot < 0 || slot >= kFontSlots || !fonts()[slot].loaded) return false;
    return bake(fonts()[slot], handle_of(slot));
}

int32_t gfx_font_handle(int32_t slot) { return slot >= 0 && slot < kFontSlots ? handle_of(slot) : 0; }

int32_t gfx_fonts_ready(int32_t handle) { return ready(lookup(handle)) ? 1 : 0; }

// Advances of 12 and 9 raster pixels at raster scale 1.5 give a width of 14. No texture is needed,
// so this works without a renderer.
float gfx_measure_text_bytes(int32_t handle, const char* text) {
    FontSlot* f = lookup(handle);
    if (text == nullptr || !ready(f)) return 0.0f;
    return font_measure_baked(f->glyphs, f->raster_scale, text);
}

void gfx_draw_text(int32_t handle, const char* text, float x, float y, float r, float g, float b, float a) {
    FontSlot* f = lookup(handle);
    SDL_Renderer* renderer = gfx_renderer();
    if (text == nullptr || !ready(f) || f->texture == nullptr || renderer == nullptr) return;
    draw_slot(*f, renderer, text, x, y, 1.0f, r, g, b, a);
}

bool gfx_font_info(int32_t handle, GfxFontInfo& info) {
    FontSlot* f = lookup(handle);
    if (f == nullptr) return false;
    info = {f->logical_size, f->raster_size, f->atlas_size, f->reference_count, f->raster_scale,
            f->em_scale,     f->ascent,      f->descent,    f->line_gap};
    return true;
}

// ---- the host's own fonts ------------------------------------------------------------

bool gfx_own_font_open(FontSlot& f, const char* path, int32_t logical_size) {
    // Closing first frees the pointers in `f`, so it must come in zeroed or previously opened. A
    // failed open therefore leaves `f` empty instead of keeping the old font.
    gfx_own_font_close(f);
    char resolved[1024];
    if (path == nullptr || logical_size <= 0 || !gfx_resolve_path(path, resolved, sizeof resolved)) return false;
    unsigned char* bytes = nullptr;
    int64_t length = 0;
    if (!read_file(resolved, bytes, length)) return false;
    if (!open_into(f, bytes, length, resolved, logical_size, 0)) {
        std::memset(&f, 0, sizeof f);
        return false;
    }
    return true;
}

// Looks at this font alone, unlike `ready`, and is false while there is no texture to draw from.
bool gfx_own_font_ready(FontSlot& f) {
    if (!f.loaded) return false;
    if (f.resource_surface_generation != gfx_surface_generation() ||
        f.resource_renderer_generation != gfx_renderer_generation()) {
        f.needs_rebake = 1;
    }
    if (f.needs_rebake && !bake(f, 0)) return false;
    return f.texture != nullptr;
}

float gfx_own_font_measure(const FontSlot& f, const char* text) {
    if (!f.loaded || text == nullptr) return 0.0f;
    return font_measure_baked(f.glyphs, f.raster_scale, text);
}

void gfx_own_font_draw(FontSlot& f, const char* text, float x, float y, float size, float r, float g, float b,
                       float a) {
    SDL_Renderer* renderer = gfx_renderer();
    // The form !(size > 0.0f) refuses a NaN size as well. Readiness is tested before the division
    // below, which needs the nonzero logical size of a loaded font.
    if (text == nullptr || renderer == nullptr || !(size > 0.0f) || !gfx_own_font_ready(f)) return;
    draw_slot(f, renderer, text, x, y, size / static_cast<float>(f.logical_size), r, g, b, a);
}

// Zeroing drops the freed pointers, so a second close finds nothing to free.
void gfx_own_font_close(FontSlot& f) {
    if (f.texture != nullptr) SDL_DestroyTexture(f.texture);
    std::free(f.bytes);
    std::memset(&f, 0, sizeof f);
}

// ---- the guest's services ------------------------------------------------------------

int32_t gfx_request_font(uint32_t path_key, int32_t logical_size) {
    gfx_before_resource_request();
    return font_request_apply(path_key, logical_size, kelvra_load_font);
}

float gfx_measure_text(int32_t font, uint32_t text_key) {
    return text_measure_apply(font, text_key, gfx_measure_text_bytes);
}
