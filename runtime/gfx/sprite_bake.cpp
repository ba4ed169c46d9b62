// Sprite decoding (see sprite_bake.h).
#include "sprite_bake.h"

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "gfx_pixels.h"
#include "raster_reduce.h"
#include "file_system.h"

#define NANOSVG_IMPLEMENTATION
#define NANOSVGRAST_IMPLEMENTATION
#include <nanosvg.h>
#include <nanosvgrast.h>

namespace {

// The fitted image reduced into its place inside the W x H area, the rest
// of the area cleared.
bool reduce_into(const uint8_t* src, int32_t sw, int32_t sh, size_t pitch, const GfxFit& fit, int32_t W, int32_t H,
                 uint8_t* dst, size_t stride) {
    const size_t left = static_cast<size_t>(fit.x) * 4;
    const size_t right = (static_cast<size_t>(W) - fit.x - fit.width) * 4;
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* d = dst + static_cast<size_t>(y) * stride;
        if (y < fit.y || y >= fit.y + fit.height) {
            std::memset(d, 0, static_cast<size_t>(W) * 4);
            continue;
        }
        if (left > 0) std::memset(d, 0, left);
        if (right > 0) std::memset(d + left + static_cast<size_t>(fit.width) * 4, 0, right);
    }
    return gfx_reduce_area(src, sw, sh, pitch, fit.scale, fit.width, fit.height,
                           dst + static_cast<size_t>(fit.y) * stride + static_cast<size_t>(fit.x) * 4, stride);
}

}  // namespace

SDL_Surface* bake_raster_decode(const char* path) {
    SDL_Surface* loaded = IMG_Load(path);
    if (loaded == nullptr) {
        std::fprintf(stderr, "bake_raster_to_rgba_sized: IMG_Load failed for %s: %s\n", path, SDL_GetError());
        return nullptr;
    }
    // A decoder result already in RGBA bytes is read as it is: converting
    // it would only copy it.
    SDL_Surface* rgba = loaded;
    if (loaded->format != SDL_PIXELFORMAT_ABGR8888) {
        rgba = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_ABGR8888);
        SDL_DestroySurface(loaded);
        if (rgba == nullptr) {
            std::fprintf(stderr, "bake_raster_to_rgba_sized: SDL_ConvertSurface failed for %s: %s\n", path,
                         SDL_GetError());
            return nullptr;
        }
    }
    if (rgba->w < 1 || rgba->h < 1) {
        std::fprintf(stderr, "bake_raster_to_rgba_sized: invalid raster size %dx%d in %s\n", rgba->w, rgba->h, path);
        SDL_DestroySurface(rgba);
        return nullptr;
    }
    return rgba;
}

bool bake_raster_into(const char* path, int32_t W, int32_t H, uint8_t* dst, size_t stride, RasterBake& info) {
    if (W < 1 || H < 1) {
        std::fprintf(stderr, "bake_raster_to_rgba_sized: invalid max size %dx%d\n", W, H);
        return false;
    }
    SDL_Surface* rgba = bake_raster_decode(path);
    if (rgba == nullptr) return false;
    const bool fitted = bake_raster_fit(rgba, path, W, H, dst, stride, info);
    SDL_DestroySurface(rgba);
    return fitted;
}

bool bake_raster_fit(const SDL_Surface* rgba, const char* path, int32_t W, int32_t H, uint8_t* dst, size_t stride,
                     RasterBake& info) {
    if (W < 1 || H < 1) {
        std::fprintf(stderr, "bake_raster_to_rgba_sized: invalid max size %dx%d\n", W, H);
        return false;
    }
    const int32_t sw = rgba->w, sh = rgba->h;
    const GfxFit fit = gfx_fit_raster(sw, sh, W, H);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    if (fit.scale < 1.0) {
        // A source larger than the raster size is averaged down, not
        // sampled: nearest-neighbour reduction would drop whole rows and
        // columns of a finely drawn sheet and leave its edges jagged.
        const bool reduced = reduce_into(src, sw, sh, static_cast<size_t>(rgba->pitch), fit, W, H, dst, stride);
        if (!reduced) {
            std::fprintf(stderr, "bake_raster_to_rgba_sized: OOM allocating %d x %d buffer for %s\n", W, H, path);
            return false;
        }
        info.source_width = sw;
        info.source_height = sh;
        info.decoded_bytes = static_cast<uint64_t>(sw) * sh * 4;
        info.underprovisioned = false;
        return true;
    }
    // The source column of every fitted column, worked out once: the same
    // for every row. A source at exactly the fitted size is copied row by row.
    std::vector<int32_t> columns;
    try {
        columns.resize(static_cast<size_t>(fit.width));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "bake_raster_to_rgba_sized: OOM allocating %d x %d buffer for %s\n", W, H, path);
        return false;
    }
    bool identity = fit.width == sw;
    for (int32_t i = 0; i < fit.width; ++i) {
        int32_t sx = static_cast<int32_t>(i / fit.scale);
        sx = sx < 0 ? 0 : (sx >= sw ? sw - 1 : sx);
        columns[static_cast<size_t>(i)] = sx;
        identity = identity && sx == i;
    }
    const size_t left = static_cast<size_t>(fit.x) * 4;
    const size_t inside = static_cast<size_t>(fit.width) * 4;
    const size_t right = (static_cast<size_t>(W) - fit.x - fit.width) * 4;
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* d = dst + static_cast<size_t>(y) * stride;
        const int32_t j = y - fit.y;
        if (j < 0 || j >= fit.height) {
            std::memset(d, 0, static_cast<size_t>(W) * 4);
            continue;
        }
        int32_t sy = static_cast<int32_t>(j / fit.scale);
        sy = sy < 0 ? 0 : (sy >= sh ? sh - 1 : sy);
        const uint8_t* row = src + static_cast<size_t>(sy) * rgba->pitch;
        if (left > 0) std::memset(d, 0, left);
        d += left;
        if (identity) {
            std::memcpy(d, row, inside);
        } else {
            for (int32_t i = 0; i < fit.width; ++i) {
                std::memcpy(d + static_cast<size_t>(i) * 4, row + static_cast<size_t>(columns[static_cast<size_t>(i)]) * 4, 4);
            }
        }
        if (right > 0) std::memset(d + inside, 0, right);
    }
    info.source_width = sw;
    info.source_height = sh;
    info.decoded_bytes = static_cast<uint64_t>(sw) * sh * 4;
    info.underprovisioned = fit.scale > 1.0;
    return true;
}

