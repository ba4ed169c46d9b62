// Where an atlas page holds visible pixels, kept in 8 x 8 blocks, so that a
// sprite drawn from a cell that is mostly transparent (a part of a gerbil in
// a large sheet cell) is drawn over the part of its rectangle that can show
// anything. Blending and scaling cost per drawn pixel; on the software
// renderer most of a frame went into pixels of alpha 0.
//
// Marks only grow while a page lives: a block is marked when any pixel ever
// uploaded into it had alpha > 0. A trimmed rectangle therefore never cuts
// off a visible pixel; a freed cell at worst trims less.
#pragma once

#include <cstdint>

inline constexpr int32_t kCoverageBlock = 8;
// Page slots covered: the atlas page table's capacity.
inline constexpr int32_t kCoveragePages = 256;

struct CoverageRect {
    float x, y, w, h;  // atlas pixels
};

// A page was made (or remade) in table slot `page`: no block is marked.
void coverage_page_created(int32_t page, int32_t width, int32_t height);
// Marks the blocks under every pixel of `rgba` (rows of `width` pixels, 4
// bytes each, alpha last) with alpha > 0, placed at (x, y) on the page.
void coverage_mark(int32_t page, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* rgba);
// Marks every block under the rectangle (pixels written without a copy here).
void coverage_mark_all(int32_t page, int32_t x, int32_t y, int32_t width, int32_t height);
// Forgets every page.
void coverage_reset();

// The part of `source` (atlas pixels on `page`) that can hold a visible
// pixel, widened by one pixel of margin for filtering and kept inside
// `source`; false when nothing in it is visible. A page with no coverage
// gives `source` back unchanged.
bool coverage_trim(int32_t page, const CoverageRect& source, CoverageRect* trimmed);
