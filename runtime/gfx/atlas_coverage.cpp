// Block coverage of atlas pages (see atlas_coverage.h).
#include "atlas_coverage.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>


namespace {

// Makes every cached trim stale at once, since coverage_trim accepts a slot only when its epoch
// equals the table's. When the counter wraps to 0 the cache is wiped, otherwise slots from the
// earlier round could match again.
void changed(CoverageTable& table) {
    if (++table.epoch == 0) {
        std::memset(static_cast<void*>(table.cache), 0, sizeof table.cache);
        table.epoch = 1;
    }
}

PageCoverage* coverage_of(CoverageTable& table, int32_t page) {
    if (page < 0 || page >= kCoveragePages || table.pages[page].columns == 0) return nullptr;
    return &table.pages[page];
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Hashes bit patterns, as same() compares them, so 0.0 and -0.0 are different keys. The rectangle
// has to fit the four words after the page. The last shift folds high bits into the low ones.
uint32_t hash_of(int32_t page, const CoverageRect& r) {
    uint32_t words[5];
    words[0] = static_cast<uint32_t>(page);
    std::memcpy(&words[1], &r, sizeof r);
    uint32_t h = 2166136261u;
    for (const uint32_t w : words) h = (h ^ w) * 16777619u;
    return h ^ (h >> 15);
}

bool same(const CoverageRect& a, const CoverageRect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool work_out(const PageCoverage& c, const CoverageRect& s, CoverageRect* out) {
    const int32_t bx0 = clamp(static_cast<int32_t>(std::floor(s.x / kCoverageBlock)), 0, c.columns - 1);
    const int32_t by0 = clamp(static_cast<int32_t>(std::floor(s.y / kCoverageBlock)), 0, c.rows - 1);
    // The last block is inclusive: with B for the block size, x = 0 and w = 2B give ceil(2) - 1 =
    // 1, so a source ending on a block border does not take in the next block.
    const int32_t bx1 = clamp(static_cast<int32_t>(std::ceil((s.x + s.w) / kCoverageBlock)) - 1, 0, c.columns - 1);
    const int32_t by1 = clamp(static_cast<int32_t>(std::ceil((s.y + s.h) / kCoverageBlock)) - 1, 0, c.rows - 1);
    // The bounds start inside out, so max_x stays below min_x when no block is marked; testing one
    // axis is enough because a marked block updates both.
    int32_t min_x = bx1 + 1, max_x = bx0 - 1, min_y = by1 + 1, max_y = by0 - 1;
    for (int32_t by = by0; by <= by1; ++by) {
        const uint8_t* row = c.marked.data() + static_cast<size_t>(by) * c.columns;
        for (int32_t bx = bx0; bx <= bx1; ++bx) {
            if (row[bx] == 0) continue;
            if (bx < min_x) min_x = bx;
            if (bx > max_x) max_x = bx;
            if (by < min_y) min_y = by;
            if (by > max_y) max_y = by;
        }
    }
    if (max_x < min_x) return false;
    // Keeps one pixel around the marked blocks, but never leaves the source. If blocks 1 and 2 of
    // a source from 0 to 4B are marked, left is B - 1 and right is 3B + 1.
    const float left = std::fmax(s.x, static_cast<float>(min_x * kCoverageBlock - 1));
    const float top = std::fmax(s.y, static_cast<float>(min_y * kCoverageBlock - 1));
    const float right = std::fmin(s.x + s.w, static_cast<float>((max_x + 1) * kCoverageBlock + 1));
    const float bottom = std::fmin(s.y + s.h, static_cast<float>((max_y + 1) * kCoverageBlock + 1));
    // A source wholly off the page was clamped to edge blocks above; if those are marked, it is
    // found empty here.
    if (right <= left || bottom <= top) return false;
    // An untrimmed side keeps the source's own value, bit for bit.
    out->x = left;
    out->y = top;
    out->w = left == s.x && right == s.x + s.w ? s.w : right - left;
    out->h = top == s.y && bottom == s.y + s.h ? s.h : bottom - top;
    return true;
}

}  // namespace

void coverage_page_created(CoverageTable& table, int32_t page, int32_t width, int32_t height) {
    if (page < 0 || page >= kCoveragePages) return;
    PageCoverage& c = table.pages[page];
    c.columns = c.rows = 0;
    c.marked.clear();
    // Called before the early returns, because trims cached for the page's former content are
    // stale even if no new grid is made.
    changed(table);
    if (width < 1 || height < 1) return;
    const int32_t columns = (width + kCoverageBlock - 1) / kCoverageBlock;
    const int32_t rows = (height + kCoverageBlock - 1) / kCoverageBlock;
    try {
        c.marked.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    } catch (const std::bad_alloc&) {
        return;  // no coverage: this page's sprites are drawn whole
    }
    // Set only once the marks exist: coverage_of takes non-zero columns as proof of a usable grid.
    c.columns = columns;
    c.rows = rows;
}

void coverage_mark(CoverageTable& table, int32_t page, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* rgba) {
    PageCoverage* c = coverage_of(table, page);
    if (c == nullptr || rgba == nullptr) return;
    changed(table);
    for (int32_t row = 0; row < height; ++row) {
        const int32_t py = y + row;
        if (py < 0 || py >= c->rows * kCoverageBlock) continue;
        uint8_t* marks = c->marked.data() + static_cast<size_t>(py / kCoverageBlock) * c->columns;
        const uint8_t* pixel = rgba + static_cast<size_t>(row) * static_cast<size_t>(width) * 4;
        for (int32_t column = 0; column < width; ++column, pixel += 4) {
            const int32_t px = x + column;
            // Marks are only added: transparent pixels written over visible ones leave the block
            // marked, which trims less but hides nothing.
            if (pixel[3] != 0 && px >= 0 && px < c->columns * kCoverageBlock) marks[px / kCoverageBlock] = 1;
        }
    }
}

void coverage_mark_all(CoverageTable& table, int32_t page, int32_t x, int32_t y, int32_t width, int32_t height) {
    PageCoverage* c = coverage_of(table, page);
    if (c == nullptr || width < 1 || height < 1) return;
    changed(table);
    // Clamping makes a rectangle off the page mark the nearest edge blocks, which at worst costs
    // some trimming.
    const int32_t bx0 = clamp(x / kCoverageBlock, 0, c->columns - 1);
    const int32_t by0 = clamp(y / kCoverageBlock, 0, c->rows - 1);
    const int32_t bx1 = clamp((x + width - 1) / kCoverageBlock, 0, c->columns - 1);
    const int32_t by1 = clamp((y + height - 1) / kCoverageBlock, 0, c->rows - 1);
    for (int32_t by = by0; by <= by1; ++by) {
        for (int32_t bx = bx0; bx <= bx1; ++bx) c->marked[static_cast<size_t>(by) * c->columns + bx] = 1;
    }
}

void coverage_reset(CoverageTable& table) {
    for (PageCoverage& c : table.pages) {
        c.columns = c.rows = 0;
        // Swapping with an empty vector releases the memory, which clear() would keep.
        std::vector<uint8_t>().swap(c.marked);
    }
    changed(table);
}

bool coverage_trim(CoverageTable& table, int32_t page, const CoverageRect& source, CoverageRect* trimmed) {
    const PageCoverage* c = coverage_of(table, page);
    // Written as negated comparisons so that a NaN size also passes through untrimmed.
    if (c == nullptr || !(source.w > 0) || !(source.h > 0)) {
        *trimmed = source;
        return true;
    }
    CachedTrim& slot = table.cache[hash_of(page, source) % kCoverageCacheSize];
    // Each key has a single slot, and a clash overwrites it, so the whole key is compared and not
    // just the hash.
    if (slot.epoch != table.epoch || slot.page != page || !same(slot.source, source)) {
        slot.epoch = table.epoch;
        slot.page = page;
        slot.source = source;
        slot.visible = work_out(*c, source, &slot.trimmed);
    }
    // An invisible result is cached too; *trimmed is then left untouched and the caller must go by
    // the return value.
    if (slot.visible) *trimmed = slot.trimmed;
    return slot.visible;
}