bool bake_raster_to_rgba_sized(const char* path, int32_t W, int32_t H, std::vector<uint8_t>& pixels,
                               RasterBake& info) {
    if (W >= 1 && H >= 1) {
        try {
            pixels.resize(static_cast<size_t>(W) * static_cast<size_t>(H) * 4);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "bake_raster_to_rgba_sized: OOM allocating %d x %d buffer for %s\n", W, H, path);
            return false;
        }
    }
    if (!bake_raster_into(path, W, H, pixels.data(), static_cast<size_t>(W) * 4, info)) return false;
    gfx_premultiply(pixels.data(), static_cast<size_t>(W) * H);
    return true;
}

namespace {

// Kept outside the graphics context on purpose: baking is a pure file to
// pixels step that tools call without any graphics, and the rasterizer is
// scratch memory that holds no resource of a renderer, made once per process
// and shared under the lock.
std::mutex g_vector_lock;
NSVGrasterizer* g_rasterizer = nullptr;

}  // namespace

bool bake_svg_into(const char* path, int32_t W, int32_t H, uint8_t* dst, size_t stride) {
    if (W < 1 || H < 1) {
        std::fprintf(stderr, "bake_svg_to_rgba_sized: invalid max size %dx%d\n", W, H);
        return false;
    }
    std::lock_guard<std::mutex> hold(g_vector_lock);
    if (g_rasterizer == nullptr) g_rasterizer = nsvgCreateRasterizer();
    // Read through the platform layer (UTF-8 paths everywhere), then parsed
    // from memory: the parser takes a NUL-terminated text it may change.
    std::vector<uint8_t> text;
    NSVGimage* image = nullptr;
    if (g_rasterizer != nullptr && fs_read_file(path, UINT64_MAX, &text).ok()) {
        text.push_back('\0');
        image = nsvgParse(reinterpret_cast<char*>(text.data()), "px", 96.0f);
    }
    const bool sized = image != nullptr && std::isfinite(image->width) && std::isfinite(image->height) &&
                       image->width > 0.0f && image->height > 0.0f;
    if (!sized) {
        if (image != nullptr) nsvgDelete(image);
        std::fprintf(stderr, "bake_svg_to_rgba_sized: failed to parse %s\n", path);
        return false;
    }
    const double iw = image->width, ih = image->height;
    const double s = std::fmin(W / iw, H / ih);
    double fw = std::ceil(iw * s), fh = std::ceil(ih * s);
    fw = fw < 1 ? 1 : (fw > W ? W : fw);
    fh = fh < 1 ? 1 : (fh > H ? H : fh);
    const float ox = static_cast<float>((W - fw) * 0.5), oy = static_cast<float>((H - fh) * 0.5);
    // The rasteriser clears the W x H area itself before drawing into it.
    nsvgRasterize(g_rasterizer, image, ox, oy, static_cast<float>(s), dst, W, H, static_cast<int>(stride));
    nsvgDelete(image);
    return true;
}

bool bake_svg_to_rgba_sized(const char* path, int32_t W, int32_t H, std::vector<uint8_t>& pixels) {
    if (W >= 1 && H >= 1) pixels.resize(static_cast<size_t>(W) * static_cast<size_t>(H) * 4);
    return bake_svg_into(path, W, H, pixels.data(), static_cast<size_t>(W) * 4);
}
