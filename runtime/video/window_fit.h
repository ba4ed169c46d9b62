// Where a window of a requested size may go on its display: never larger
// than the display's usable bounds less the window's own borders, and placed
// so that the window and its borders lie wholly inside those bounds.
#pragma once

#include <cstdint>

#include "display_math.h"

struct WindowBorders {
    int32_t top, left, bottom, right;
};

struct WindowPlacement {
    int32_t x, y;  // the client area's top-left corner, screen coordinates
    int32_t w, h;  // the client area's size, window coordinates
};

// The largest client size within `usable` (at least 1 x 1) that is no larger
// than the request.
void window_fit_size(int32_t want_w, int32_t want_h, const IntRect& usable, const WindowBorders& borders,
                     int32_t* w, int32_t* h);

// A client area of size (w, h) now at (x, y), moved the least distance that
// brings it and its borders inside `usable`; where it cannot fit on an
// axis it is put at that axis's start.
WindowPlacement window_fit_place(int32_t x, int32_t y, int32_t w, int32_t h, const IntRect& usable,
                                 const WindowBorders& borders);
