// The sprite table (see sprite_table.h).
#include "sprite_table.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "atlas_pages.h"
#include "gfx_context.h"
#include "kelvra_guest_abi.h"
#include "state_registry.h"
#include "sprite_request.h"

namespace {

// Keeps sprites in one growable array and hands out integers that pack slot and generation, so a
// handle kept after its sprite is gone no longer matches. Loading first looks for a live record
// with the same resolved path and logical size and raises its count; otherwise it takes a free
// slot, growing the array if needed, and prepares the image. The last release frees the slot under
// the next generation. Growth may move the array, so a record pointer must not be kept across a
// load.
constexpr int32_t kGenerationModulo = 2048;
constexpr int32_t kFirstGrowth = 256;

GfxSpriteState& T() { return gfx_ctx().sprites; }

// Read once. A value outside 1 to kSpriteSlotLimit, 0 included, gives the full limit, which keeps
// slot + 1 within a handle's 20 bits for it.
void read_switches() {
    if (T().switches_read) return;
    const int32_t configured = gfx_read_switch("KELVRA_GFX_MAX_SPRITES", 0, 0, 1073741823);
    T().limit = configured >= 1 && configured <= kSpriteSlotLimit ? configured : kSpriteSlotLimit;
    T().switches_read = true;
}

// Doubles from kFirstGrowth: at the full limit, 256, 512 and so on to 524288, which is above half
// of 1048575 and so goes straight to the limit. When realloc fails, the old array stays in use.
bool grow() {
    if (T().size >= T().limit) return false;
    int32_t next = T().size == 0 ? kFirstGrowth : (T().size > T().limit / 2 ? T().limit : T().size * 2);
    if (next > T().limit) next = T().limit;
    auto* grown = static_cast<SpriteRecord*>(std::realloc(T().records, sizeof(SpriteRecord) * static_cast<size_t>(next)));
    if (grown == nullptr) return false;
    std::memset(grown + T().size, 0, sizeof(SpriteRecord) * static_cast<size_t>(next - T().size));
    T().records = grown;
    T().size = next;
    return true;
}

// Slot + 1 fills the low 20 bits and the generation the 11 above: slot 4 at generation 3 gives 5 +
// 3145728 = 3145733. The + 1 keeps 0 free for failure, and the largest handle is still a positive
// int32_t.
int32_t handle_of(int32_t slot) {
    if (slot < 0 || slot > kSpriteSlotLimit - 1) return 0;
    return (slot + 1) | (T().records[slot].generation << 20);
}

// Generation and retired belong to the slot and must outlive its sprite: losing them would let old
// handles match again.
void clear_keeping_generation(SpriteRecord& r) {
    const int32_t generation = r.generation;
    const int32_t retired = r.retired;
    r = SpriteRecord{};
    r.generation = generation;
    r.retired = retired;
    r.page = -1;
}

bool needs_new_raster(const SpriteRecord& r) {
    int32_t W = 0, H = 0;
    gfx_sprite_target(r, r.sampling_multiplier, W, H);
    return W != r.raster_width || H != r.raster_height;
}

}  // namespace

int32_t gfx_load_sprite(const char* path, int32_t logical_width, int32_t logical_height) {
    if (path == nullptr || path[0] == '\0' || logical_width < 1 || logical_height < 1) return 0;
    if (gfx_window() == nullptr || gfx_renderer() == nullptr) return 0;
    read_switches();
    char resolved[1024];
    if (!gfx_resolve_path(path, resolved, sizeof resolved)) {
        SDL_SetError("Sprite path could not be resolved: %s", path);
        SDL_Log("gfx_load_sprite: could not resolve %s", path);
        return 0;
    }
    for (int32_t s = 0; s < T().size; ++s) {
        SpriteRecord& r = T().records[s];
        if (!r.live || r.path == nullptr || r.logical_width != logical_width || r.logical_height != logical_height ||
            std::strcmp(r.path, resolved) != 0) {
            continue;
        }
        const int32_t was_marked = r.needs_preparation;
        // The record found may hold a raster of another size or be marked already; either way it
        // is prepared before it is shared. On failure the mark goes back and the count stays, so
        // earlier holders are unaffected.
        if (needs_new_raster(r)) r.needs_preparation = 1;
        if (r.needs_preparation && !gfx_prepare_sprite(r, handle_of(s))) {
            r.needs_preparation = was_marked;
            SDL_SetError("Sprite failed to reload: %s", resolved);
            return 0;
        }
        if (r.reference_count >= 2147483647) return 0;
        ++r.reference_count;
        return handle_of(s);
    }
    if (T().size == 0 && !grow()) {
        SDL_Log("gfx_load_sprite: sprite table allocation failed for %s", resolved);
        return 0;
    }
    int32_t slot = -1;
    for (int32_t s = 0; s < T().size && slot < 0; ++s) {
        if (!T().records[s].live && !T().records[s].retired) slot = s;
    }
    if (slot < 0) {
        const int32_t old_size = T().size;
        if (grow()) slot = old_size;
    }
    if (slot < 0) {
        SDL_Log("gfx_load_sprite: sprite table full for %s sprites=%d capacity=%d limit=%d", resolved, T().live, T().size,
                T().limit);
        return 0;
    }
    if (slot > kSpriteSlotLimit - 1) return 0;
    SpriteRecord& r = T().records[slot];
    clear_keeping_generation(r);
    r.path = SDL_strdup(resolved);
    if (r.path == nullptr) return 0;
    r.logical_width = logical_width;
    r.logical_height = logical_height;
    // Live before preparation, so the handle passed along already resolves. The table's live count
    // waits for success, and a failed slot keeps its generation because its handle was never
    // returned.
    r.live = 1;
    r.reference_count = 1;
    r.sampling_multiplier = 1.0;
    if (!gfx_prepare_sprite(r, handle_of(slot))) {
        SDL_SetError("Sprite failed to load: %s", path);
        SDL_Log("gfx_load_sprite: failed path=%s resolved=%s", path, resolved);
        SDL_free(r.path);
        clear_keeping_generation(r);
        return 0;
    }
    ++T().live;
    const int32_t handle = handle_of(slot);
    if (gfx_sprite_logging()) {
        SDL_Log("gfx_load_sprite: %s (%dx%d) -> handle=%d raster=%dx%d backend=%s page=%d pages=%d sprites=%d/%d",
                resolved, logical_width, logical_height, handle, r.raster_width, r.raster_height, "sdl", r.page,
                gfx_atlas_page_count(), T().live, T().size);
    }
    return handle;
}

