// Atlas pages, sprite preparation and upload (see atlas_pages.h).
#include "atlas_pages.h"


#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "atlas_coverage.h"
#include "gfx_context.h"
#include "gfx_pixels.h"
#include "gfx_texture_format.h"
#include "sprite_bake.h"
#include "file_system.h"

namespace {

constexpr int32_t kMinPageSize = 256;
constexpr int32_t kMaxPageSize = 4096;

static_assert(kAtlasPageCapacity <= kCoveragePages, "every page slot has its coverage");

GfxAtlasState& A() { return gfx_ctx().atlas; }
CoverageTable& coverage() { return gfx_ctx().atlas.coverage; }

void read_limits() {
    // The switches are read once; later changes to them have no effect while limits_read stays
    // set.
    if (A().limits_read) return;
    A().max_dimension = gfx_read_switch("KELVRA_GFX_MAX_SPRITE_DIMENSION", 16384, 1, 65536);
    A().max_pixels = gfx_read_switch("KELVRA_GFX_MAX_SPRITE_PIXELS", 16777216, 1, 2147483647);
    A().max_file_bytes = gfx_read_switch("KELVRA_GFX_MAX_SPRITE_FILE_BYTES", 67108864, 1, 2147483647);
    A().limits_read = true;
}

// A power of two shares no bit with its predecessor: 1024 & 1023 is 0, while 1536 & 1535 is 1024.
// The range test has already ruled out zero and negative values.
bool power_of_two_in_range(int32_t v) { return v >= kMinPageSize && v <= kMaxPageSize && (v & (v - 1)) == 0; }

// Returns 0 when there is no renderer or it reports no usable limit; callers take 0 as "no limit
// known" and skip their check.
int32_t renderer_max_texture() {
    SDL_Renderer* r = gfx_renderer();
    if (r == nullptr) return 0;
    const int64_t max = SDL_GetNumberProperty(SDL_GetRendererProperties(r), SDL_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER, 0);
    return max > 0 && max < INT32_MAX ? static_cast<int32_t>(max) : 0;
}

// Bytes of zeros a page is cleared with at a time: 64 rows of the widest page.
constexpr size_t kClearBandBytes = static_cast<size_t>(kMaxPageSize) * 4 * 64;

// Guards each use of a stored page index: -1, an index past the table's end and a freed entry all
// give false.
bool live_page(int32_t i) { return i >= 0 && i < A().page_count && A().pages[i].texture != nullptr; }

void write_pixels(SDL_Texture* texture, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* rgba) {
    const SDL_Rect rect{x, y, w, h};
    SDL_UpdateTexture(texture, &rect, rgba, w * 4);
}

// A new page, cleared, with its white block and fallback image; -1 on failure.
int32_t create_page(int32_t width, int32_t height, bool dedicated) {
    // The first freed entry is used before the table grows, so page_count is one past the highest
    // entry in use and not the number of live pages.
    int32_t slot = 0;
    while (slot < A().page_count && A().pages[slot].texture != nullptr) ++slot;
    if (slot >= kAtlasPageCapacity) return -1;
    SDL_Texture* texture = SDL_CreateTexture(gfx_renderer(), gfx_texture_layout(gfx_renderer()).format,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture == nullptr) return -1;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_LINEAR);
    // Cleared in bands through one small zero buffer: a whole page of zeros
    // would be a fresh allocation of up to 64 MB, every byte of it faulted
    // in, for each page.
    static const std::vector<uint8_t> zeros(kClearBandBytes, 0);
    // Rows of this width that fit in the zero buffer of 1048576 bytes: a 2048 wide page takes 8192
    // bytes a row, so 128 rows at a time. The last band is cut to the rows left. A page wider than
    // 262144 pixels would give 0 rows and a loop that never advances, hence the check below.
    const int32_t band_rows = static_cast<int32_t>(kClearBandBytes / (static_cast<size_t>(width) * 4));
    if (band_rows < 1) {
        SDL_DestroyTexture(texture);
        return -1;
    }
    for (int32_t y = 0; y < height; y += band_rows) {
        write_pixels(texture, 0, y, width, y + band_rows <= height ? band_rows : height - y, zeros.data());
    }
    // White, magenta and grey read the same in either byte order.
    const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const uint8_t checker[16] = {255, 0, 255, 255, 24, 24, 24, 255, 24, 24, 24, 255, 255, 0, 255, 255};
    // Both 2 x 2 images lie in rows 1 and 2, above the first shelf at row 6, so the packer never
    // hands out their pixels and a packer reset leaves them alone.
    write_pixels(texture, 1, 1, 2, 2, white);
    write_pixels(texture, 5, 1, 2, 2, checker);
    AtlasPage& page = A().pages[slot];
    page = AtlasPage{};
    page.texture = texture;
    atlas_packer_reset(page.packer, width, height);
    page.white_x = page.white_y = 1;
    page.fallback_x = 5;
    page.fallback_y = 1;
    page.dedicated = dedicated ? 1 : 0;
    // Coverage is started afresh for the slot, since it may still describe an earlier page. The
    // two images were written directly, not through upload, so their blocks must be marked here or
    // trimming would treat them as invisible.
    coverage_page_created(coverage(), slot, width, height);
    coverage_mark_all(coverage(), slot, 1, 1, 2, 2);
    coverage_mark_all(coverage(), slot, 5, 1, 2, 2);
    // Only a page placed past the old end lengthens the table; one that filled a gap is already
    // counted.
    if (slot == A().page_count) ++A().page_count;
    return slot;
}

