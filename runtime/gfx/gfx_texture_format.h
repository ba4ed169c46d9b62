// The pixel format atlas pages and font atlases are made in. Their pixels
// are RGBA bytes; a renderer that does not store that layout itself (SDL's
// software renderer on a 24-bit X display keeps B, G, R, A) would convert
// every uploaded pixel into the layout it does store. Textures are made in
// the stored layout instead and filled in that byte order, which holds the
// same colours, so drawing gives the same pixels without the conversion.
#pragma once

#include <SDL3/SDL.h>

struct GfxTextureLayout {
    SDL_PixelFormat format;  // SDL_PIXELFORMAT_RGBA32 or SDL_PIXELFORMAT_BGRA32
    bool bgra;               // bytes in B, G, R, A order
};

// RGBA bytes when the renderer takes them as they are (or says nothing of
// its formats), else B, G, R, A bytes when it takes those.
GfxTextureLayout gfx_texture_layout(SDL_Renderer* renderer);