SpriteRecord* gfx_lookup_sprite(int32_t handle) {
    if (handle <= 0) return nullptr;
    const int32_t slot = (handle & 0xFFFFF) - 1;
    const int32_t generation = (handle >> 20) & 0x7FF;
    if (slot < 0 || slot >= T().size) return nullptr;
    SpriteRecord& r = T().records[slot];
    return r.live && r.generation == generation ? &r : nullptr;
}

int32_t gfx_sprite_handle_of(const SpriteRecord& record) {
    if (T().records == nullptr || &record < T().records || &record >= T().records + T().size) return 0;
    return handle_of(static_cast<int32_t>(&record - T().records));
}

void gfx_release_sprite(int32_t handle) {
    SpriteRecord* r = gfx_lookup_sprite(handle);
    if (r == nullptr) return;
    if (r->reference_count >= 2) {
        --r->reference_count;
        return;
    }
    gfx_release_sprite_cell(*r);
    SDL_free(r->path);
    // Stepping from generation 2047 wraps to 0 and retires the slot, which loading then passes
    // over: another sprite there would repeat handles already given out.
    const int32_t generation = (r->generation + 1) % kGenerationModulo;
    *r = SpriteRecord{};
    r->generation = generation;
    r->retired = generation == 0 ? 1 : 0;
    r->page = -1;
    --T().live;
}

int32_t gfx_note_sprite_scale(SpriteRecord& r, double m) {
    if (r.path == nullptr || !std::isfinite(m) || m <= r.sampling_multiplier) return 0;
    int32_t W = 0, H = 0;
    gfx_sprite_target(r, m, W, H);
    // A target size that just failed is not tried again, which spares a caller that keeps asking a
    // decode each time.
    if (W == r.failed_raster_width && H == r.failed_raster_height) return 0;
    const double old_multiplier = r.sampling_multiplier;
    const int32_t old_mark = r.needs_preparation;
    r.sampling_multiplier = m;
    r.needs_preparation = 1;
    if (gfx_prepare_sprite(r, gfx_sprite_handle_of(r))) return 1;
    // needs_new_raster reads the multiplier, so leaving the new one here would make later loads of
    // this sprite retry the size that failed.
    r.sampling_multiplier = old_multiplier;
    r.needs_preparation = old_mark;
    r.failed_raster_width = W;
    r.failed_raster_height = H;
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION,
                "Kelvra sprite physical preparation failed: path=%s logical=%dx%d sampling_multiplier=%.6f", r.path,
                r.logical_width, r.logical_height, m);
    return 0;
}

int32_t gfx_live_sprite_count() { return T().live; }
int32_t gfx_sprite_table_size() { return T().size; }

// fn may release the sprite it is given, as the loop goes by slot, but must not load one: growth
// could move the array under its record.
void gfx_for_each_sprite(void (*fn)(SpriteRecord&, int32_t, void*), void* context) {
    for (int32_t s = 0; s < T().size; ++s) {
        if (T().records[s].live) fn(T().records[s], handle_of(s), context);
    }
}

// ---- the guest's request -------------------------------------------------------------

int32_t gfx_request_sprite(uint32_t object_key, int32_t index, int32_t count, uint32_t path_key, int32_t width,
                           int32_t height) {
    gfx_before_resource_request();
    return sprite_request_apply(object_key, index, count, path_key, width, height, gfx_load_sprite, gfx_release_sprite);
}