// Only free entries at the end are cut. Gaps further down stay, because sprite records hold page
// indices and moving a page would break them.
void drop_trailing_free_pages() {
    while (A().page_count > 0 && A().pages[A().page_count - 1].texture == nullptr) --A().page_count;
}

// Finds room on a shared page, then on a new shared page, and gives an image too large for those a
// page of its own. On false, page_index is left as it was.
bool allocate_cell(int32_t w, int32_t h, int32_t& page_index, AtlasRect& cell) {
    const int32_t P = gfx_effective_page_size();
    if (P < 1) return false;
    // The packer's own limits on an empty page: it needs 1 + (w + 2) columns and 6 + (h + 2) rows.
    // With P = 2048 the largest shared image is 2045 x 2040. The two must change together, or a
    // new page could refuse the cell it was made for.
    if (w + 3 <= P && h + 8 <= P) {
        for (int32_t i = 0; i < A().page_count; ++i) {
            AtlasPage& page = A().pages[i];
            // Dedicated pages are skipped, as are shared pages of another size, such as those made
            // before the effective page size changed.
            if (page.texture == nullptr || page.dedicated || page.packer.width != P || page.packer.height != P) continue;
            if (atlas_packer_take(page.packer, w, h, cell)) {
                page_index = i;
                return true;
            }
        }
        const int32_t fresh = create_page(P, P, false);
        if (fresh < 0 || !atlas_packer_take(A().pages[fresh].packer, w, h, cell)) return false;
        page_index = fresh;
        return true;
    }
    // The height is exact: the shelf starts at 6 and the cell is h + 2 high. The width has room to
    // spare, so that even a 1 pixel wide image gets 11 columns and the fallback image at columns 5
    // and 6 fits.
    const int32_t pw = w + 10, ph = h + 8;
    const int32_t max = renderer_max_texture();
    if (max > 0 && (pw > max || ph > max)) {
        SDL_SetError("sprite exceeds renderer texture limit: requested=%dx%d max=%d", pw, ph, max);
        return false;
    }
    const int32_t fresh = create_page(pw, ph, true);
    if (fresh < 0 || !atlas_packer_take(A().pages[fresh].packer, w, h, cell)) return false;
    page_index = fresh;
    return true;
}

// Returns a cell to its page. A dedicated page holds a single sprite, so its texture is destroyed
// and its slot freed; a shared page keeps its texture, its old pixels and its coverage marks, and
// only the packer learns of the free space.
void give_back(int32_t page_index, const AtlasRect& cell) {
    if (!live_page(page_index)) return;
    AtlasPage& page = A().pages[page_index];
    if (page.dedicated) {
        SDL_DestroyTexture(page.texture);
        page = AtlasPage{};
        // A size of 0 x 0 leaves the empty slot without coverage of the destroyed page.
        coverage_page_created(coverage(), page_index, 0, 0);
        drop_trailing_free_pages();
        return;
    }
    atlas_packer_give_back(page.packer, cell);
}

