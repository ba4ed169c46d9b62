// The sprite table: handles with generations, loading with reuse by
// reference count, release, lookup, sampling multipliers, density
// re-preparation and the development asset watcher.
#pragma once

#include <cstdint>

#include "sprite_record.h"

inline constexpr int32_t kSpriteSlotLimit = 1048575;

int32_t gfx_load_sprite(const char* path, int32_t logical_width, int32_t logical_height);
void gfx_release_sprite(int32_t handle);
// The live record a handle names, or null.
SpriteRecord* gfx_lookup_sprite(int32_t handle);
// Raises the sampling multiplier and prepares again; 1 when it did.
int32_t gfx_note_sprite_scale(SpriteRecord& record, double multiplier);
// The handle of a record in the table (0 for the fallback or an unknown record).
int32_t gfx_sprite_handle_of(const SpriteRecord& record);

int32_t gfx_live_sprite_count();
int32_t gfx_sprite_table_size();
// Calls fn for every live record (with its handle).
void gfx_for_each_sprite(void (*fn)(SpriteRecord& record, int32_t handle, void* context), void* context);

// The asset watcher: started when KELVRA_GFX_WATCH_ASSETS begins with "1",
// or, when that is absent or empty, when KELVRA_DEV begins with "1".
void gfx_watch_start(const char* asset_root);
void gfx_watch_stop();
// The frame-start poll: prepares again every sprite whose file changed.
void gfx_watch();
