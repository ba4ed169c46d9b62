// kelvra_art_bake: rasterises SVG art sources into PNG files through the
// game's own vector path (the same rasteriser the sprite loader uses), so a
// committed PNG looks exactly like its source would when loaded as SVG.
//
//   kelvra_art_bake SOURCE.svg OUTPUT.png WIDTH HEIGHT [SOURCE OUTPUT WIDTH HEIGHT]...
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sprite_bake.h"

namespace {

int bake_one(const char* source, const char* output, int32_t w, int32_t h) {
    std::vector<uint8_t> pixels;
    if (!bake_svg_to_rgba_sized(source, w, h, pixels)) return 1;
    SDL_Surface* surface = SDL_CreateSurfaceFrom(w, h, SDL_PIXELFORMAT_ABGR8888, pixels.data(), w * 4);
    if (surface == nullptr) {
        std::fprintf(stderr, "kelvra_art_bake: SDL_CreateSurfaceFrom failed: %s\n", SDL_GetError());
        return 1;
    }
    const bool saved = IMG_SavePNG(surface, output);
    SDL_DestroySurface(surface);
    if (!saved) {
        std::fprintf(stderr, "kelvra_art_bake: IMG_SavePNG failed for %s: %s\n", output, SDL_GetError());
        return 1;
    }
    std::printf("%s -> %s (%dx%d)\n", source, output, w, h);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 1) % 4 != 0) {
        std::fprintf(stderr, "usage: kelvra_art_bake SOURCE.svg OUTPUT.png WIDTH HEIGHT [...]\n");
        return 2;
    }
    int failures = 0;
    for (int i = 1; i + 3 < argc; i += 4) {
        const long w = std::strtol(argv[i + 2], nullptr, 10), h = std::strtol(argv[i + 3], nullptr, 10);
        if (w < 1 || h < 1 || w > 16384 || h > 16384) {
            std::fprintf(stderr, "kelvra_art_bake: bad size %sx%s for %s\n", argv[i + 2], argv[i + 3], argv[i]);
            ++failures;
            continue;
        }
        failures += bake_one(argv[i], argv[i + 1], static_cast<int32_t>(w), static_cast<int32_t>(h));
    }
    return failures == 0 ? 0 : 1;
}
