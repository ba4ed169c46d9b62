/*
 * Computes where the logical canvas sits in the window and in the pixel output, which part of it
 * is usable, and how dense its pixels are. display_safe_rect supplies a rectangle in window
 * coordinates, display_metrics_build fills in the sizes and has the viewports and scales derived
 * from them, and display_density reads the finished record. Nothing here keeps state. Edge
 * products use 64-bit integers so that large sizes don't overflow.
 */
#include "display_math.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool rect_equal(const FloatRect& a, const FloatRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Cuts the safe rectangle to the viewport, then scales it to logical units. A 320x200 canvas in a
// 640x480 window has the viewport (0, 40, 640, 400); a safe rectangle of (0, 60, 640, 400) is cut
// to y 60..440 and becomes (0, 10, 320, 190).
FloatRect safe_area(const FloatRect& vp, int32_t lw, int32_t lh, IntRect s, int32_t native_w, int32_t native_h) {
    // An empty rectangle means no restriction, not an empty safe area.
    if (s.w <= 0 || s.h <= 0) s = IntRect{0, 0, native_w, native_h};
    if (vp.w <= 0.0f || vp.h <= 0.0f) return FloatRect{0, 0, 0, 0};
    const float sx = static_cast<float>(s.x), sy = static_cast<float>(s.y);
    const float sw = static_cast<float>(s.w), sh = static_cast<float>(s.h);
    const float x0 = clampf(sx, vp.x, vp.x + vp.w);
    // With x0 as the lower bound the width can't go negative; a safe rectangle wholly beside the
    // viewport gives width 0.
    const float x1 = clampf(sx + sw, x0, vp.x + vp.w);
    const float y0 = clampf(sy, vp.y, vp.y + vp.h);
    const float y1 = clampf(sy + sh, y0, vp.y + vp.h);
    const float fw = static_cast<float>(lw), fh = static_cast<float>(lh);
    return FloatRect{(x0 - vp.x) * fw / vp.w, (y0 - vp.y) * fh / vp.h, (x1 - x0) * fw / vp.w, (y1 - y0) * fh / vp.h};
}

}  // namespace

FloatRect display_fit(int32_t lw, int32_t lh, int32_t area_w, int32_t area_h) {
    if (lw <= 0 || lh <= 0 || area_w <= 0 || area_h <= 0) return FloatRect{0, 0, 0, 0};
    // The smaller ratio wins, so both sides fit: 320x200 into 640x480 takes 2 rather than 2.4.
    const float s = std::min(static_cast<float>(area_w) / static_cast<float>(lw),
                             static_cast<float>(area_h) / static_cast<float>(lh));
    // Rounded to whole units but at least 1: a 1000x1 canvas in a 100x100 area would otherwise
    // round to height 0.
    const float w = std::max(1.0f, std::floor(s * static_cast<float>(lw) + 0.5f));
    const float h = std::max(1.0f, std::floor(s * static_cast<float>(lh) + 0.5f));
    // Rounding down keeps the origin whole; an odd spare unit goes to the right, or to the bottom
    // for y.
    const float x = std::floor((static_cast<float>(area_w) - w) / 2.0f);
    const float y = std::floor((static_cast<float>(area_h) - h) / 2.0f);
    return FloatRect{x, y, w, h};
}

IntRect display_safe_rect(int32_t native_w, int32_t native_h, const IntRect* window_safe, const IntRect* usable,
                          int32_t window_x, int32_t window_y) {
    IntRect r{0, 0, native_w, native_h};
    if (window_safe != nullptr && window_safe->w > 0 && window_safe->h > 0) r = *window_safe;
    if (usable != nullptr) {
        // Moves the usable bounds into window coordinates: for a window at x = 100 on a display
        // usable from 0 to 1920, they run from -100 to 1820.
        const int64_t bx = static_cast<int64_t>(usable->x) - window_x;
        const int64_t by = static_cast<int64_t>(usable->y) - window_y;
        const int64_t x0 = std::max<int64_t>(r.x, bx);
        const int64_t y0 = std::max<int64_t>(r.y, by);
        const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(r.x) + r.w, bx + usable->w);
        const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(r.y) + r.h, by + usable->h);
        // Without any overlap the bounds are ignored and r stays as it was.
        if (x1 > x0 && y1 > y0) {
            r = IntRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                        static_cast<int32_t>(y1 - y0)};
        }
    }
    return r;
}

