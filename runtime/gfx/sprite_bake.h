// Decoding sprite files into W x H RGBA pixels with the image fitted inside
// (aspect kept, centred, the rest transparent).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RasterBake {
    int32_t source_width = 0, source_height = 0;
    uint64_t decoded_bytes = 0;
    bool underprovisioned = false;
};

// The same decodes into a caller's W x H area of `stride` bytes per row,
// every pixel of it written, in straight alpha (not premultiplied): atlas
// uploads finish the pixels in the cell they are written to.
bool bake_raster_into(const char* path, int32_t W, int32_t H, uint8_t* dst, size_t stride, RasterBake& info);
// The same in two halves, so that a caller can take its W x H area only once
// the file is decoded (a large sheet's decoding is the peak of its memory):
// the file decoded to an RGBA surface (SDL_PIXELFORMAT_ABGR8888, at least
// 1 x 1; the caller destroys it), or null with the failure written to
// standard error; then that surface fitted into the area.
struct SDL_Surface;
SDL_Surface* bake_raster_decode(const char* path);
bool bake_raster_fit(const SDL_Surface* rgba, const char* path, int32_t W, int32_t H, uint8_t* dst, size_t stride,
                     RasterBake& info);
bool bake_svg_into(const char* path, int32_t W, int32_t H, uint8_t* dst, size_t stride);

// Raster formats through the image decoder: enlarged nearest-neighbour,
// reduced by area averaging (raster_reduce.h); result premultiplied. Failures are written to standard error; false.
bool bake_raster_to_rgba_sized(const char* path, int32_t W, int32_t H, std::vector<uint8_t>& pixels,
                               RasterBake& info);

// SVG through the vector rasteriser, straight alpha. All vector rendering
// happens under one lock. Failures are written to standard error; false.
bool bake_svg_to_rgba_sized(const char* path, int32_t W, int32_t H, std::vector<uint8_t>& pixels);
