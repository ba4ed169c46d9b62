// Shelf packing with a best-fit free list (see atlas_packer.h).
#include "atlas_packer.h"

namespace {

// Fills the hole with the last entry, so the list keeps no order and an index held across the call
// may name another rectangle.
void remove_free(AtlasPacker& p, int32_t i) {
    p.free_rects[i] = p.free_rects[p.free_count - 1];
    --p.free_count;
}

bool shares_full_edge(const AtlasRect& a, const AtlasRect& b) {
    if (a.y == b.y && a.h == b.h && (a.x + a.w == b.x || b.x + b.w == a.x)) return true;
    return a.x == b.x && a.w == b.w && (a.y + a.h == b.y || b.y + b.h == a.y);
}

AtlasRect united(const AtlasRect& a, const AtlasRect& b) {
    const int32_t x = a.x < b.x ? a.x : b.x;
    const int32_t y = a.y < b.y ? a.y : b.y;
    const int32_t r = a.x + a.w > b.x + b.w ? a.x + a.w : b.x + b.w;
    const int32_t bottom = a.y + a.h > b.y + b.h ? a.y + a.h : b.y + b.h;
    return {x, y, r - x, bottom - y};
}

// Widened to 64 bits before multiplying, since 65536 x 65536 would overflow int32_t.
int64_t area(const AtlasRect& r) { return static_cast<int64_t>(r.w) * r.h; }

void add_free(AtlasPacker& p, AtlasRect cell) {
    if (cell.w <= 0 || cell.h <= 0) return;
    // The scan restarts after each merge, because the grown cell can now share a full edge with an
    // entry it did not match before.
    for (bool merged = true; merged;) {
        merged = false;
        for (int32_t i = 0; i < p.free_count; ++i) {
            if (shares_full_edge(cell, p.free_rects[i])) {
                cell = united(cell, p.free_rects[i]);
                remove_free(p, i);
                merged = true;
                break;
            }
        }
    }
    if (p.free_count < kAtlasFreeRectCapacity) {
        p.free_rects[p.free_count++] = cell;
        return;
    }
    // With every slot taken, the smallest rectangle is dropped, be it an entry or the new cell.
    int32_t smallest = 0;
    for (int32_t i = 1; i < p.free_count; ++i) {
        if (area(p.free_rects[i]) < area(p.free_rects[smallest])) smallest = i;
    }
    if (area(cell) > area(p.free_rects[smallest])) p.free_rects[smallest] = cell;
}

}  // namespace

void atlas_packer_reset(AtlasPacker& p, int32_t width, int32_t height) {
    p.width = width;
    p.height = height;
    p.cursor_x = 1;
    p.shelf_y = 6;
    p.shelf_h = 0;
    p.live_cells = 0;
    p.free_count = 0;
}

bool atlas_packer_take(AtlasPacker& p, int32_t w, int32_t h, AtlasRect& cell) {
    const int32_t cw = w + 2, ch = h + 2;
    if (w < 1 || h < 1 || 1 + cw > p.width) return false;
    int32_t best = -1;
    for (int32_t i = 0; i < p.free_count; ++i) {
        const AtlasRect& r = p.free_rects[i];
        if (r.w >= cw && r.h >= ch && (best < 0 || area(r) < area(p.free_rects[best]))) best = i;
    }
    if (best >= 0) {
        // A copy, because remove_free overwrites this slot. The rest is split in two: a 10 x 10
        // cell taken from 30 x 20 leaves 20 x 10 to its right and 30 x 10 below.
        const AtlasRect r = p.free_rects[best];
        remove_free(p, best);
        add_free(p, {r.x + cw, r.y, r.w - cw, ch});
        add_free(p, {r.x, r.y + ch, r.w, r.h - ch});
        cell = {r.x, r.y, cw, ch};
    } else {
        // The shelf has no room left in its width, so the next one starts under its tallest cell.
        if (p.cursor_x + cw > p.width) {
            p.shelf_y += p.shelf_h;
            p.shelf_h = 0;
            p.cursor_x = 1;
        }
        if (p.shelf_y + ch > p.height) return false;
        cell = {p.cursor_x, p.shelf_y, cw, ch};
        p.cursor_x += cw;
        if (ch > p.shelf_h) p.shelf_h = ch;
    }
    ++p.live_cells;
    return true;
}

void atlas_packer_give_back(AtlasPacker& p, const AtlasRect& cell) {
    // When the last cell leaves, the reset also undoes fragmentation and recovers space the full
    // free list had dropped.
    if (--p.live_cells <= 0) {
        atlas_packer_reset(p, p.width, p.height);
        return;
    }
    add_free(p, cell);
}
