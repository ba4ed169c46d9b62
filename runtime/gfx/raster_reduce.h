// Reducing a decoded raster image to a smaller size by area averaging: each
// output pixel is the mean of the source area it covers, weighted by
// coverage and by alpha (so transparent pixels lend no colour to the edge of
// a shape). A source twice the output size in both directions takes the
// exact 2 x 2 path in integers. No window system needed.
#pragma once

#include <cstddef>
#include <cstdint>

// `src` holds sw x sh RGBA pixels in straight alpha, `src_pitch` bytes per
// row. Writes fw x fh RGBA pixels in straight alpha to `dst` (`dst_stride`
// bytes per row), output pixel (i, j) covering the source area
// [i / scale, (i + 1) / scale) x [j / scale, (j + 1) / scale) cut to the
// source. Needs 0 < scale <= 1, fw <= ceil(sw * scale), fh <= ceil(sh * scale).
// False (nothing written) when its row buffers cannot be had.
bool gfx_reduce_area(const uint8_t* src, int32_t sw, int32_t sh, size_t src_pitch, double scale, int32_t fw,
                     int32_t fh, uint8_t* dst, size_t dst_stride);
