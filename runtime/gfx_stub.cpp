// Stand-in for the graphics layer until it lands: frames are not drawn, the
// window is only cleared and presented so that it shows and paces.
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_render.h>

#include "gfx_hooks.h"
#include "window.h"

namespace {
bool g_overlay = false;
}

int32_t gfx_set_sprite_atlas_page_size(int32_t size) {
    if (size < 256 || size > 4096 || (size & (size - 1)) != 0) return 0;
    return 1;
}

void gfx_submit_frame(SDL_Renderer* renderer, const int32_t*, const float*, const uint8_t*) {
    if (renderer != nullptr) {
        SDL_SetRenderDrawColor(renderer, 204, 230, 247, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    window_frame_presented();
}

void gfx_shutdown() {
    window_destroy();
    SDL_Log("Kelvra graphics shutdown");
}

void gfx_lifecycle_event(uint32_t) {}
void gfx_device_reset_event(uint32_t) {}
void gfx_overlay_toggle() { g_overlay = !g_overlay; }
bool gfx_overlay_visible() { return g_overlay; }
void gfx_overlay_timings(uint64_t, uint64_t) {}
void gfx_density_changed() {}
void gfx_font_ratio_changed() {}
void gfx_sprite_ratio_changed() {}
