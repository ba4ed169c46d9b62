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

#define NANOSVG_IMPLEMENTATION
#define NANOSVGRAST_IMPLEMENTATION
#include <nanosvg.h>
#include <nanosvgrast.h>

bool bake_raster_to_rgba_sized(const char* path, int32_t W, int32_t H, std::vector<uint8_t>& pixels,
                               RasterBake& info) {
    if (W < 1 || H < 1) {
        std::fprintf(stderr, "bake_raster_to_rgba_sized: invalid max size %dx%d\n", W, H);
        return false;
    }
    SDL_Surface* loaded = IMG_Load(path);
    if (loaded == nullptr) {
        std::fprintf(stderr, "bake_raster_to_rgba_sized: IMG_Load failed for %s: %s\n", path, SDL_GetError());
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_ABGR8888);
    SDL_DestroySurface(loaded);
    if (rgba == nullptr) {
        std::fprintf(stderr, "bake_raster_to_rgba_sized: SDL_ConvertSurface failed for %s: %s\n", path,
                     SDL_GetError());
        return false;
    }
    const int32_t sw = rgba->w, sh = rgba->h;
    if (sw < 1 || sh < 1) {
        std::fprintf(stderr, "bake_raster_to_rgba_sized: invalid raster size %dx%d in %s\n", sw, sh, path);
        SDL_DestroySurface(rgba);
        return false;
    }
    try {
        pixels.assign(static_cast<size_t>(W) * static_cast<size_t>(H) * 4, 0);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "bake_raster_to_rgba_sized: OOM allocating %d x %d buffer for %s\n", W, H, path);
        SDL_DestroySurface(rgba);
        return false;
    }
    const GfxFit fit = gfx_fit_raster(sw, sh, W, H);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    // The source column of every fitted column, worked out once: the same
    // for every row. A source at exactly the fitted size is copied row by row.
    std::vector<int32_t> columns(static_cast<size_t>(fit.width));
    bool identity = fit.width == sw;
    for (int32_t i = 0; i < fit.width; ++i) {
        int32_t sx = static_cast<int32_t>(i / fit.scale);
        sx = sx < 0 ? 0 : (sx >= sw ? sw - 1 : sx);
        columns[static_cast<size_t>(i)] = sx;
        identity = identity && sx == i;
    }
    for (int32_t j = 0; j < fit.height; ++j) {
        int32_t sy = static_cast<int32_t>(j / fit.scale);
        sy = sy < 0 ? 0 : (sy >= sh ? sh - 1 : sy);
        const uint8_t* row = src + static_cast<size_t>(sy) * rgba->pitch;
        uint8_t* d = pixels.data() + (static_cast<size_t>(fit.y + j) * W + fit.x) * 4;
        if (identity) {
            std::memcpy(d, row, static_cast<size_t>(fit.width) * 4);
            continue;
        }
        for (int32_t i = 0; i < fit.width; ++i, d += 4) {
            std::memcpy(d, row + static_cast<size_t>(columns[static_cast<size_t>(i)]) * 4, 4);
        }
    }
    SDL_DestroySurface(rgba);
    gfx_premultiply(pixels.data(), static_cast<size_t>(W) * H);
    info.source_width = sw;
    info.source_height = sh;
    info.decoded_bytes = static_cast<uint64_t>(sw) * sh * 4;
    info.underprovisioned = fit.scale > 1.0;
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

bool bake_svg_to_rgba_sized(const char* path, int32_t W, int32_t H, std::vector<uint8_t>& pixels) {
    if (W < 1 || H < 1) {
        std::fprintf(stderr, "bake_svg_to_rgba_sized: invalid max size %dx%d\n", W, H);
        return false;
    }
    std::lock_guard<std::mutex> hold(g_vector_lock);
    if (g_rasterizer == nullptr) g_rasterizer = nsvgCreateRasterizer();
    NSVGimage* image = g_rasterizer != nullptr ? nsvgParseFromFile(path, "px", 96.0f) : nullptr;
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
    pixels.assign(static_cast<size_t>(W) * static_cast<size_t>(H) * 4, 0);
    nsvgRasterize(g_rasterizer, image, ox, oy, static_cast<float>(s), pixels.data(), W, H, W * 4);
    nsvgDelete(image);
    return true;
}