bool ends_with_svg(const char* path) {
    const size_t n = std::strlen(path);
    // Without this a shorter path would make t point before its start.
    if (n < 4) return false;
    const char* t = path + n - 4;
    // Setting bit 0x20 turns an ASCII capital into its small letter, so ".SVG" and ".Svg" match
    // too.
    return t[0] == '.' && (t[1] | 0x20) == 's' && (t[2] | 0x20) == 'v' && (t[3] | 0x20) == 'g';
}

const char* path_or_unknown(const SpriteRecord& r) { return r.path != nullptr && r.path[0] ? r.path : "<unknown>"; }

// The cell buffer a sprite is decoded and finished in: kept from one
// preparation to the next while sprites load, so that each sprite does not
// take (and zero, and fault in) a fresh block of many megabytes.
uint8_t* scratch_of(size_t bytes) {
    // The buffer only grows, and a smaller request gets the same block with the previous sprite's
    // bytes still in it. The old block is freed before the new one is requested, so that the two
    // never add up; if the request fails, the size stays 0 and the next call tries again.
    if (bytes > A().scratch_bytes) {
        A().scratch.reset();
        A().scratch_bytes = 0;
        uint8_t* fresh = new (std::nothrow) uint8_t[bytes];
        if (fresh == nullptr) return nullptr;
        A().scratch.reset(fresh);
        A().scratch_bytes = bytes;
    }
    return A().scratch.get();
}

// Whether the record's current cell can take an image of W x H again.
bool cell_reusable(const SpriteRecord& record, int32_t W, int32_t H) {
    // The index alone is not enough, since the slot may have been freed and filled by another
    // page; the texture pointer tells whether it is still the page this cell came from.
    if (!live_page(record.page) || A().pages[record.page].texture != record.texture) return false;
    const AtlasPage& page = A().pages[record.page];
    const int32_t P = gfx_effective_page_size();
    // A sprite on a shared page of a size no longer in use is refused here, so its next
    // preparation moves it to a page of the current size.
    const bool right_kind = page.dedicated || (page.packer.width == P && page.packer.height == P);
    // A larger cell will do: one of 66 x 66 made for a 64 x 64 image also takes a 32 x 32 one.
    return right_kind && record.cell_width >= W + 2 && record.cell_height >= H + 2;
}

