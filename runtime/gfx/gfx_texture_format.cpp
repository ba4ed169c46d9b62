// Texture pixel layout (see gfx_texture_format.h).
#include "gfx_texture_format.h"

GfxTextureLayout gfx_texture_layout(SDL_Renderer* renderer) {
    const GfxTextureLayout rgba{SDL_PIXELFORMAT_RGBA32, false};
    if (renderer == nullptr) return rgba;
    const auto* formats = static_cast<const SDL_PixelFormat*>(
        SDL_GetPointerProperty(SDL_GetRendererProperties(renderer), SDL_PROP_RENDERER_TEXTURE_FORMATS_POINTER, nullptr));
    if (formats == nullptr) return rgba;
    bool takes_bgra = false;
    // The list ends at SDL_PIXELFORMAT_UNKNOWN. RGBA wins wherever it stands, so a BGRA entry is
    // only remembered until the end: BGRA followed by RGBA still gives RGBA.
    for (const SDL_PixelFormat* f = formats; *f != SDL_PIXELFORMAT_UNKNOWN; ++f) {
        if (*f == SDL_PIXELFORMAT_RGBA32) return rgba;
        if (*f == SDL_PIXELFORMAT_BGRA32) takes_bgra = true;
    }
    return takes_bgra ? GfxTextureLayout{SDL_PIXELFORMAT_BGRA32, true} : rgba;
}
