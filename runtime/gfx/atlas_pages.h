// Atlas pages: the page table with its textures, each page's reserved white
// block and fallback image, cell allocation, sprite preparation and upload.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "atlas_page.h"
#include "sprite_record.h"

// Accepts a power of two from 256 to 4096 while no page exists.
bool gfx_set_atlas_page_size(int32_t size);
// The page size in use: the configured size limited by the renderer, or 0
// (with the host's error text set) when that cannot be met.
int32_t gfx_effective_page_size();

int32_t gfx_atlas_page_count();  // entries in the table, free ones included
const AtlasPage* gfx_atlas_page(int32_t index);

// Decodes the record's file at its target raster size and uploads it.
// `handle` is only used in log lines. On failure the previous image stays.
bool gfx_prepare_sprite(SpriteRecord& record, int32_t handle);

// The record's raster target for its logical size and multiplier.
void gfx_sprite_target(const SpriteRecord& record, double multiplier, int32_t& W, int32_t& H);

// Gives the record's cell back when its texture is still its page's.
void gfx_release_sprite_cell(SpriteRecord& record);

// The 2 x 2 checker that bad handles draw, built on first need.
SpriteRecord* gfx_fallback_sprite();

// Start-up is over (the first frame with sprites is on screen): the buffer
// kept for preparing sprites one after another is given back. A later
// preparation takes a new one.
void gfx_atlas_loading_done();