// Writes a finished cell buffer (the image of W x H at (1, 1) with its
// border, `cell` big) into the record's cell, or into a new cell when
// `reused` is false, and fills in the record.
bool upload(SpriteRecord& record, const uint8_t* bordered, int32_t W, int32_t H, bool reused, AtlasRect cell,
            const RasterBake& info, uint64_t file_bytes, int64_t mtime, int32_t handle) {
    // Read before the record is filled in, because the new raster size would make each load look
    // like a replacement in the log.
    const bool replace = record.raster_width >= 1 && record.raster_height >= 1;
    int32_t page_index = record.page;
    if (!reused && !allocate_cell(W, H, page_index, cell)) {
        SDL_Log("gfx_load_sprite: SDL atlas allocation/upload failed: %s", SDL_GetError());
        return false;
    }
    AtlasPage& page = A().pages[page_index];
    const SDL_Rect rect{cell.x, cell.y, cell.w, cell.h};
    if (!SDL_UpdateTexture(page.texture, &rect, bordered, cell.w * 4)) {
        // Only a cell taken in this call is returned. A reused one still belongs to the record.
        if (!reused) give_back(page_index, cell);
        SDL_Log("gfx_load_sprite: SDL atlas allocation/upload failed: %s", SDL_GetError());
        return false;
    }
    // Adds to the marks already on these blocks, so a smaller image in a reused cell may trim less
    // than it could.
    coverage_mark(coverage(), page_index, cell.x, cell.y, cell.w, cell.h, bordered);
    // The old cell goes back only after the new one is filled, so a failure above leaves the
    // record with its previous image. Since the new cell is already counted, giving back the old
    // one on the same page cannot bring live_cells to 0 and reset the packer under it.
    if (!reused && live_page(record.page) && A().pages[record.page].texture == record.texture) {
        give_back(record.page, AtlasRect{record.cell_x, record.cell_y, record.cell_width, record.cell_height});
    }
    const float pw = static_cast<float>(page.packer.width), ph = static_cast<float>(page.packer.height);
    record.raster_width = W;
    record.raster_height = H;
    record.required_width = W;
    record.required_height = H;
    record.source_width = info.source_width;
    record.source_height = info.source_height;
    record.underprovisioned = info.underprovisioned ? 1 : 0;
    record.decoded_bytes = info.decoded_bytes;
    record.prepared_bytes = static_cast<uint64_t>(W) * H * 4;
    record.failed_raster_width = record.failed_raster_height = 0;
    record.page = page_index;
    record.cell_x = cell.x;
    record.cell_y = cell.y;
    record.cell_width = cell.w;
    record.cell_height = cell.h;
    // The image starts one pixel inside the cell, and the texture coordinates leave the border
    // out. A 64 wide image in a cell at x = 1 on a 1024 page runs from 2/1024 to 66/1024.
    record.atlas_x = cell.x + 1;
    record.atlas_y = cell.y + 1;
    record.tex_left = static_cast<float>(record.atlas_x) / pw;
    record.tex_top = static_cast<float>(record.atlas_y) / ph;
    record.tex_right = static_cast<float>(record.atlas_x + W) / pw;
    record.tex_bottom = static_cast<float>(record.atlas_y + H) / ph;
    record.texture = page.texture;
    record.modification_time = mtime;
    record.needs_preparation = 0;
    // These record the surface and renderer generations the image was prepared under.
    record.resource_surface_generation = gfx_surface_generation();
    record.resource_renderer_generation = gfx_renderer_generation();
    if (record.underprovisioned) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION,
                    "Kelvra sprite source underprovisioned: status=source-underprovisioned path=%s logical=%dx%d "
                    "required=%dx%d prepared=%dx%d source=%dx%d decoded_bytes=%llu prepared_bytes=%llu",
                    path_or_unknown(record), record.logical_width, record.logical_height, W, H, W, H,
                    record.source_width, record.source_height, static_cast<unsigned long long>(record.decoded_bytes),
                    static_cast<unsigned long long>(record.prepared_bytes));
    }
    if (gfx_sprite_logging()) {
        SDL_Log("Kelvra resource preparation: kind=sprite event=%s status=%s handle=%d path=%s logical=%dx%d "
                "required=%dx%d prepared=%dx%d source=%dx%d source_bytes=%llu decoded_bytes=%llu prepared_bytes=%llu "
                "density_generation=%d",
                replace ? "replace" : "initial", record.underprovisioned ? "source-underprovisioned" : "ready", handle,
                path_or_unknown(record), record.logical_width, record.logical_height, W, H, W, H, record.source_width,
                record.source_height, static_cast<unsigned long long>(file_bytes),
                static_cast<unsigned long long>(record.decoded_bytes),
                static_cast<unsigned long long>(record.prepared_bytes), gfx_display().density_generation);
    }
    return true;
}

}  // namespace

// Refused while a page is live, because shared pages are matched by the size in force. Freed
// entries in the table do not count.
bool gfx_set_atlas_page_size(int32_t size) {
    if (!power_of_two_in_range(size)) return false;
    for (int32_t i = 0; i < A().page_count; ++i) {
        if (A().pages[i].texture != nullptr) return false;
    }
    gfx_ctx().settings.configured_page_size = size;
    return true;
}

int32_t gfx_effective_page_size() {
    const int32_t device_max = renderer_max_texture();
    int32_t limit = gfx_ctx().settings.configured_page_size;
    if (device_max > 0 && device_max < limit) limit = device_max;
    // Rounds the limit down to a power of two: a configured 4096 on a device that allows 3000
    // gives 2048. A device limit of 200 gives 128, which is below the minimum and ends in 0.
    int32_t size = 1;
    while (size * 2 <= limit) size *= 2;
    if (!power_of_two_in_range(gfx_ctx().settings.configured_page_size) || size < kMinPageSize) {
        SDL_SetError("sprite atlas page size cannot satisfy device limit: configured=%d device_max=%d minimum=%d",
                     gfx_ctx().settings.configured_page_size, device_max, kMinPageSize);
        return 0;
    }
    return size;
}

