// The arithmetic of the display metrics, free of the window system: fitting
// the logical canvas into an area, the safe area in logical units, and the
// pixel density as reduced fractions.
#pragma once

#include <cstdint>

struct FloatRect {
    float x, y, w, h;
};

struct IntRect {
    int32_t x, y, w, h;
};

struct Fraction {
    int32_t num, den;  // reduced; den >= 1
};

// The canvas (lw, lh) fitted into the area (area_w, area_h), keeping its
// aspect and centred: (0, 0, 0, 0) when any size is not positive.
FloatRect display_fit(int32_t lw, int32_t lh, int32_t area_w, int32_t area_h);

// The safe rectangle in window coordinates: the whole window, or the
// window's own safe area when it has a positive size, then cut to the
// display's usable bounds (given in screen coordinates, with the window at
// (window_x, window_y)) when that leaves something.
IntRect display_safe_rect(int32_t native_w, int32_t native_h, const IntRect* window_safe, const IntRect* usable,
                          int32_t window_x, int32_t window_y);

struct DisplayMetrics {
    int32_t logical_w, logical_h;
    int32_t native_w, native_h;
    int32_t drawable_w, drawable_h;
    FloatRect viewport;           // canvas in window coordinates
    FloatRect drawable_viewport;  // canvas in pixels
    FloatRect safe;               // usable part of the canvas, logical units
    float content_scale;          // pixels per logical unit
    float raster_scale;           // content scale clamped to 1..8
};

// Builds the metrics record from the three sizes and the safe rectangle (in
// window coordinates). Non-positive sizes are replaced: logical by 1, native
// by logical, drawable by native.
DisplayMetrics display_metrics_build(int32_t logical_w, int32_t logical_h, int32_t native_w, int32_t native_h,
                                     int32_t drawable_w, int32_t drawable_h, IntRect safe_rect);

// Recomputes only the viewports and safe area of `m` for a new safe rectangle.
void display_metrics_rebuild_safe(DisplayMetrics* m, IntRect safe_rect);

// Whether the two records differ in any size, viewport or safe area (floats
// compared exactly).
bool display_metrics_differ(const DisplayMetrics& a, const DisplayMetrics& b);

// Density fractions, taken on the limiting axis (widths when
// drawable_h * logical_w >= logical_h * drawable_w, else heights):
// the pixel density drawable / logical clamped to 1..8;
// the font ratio drawable viewport / logical, at least 2;
// the sprite ratio drawable viewport / logical, at least 1.
struct DensityFractions {
    Fraction density;
    Fraction font;
    Fraction sprite;
};
DensityFractions display_density(const DisplayMetrics& m);

Fraction fraction_reduced(int64_t num, int64_t den);
bool fraction_equal(Fraction a, Fraction b);
