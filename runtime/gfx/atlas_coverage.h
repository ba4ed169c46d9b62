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
#include <vector>

inline constexpr int32_t kCoverageBlock = 8;
// Page slots covered: the atlas page table's capacity.
inline constexpr int32_t kCoveragePages = 256;

struct CoverageRect {
    float x, y, w, h;  // atlas pixels
};

struct PageCoverage {
    int32_t columns = 0, rows = 0;  // blocks; 0 when the page has none
    std::vector<uint8_t> marked;    // columns * rows, 1 = something visible
};

// Trimmed rectangles already worked out: a frame asks for the same few sheet
// cells again and again. Any change to any mark empties the cache.
struct CachedTrim {
    uint32_t epoch;
    int32_t page;
    CoverageRect source;
    CoverageRect trimmed;
    bool visible;
};
inline constexpr int32_t kCoverageCacheSize = 4096;

// The coverage of every page slot with its cache; the graphics context owns
// one. A value-initialised table knows no page.
struct CoverageTable {
    PageCoverage pages[kCoveragePages];  // one entry per atlas page slot, as the page table
    CachedTrim cache[kCoverageCacheSize];
    uint32_t epoch = 1;  // cache entries of another epoch are empty
};

// A page was made (or remade) in table slot `page`: no block is marked.
void coverage_page_created(CoverageTable& table, int32_t page, int32_t width, int32_t height);
// Marks the blocks under every pixel of `rgba` (rows of `width` pixels, 4
// bytes each, alpha last) with alpha > 0, placed at (x, y) on the page.
void coverage_mark(CoverageTable& table, int32_t page, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* rgba);
// Marks every block under the rectangle (pixels written without a copy here).
void coverage_mark_all(CoverageTable& table, int32_t page, int32_t x, int32_t y, int32_t width, int32_t height);
// Forgets every page.
void coverage_reset(CoverageTable& table);

// The part of `source` (atlas pixels on `page`) that can hold a visible
// pixel, widened by one pixel of margin for filtering and kept inside
// `source`; false when nothing in it is visible. A page with no coverage
// gives `source` back unchanged.
bool coverage_trim(CoverageTable& table, int32_t page, const CoverageRect& source, CoverageRect* trimmed);