int32_t gfx_atlas_page_count() { return A().page_count; }

const AtlasPage* gfx_atlas_page(int32_t index) { return live_page(index) ? &A().pages[index] : nullptr; }

// Both sides use the same ratio and multiplier, so the logical size alone sets the proportions.
void gfx_sprite_target(const SpriteRecord& record, double multiplier, int32_t& W, int32_t& H) {
    const GfxRatio ratio = gfx_sprite_raster_ratio();
    W = gfx_target_raster_size(record.logical_width, ratio.n, ratio.d, multiplier);
    H = gfx_target_raster_size(record.logical_height, ratio.n, ratio.d, multiplier);
}

// Checks the limits, decodes into the scratch buffer, finishes the border and hands the result to
// upload, which alone changes the record. Each early return therefore leaves the record and its
// image as they were.
bool gfx_prepare_sprite(SpriteRecord& record, int32_t handle) {
    if (record.path == nullptr || gfx_renderer() == nullptr) return false;
    read_limits();
    int32_t W = 0, H = 0;
    gfx_sprite_target(record, record.sampling_multiplier, W, H);
    if (W < 1 || H < 1) return false;
    // The size limits come before any file access or allocation, so an oversized request costs
    // nothing.
    if (W > A().max_dimension || H > A().max_dimension) {
        SDL_Log("gfx_load_sprite: sprite_dimensions_exceeded requested=%dx%d limit=%d", W, H, A().max_dimension);
        return false;
    }
    // Multiplied in 64 bits: 65536 x 65536 is 4294967296, which does not fit in 32.
    const unsigned long long pixel_count = static_cast<unsigned long long>(W) * static_cast<unsigned long long>(H);
    if (pixel_count > static_cast<unsigned long long>(A().max_pixels)) {
        SDL_Log("gfx_load_sprite: sprite_pixels_exceeded requested=%llu limit=%d", pixel_count, A().max_pixels);
        return false;
    }
    FsInfo info;
    if (!fs_info(record.path, &info) || info.kind != FsKind::kRegular) {
        SDL_Log("gfx_load_sprite: sprite_file_unreadable path=%s", record.path);
        return false;
    }
    const auto file_bytes = static_cast<unsigned long long>(info.size);
    if (file_bytes > static_cast<unsigned long long>(A().max_file_bytes)) {
        SDL_Log("gfx_load_sprite: sprite_file_too_large bytes=%llu limit=%d", file_bytes, A().max_file_bytes);
        return false;
    }
    // Decided before decoding because the buffer must have the cell's width, and a reused cell may
    // be wider than W + 2.
    const bool reused = cell_reusable(record, W, H);
    // A new cell has no position yet; allocate_cell supplies it in upload. Its size is already the
    // W + 2 by H + 2 the packer will return, so the row length of the buffer matches the rectangle
    // uploaded.
    const AtlasRect cell = reused ? AtlasRect{record.cell_x, record.cell_y, record.cell_width, record.cell_height}
                                  : AtlasRect{0, 0, W + 2, H + 2};
    // A raster file is decoded before the cell buffer is taken, and the
    // buffer of the previous sprite is let go first: decoding a large sheet
    // is the peak of start-up memory, and the two need not overlap.
    const bool svg = ends_with_svg(record.path);
    SDL_Surface* decoded = nullptr;
    if (!svg) {
        gfx_atlas_loading_done();
        decoded = bake_raster_decode(record.path);
    }
    // Decoded (or fitted) straight into the cell buffer, at (1, 1), and
    // finished there.
    const size_t stride = static_cast<size_t>(cell.w) * 4;
    // Null stands for two failures, a file that could not be decoded and a buffer that could not
    // be allocated. Only the second prints the memory message; both end at the check of baked.
    uint8_t* bordered = svg || decoded != nullptr ? scratch_of(stride * static_cast<size_t>(cell.h)) : nullptr;
    RasterBake bake;
    bool baked = false;
    if (bordered == nullptr) {
        if (svg || decoded != nullptr) {
            std::fprintf(stderr, "gfx_load_sprite: OOM allocating %d x %d cell for %s\n", cell.w, cell.h, record.path);
        }
    } else if (svg) {
        // One row plus one 4 byte pixel into the buffer is (1, 1). For a cell 66 wide the stride
        // is 264 and the image starts at byte 268.
        baked = bake_svg_into(record.path, W, H, bordered + stride + 4, stride);
    } else {
        baked = bake_raster_fit(decoded, record.path, W, H, bordered + stride + 4, stride, bake);
    }
    // SDL ignores a null surface, so the SVG path needs no branch of its own.
    SDL_DestroySurface(decoded);
    if (!baked) {
        SDL_Log("gfx_load_sprite: failed to bake %s at logical=%dx%d raster=%dx%d", record.path, record.logical_width,
                record.logical_height, W, H);
        return false;
    }
    // Must run before upload, which copies the whole cell with its border to the texture and reads
    // the same bytes for coverage.
    gfx_finish_cell(bordered, cell.w, cell.h, W, H, gfx_texture_layout(gfx_renderer()).bgra);
    return upload(record, bordered, W, H, reused, cell, bake, file_bytes, info.modified_seconds, handle);
}

