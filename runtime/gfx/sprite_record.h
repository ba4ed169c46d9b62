// One sprite: its source, its sizes and where its image lives in the atlas.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

// The most sprite slots the table grows to.
inline constexpr int32_t kSpriteSlotLimit = 1048575;

struct SpriteRecord {
    char* path;  // resolved absolute path, owned; null for the fallback sprite
    int32_t raster_width, raster_height;
    int32_t logical_width, logical_height;
    int32_t required_width, required_height;
    int32_t source_width, source_height;
    int32_t underprovisioned;
    uint64_t decoded_bytes;
    uint64_t prepared_bytes;
    double sampling_multiplier;
    double frame_multiplier;
    uint64_t frame_stamp;
    int32_t failed_raster_width, failed_raster_height;
    int32_t page;
    int32_t atlas_x, atlas_y;
    int32_t cell_x, cell_y, cell_width, cell_height;
    float tex_left, tex_top, tex_right, tex_bottom;
    int64_t modification_time;
    SDL_Texture* texture;
    int32_t live;
    int32_t reference_count;
    int32_t needs_preparation;
    int32_t generation;
    uint32_t resource_surface_generation, resource_renderer_generation;
    int32_t retired;
};
