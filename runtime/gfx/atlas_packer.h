// The cell packer of one atlas page: a shelf allocator with a best-fit list
// of released rectangles. It only does arithmetic; the page texture lives
// with the page table (atlas_pages.h).
#pragma once

#include <cstdint>

inline constexpr int32_t kAtlasFreeRectCapacity = 256;

struct AtlasRect {
    int32_t x, y, w, h;
};

struct AtlasPacker {
    int32_t width, height;
    int32_t cursor_x, shelf_y, shelf_h;
    int32_t live_cells;
    int32_t free_count;
    AtlasRect free_rects[kAtlasFreeRectCapacity];
};

// A fresh page: cursor at 1, first shelf at 6 (below the reserved blocks).
void atlas_packer_reset(AtlasPacker& p, int32_t width, int32_t height);

// A cell of (w + 2) x (h + 2) for an image of w x h; the image goes at
// cell + (1, 1). False when the page cannot take it.
bool atlas_packer_take(AtlasPacker& p, int32_t w, int32_t h, AtlasRect& cell);

// Gives a cell back: the page resets when its last cell leaves, otherwise
// the cell joins the free list, merged with neighbours that share a full edge.
void atlas_packer_give_back(AtlasPacker& p, const AtlasRect& cell);