void gfx_release_sprite_cell(SpriteRecord& record) {
    // If the slot now holds a different page, the cell went with the old one, and giving it back
    // would free space on a page it was never taken from.
    if (live_page(record.page) && A().pages[record.page].texture == record.texture) {
        give_back(record.page, AtlasRect{record.cell_x, record.cell_y, record.cell_width, record.cell_height});
    }
    // With the page at -1 a second call gives nothing back, and the next preparation has to take a
    // new cell.
    record.page = -1;
    record.texture = nullptr;
}

// Returns the context's own record, which callers must not free. It is built again when the page
// it points to is gone or its slot holds another texture; null means no renderer or no page could
// be had.
SpriteRecord* gfx_fallback_sprite() {
    if (A().fallback_ready && live_page(A().fallback.page) && A().pages[A().fallback.page].texture == A().fallback.texture) {
        return &A().fallback;
    }
    if (gfx_renderer() == nullptr) return nullptr;
    const int32_t P = gfx_effective_page_size();
    if (P < 1) return nullptr;
    int32_t index = -1;
    for (int32_t i = 0; i < A().page_count && index < 0; ++i) {
        // A page already in use is preferred to a new one. Shared pages are square, so matching
        // the width is enough for dividing by P on both axes below.
        if (A().pages[i].texture != nullptr && !A().pages[i].dedicated && A().pages[i].packer.width == P) index = i;
    }
    if (index < 0) index = create_page(P, P, false);
    if (index < 0) return nullptr;
    const AtlasPage& page = A().pages[index];
    A().fallback = SpriteRecord{};
    A().fallback.logical_width = A().fallback.logical_height = 2;
    A().fallback.raster_width = A().fallback.raster_height = 2;
    // No cell is taken for the checker: it sits in the strip the packer never allocates, so
    // live_cells does not count it.
    A().fallback.page = index;
    A().fallback.atlas_x = page.fallback_x;
    A().fallback.atlas_y = page.fallback_y;
    A().fallback.tex_left = static_cast<float>(page.fallback_x) / static_cast<float>(P);
    A().fallback.tex_top = static_cast<float>(page.fallback_y) / static_cast<float>(P);
    A().fallback.tex_right = static_cast<float>(page.fallback_x + 2) / static_cast<float>(P);
    A().fallback.tex_bottom = static_cast<float>(page.fallback_y + 2) / static_cast<float>(P);
    A().fallback.texture = page.texture;
    A().fallback.live = 1;
    A().fallback.sampling_multiplier = 1.0;
    A().fallback.resource_surface_generation = gfx_surface_generation();
    A().fallback.resource_renderer_generation = gfx_renderer_generation();
    A().fallback_ready = true;
    return &A().fallback;
}


void gfx_atlas_loading_done() {
    // The pointer and the size are cleared together, because scratch_of trusts scratch_bytes and
    // would otherwise return null for a request that seems to fit.
    A().scratch.reset();
    A().scratch_bytes = 0;
}
