// One atlas page as the graphics context keeps it: the texture, its packer,
// the reserved white block and fallback image, and whether one sprite has the
// page to itself.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "atlas_packer.h"

inline constexpr int32_t kAtlasPageCapacity = 256;

struct AtlasPage {
    SDL_Texture* texture;  // null: the entry is free
    AtlasPacker packer;
    int32_t white_x, white_y;
    int32_t fallback_x, fallback_y;
    int32_t dedicated;
};