DisplayMetrics display_metrics_build(int32_t logical_w, int32_t logical_h, int32_t native_w, int32_t native_h,
                                     int32_t drawable_w, int32_t drawable_h, IntRect safe_rect) {
    DisplayMetrics m{};
    // The order is needed, as each size falls back on the one settled before it. Afterwards all
    // are positive, so the later divisions by logical sizes hold.
    m.logical_w = logical_w > 0 ? logical_w : 1;
    m.logical_h = logical_h > 0 ? logical_h : 1;
    m.native_w = native_w > 0 ? native_w : m.logical_w;
    m.native_h = native_h > 0 ? native_h : m.logical_h;
    m.drawable_w = drawable_w > 0 ? drawable_w : m.native_w;
    m.drawable_h = drawable_h > 0 ? drawable_h : m.native_h;
    display_metrics_rebuild_safe(&m, safe_rect);
    return m;
}

// Works from the sizes already in m, which must be positive, and refreshes both scales as well.
void display_metrics_rebuild_safe(DisplayMetrics* m, IntRect safe_rect) {
    m->viewport = display_fit(m->logical_w, m->logical_h, m->native_w, m->native_h);
    m->drawable_viewport = display_fit(m->logical_w, m->logical_h, m->drawable_w, m->drawable_h);
    m->safe = safe_area(m->viewport, m->logical_w, m->logical_h, safe_rect, m->native_w, m->native_h);
    // Each viewport side was rounded separately, so the two axes can differ slightly; the smaller
    // scale is used.
    m->content_scale = std::min(m->drawable_viewport.w / static_cast<float>(m->logical_w),
                                m->drawable_viewport.h / static_cast<float>(m->logical_h));
    m->raster_scale = clampf(m->content_scale, 1.0f, 8.0f);
}

// The two scales need no comparison, since they follow from the logical size and the drawable
// viewport.
bool display_metrics_differ(const DisplayMetrics& a, const DisplayMetrics& b) {
    return a.logical_w != b.logical_w || a.logical_h != b.logical_h || a.native_w != b.native_w ||
           a.native_h != b.native_h || a.drawable_w != b.drawable_w || a.drawable_h != b.drawable_h ||
           !rect_equal(a.viewport, b.viewport) || !rect_equal(a.drawable_viewport, b.drawable_viewport) ||
           !rect_equal(a.safe, b.safe);
}

// A denominator of 0 or less gives 1/1 and a negative numerator counts as 0, which reduces to 0/1.
// The reduced parts must fit in 32 bits.
Fraction fraction_reduced(int64_t num, int64_t den) {
    if (den <= 0) return Fraction{1, 1};
    if (num < 0) num = 0;
    const int64_t g = std::gcd(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    return Fraction{static_cast<int32_t>(num), static_cast<int32_t>(den)};
}

// Compares the parts as they stand, so both fractions must be reduced: 2/4 and 1/2 would differ.
bool fraction_equal(Fraction a, Fraction b) { return a.num == b.num && a.den == b.den; }

// A 320x200 canvas on 480x400 pixels is limited by its width and has a viewport 480 wide: density
// 3/2, font 2/1 because 480 is below 640, sprite 3/2.
DensityFractions display_density(const DisplayMetrics& m) {
    // Compares the two pixel ratios by cross-multiplying, which avoids rounding.
    const bool widths = static_cast<int64_t>(m.drawable_h) * m.logical_w >=
                        static_cast<int64_t>(m.logical_h) * m.drawable_w;
    const int64_t logical = widths ? m.logical_w : m.logical_h;
    const int64_t drawable = widths ? m.drawable_w : m.drawable_h;
    // display_fit has already made the side a whole number, so the cast loses no fraction.
    const int64_t viewport = static_cast<int64_t>(widths ? m.drawable_viewport.w : m.drawable_viewport.h);

    DensityFractions d{};
    int64_t num = drawable, den = logical;
    if (num < den) num = den;           // at least 1
    // Limits the numerator before reducing, so a density beyond the bound comes out as exactly
    // 8/1.
    if (num > 8 * den) num = 8 * den;   // at most 8
    d.density = fraction_reduced(num, den);
    d.font = viewport < 2 * logical ? Fraction{2, 1} : fraction_reduced(viewport, logical);
    d.sprite = viewport < logical ? Fraction{1, 1} : fraction_reduced(viewport, logical);
    return d;
}
