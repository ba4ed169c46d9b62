// Pixel and size arithmetic for sprite preparation: premultiplying, the
// fitting of an image into a raster size, target raster sizes, display
// ratios and the parsing of the numeric switches. No window system needed.
#pragma once

#include <cstddef>
#include <cstdint>

// RGBA bytes in place. Premultiply: alpha 0 gives all zero, alpha 255 keeps
// the pixel, otherwise c = (c * a + 127) / 255. Back to straight alpha:
// alpha 0 gives colour 0, otherwise c = (c * 255 + a / 2) / a.
void gfx_premultiply(uint8_t* rgba, size_t pixel_count);
void gfx_unpremultiply(uint8_t* rgba, size_t pixel_count);

// What an atlas cell holds, made in one pass over a cell buffer of
// cell_w x cell_h RGBA pixels whose area at (1, 1) holds the image of W x H
// in straight alpha: each image pixel becomes what premultiplying and then
// going back to straight alpha makes of it (the page holds that), with red
// and blue swapped when `bgra` (a page stored in B, G, R, A byte order), and
// every pixel of the cell outside the image repeats the nearest image edge
// pixel. The cell must be at least (W + 2) x (H + 2).
void gfx_finish_cell(uint8_t* cell, int32_t cell_w, int32_t cell_h, int32_t W, int32_t H, bool bgra);

// A source of sw x sh fitted inside W x H, aspect kept and centred.
struct GfxFit {
    double scale;
    int32_t width, height;  // fitted size, 1..W and 1..H
    int32_t x, y;           // top-left inside W x H
};
GfxFit gfx_fit_raster(int32_t sw, int32_t sh, int32_t W, int32_t H);

// ceil(L * n * m / d), at most 65536; 0 when L < 1. A multiplier that is not
// finite or below 1 counts as 1.
int32_t gfx_target_raster_size(int32_t logical, int32_t n, int32_t d, double multiplier);

// A reduced fraction n / d.
struct GfxRatio {
    int32_t n, d;
};
// The larger of viewport_w / logical_w and viewport_h / logical_h, reduced;
// `floor_n` / 1 whenever that is below floor_n or any value is <= 0.
GfxRatio gfx_display_ratio(int32_t viewport_w, int32_t viewport_h, int32_t logical_w, int32_t logical_h,
                           int32_t floor_n);

// Parses a numeric switch value. A missing or empty value gives the default
// silently. A value that is not a whole decimal integer gives the default
// and the message "<name>: invalid integer '<value>'; using <default>"; one
// outside lo..hi gives the nearest bound and "<name>: clamping <v> to <bound>".
// `message` (may be null) receives the line to log, or "" when none.
int32_t gfx_parse_switch(const char* name, const char* value, int32_t fallback, int32_t lo, int32_t hi,
                         char* message, size_t message_capacity);
