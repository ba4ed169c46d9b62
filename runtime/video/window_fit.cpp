#include "window_fit.h"

namespace {

int32_t at_least_one(int64_t v) { return v < 1 ? 1 : static_cast<int32_t>(v); }

// The start of a span of `size` (plus `before` and `after` of border) moved
// into [lo, lo + extent): the least move, the start when it is too long.
int32_t fit_span(int32_t start, int32_t size, int32_t before, int32_t after, int32_t lo, int32_t extent) {
    const int64_t first = static_cast<int64_t>(lo) + before;
    const int64_t last = static_cast<int64_t>(lo) + extent - after - size;
    int64_t s = start;
    if (s > last) s = last;
    if (s < first) s = first;
    return static_cast<int32_t>(s);
}

}  // namespace

void window_fit_size(int32_t want_w, int32_t want_h, const IntRect& usable, const WindowBorders& borders,
                     int32_t* w, int32_t* h) {
    const int32_t max_w = at_least_one(static_cast<int64_t>(usable.w) - borders.left - borders.right);
    const int32_t max_h = at_least_one(static_cast<int64_t>(usable.h) - borders.top - borders.bottom);
    *w = want_w > max_w ? max_w : at_least_one(want_w);
    *h = want_h > max_h ? max_h : at_least_one(want_h);
}

WindowPlacement window_fit_place(int32_t x, int32_t y, int32_t w, int32_t h, const IntRect& usable,
                                 const WindowBorders& borders) {
    return WindowPlacement{fit_span(x, w, borders.left, borders.right, usable.x, usable.w),
                           fit_span(y, h, borders.top, borders.bottom, usable.y, usable.h), w, h};
}
