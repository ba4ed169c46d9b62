// 32-bit uncompressed BMP files (B, G, R, A per pixel).
#pragma once

#include <cstdint>

// Writes `pixels` (width x height values in SDL_PIXELFORMAT_ARGB8888, top row
// first, rows packed) unchanged after a 54-byte header. The height is
// stored negative (rows top first); with `bottom_up` it is stored positive,
// so the rows show in the opposite order. 1 on success, 0 on failure (bad
// arguments, a file too big for the format's 32-bit sizes, or a failed
// write; no file is left behind then).
int32_t gfx_write_bmp(const char* path, int32_t width, int32_t height, const uint32_t* pixels, bool bottom_up);
