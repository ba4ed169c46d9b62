// Renderer, display metrics and generations for graphics (see gfx_context.h).
#include "gfx_context.h"

#include <cstring>

#include "fonts.h"
#include "sprite_table.h"

namespace {

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
GfxDisplay g_display{};
GfxRatio g_sprite_ratio{1, 1};
GfxRatio g_font_ratio{2, 1};
GfxPathResolver g_resolver = nullptr;

GfxRatio sprite_ratio_of(const GfxDisplay& d) {
    if (!d.measured) return {1, 1};
    return gfx_display_ratio(d.viewport_width, d.viewport_height, d.logical_width, d.logical_height, 1);
}

}  // namespace

void gfx_attach(SDL_Window* window, SDL_Renderer* renderer) {
    g_window = window;
    g_renderer = renderer;
    gfx_mark_fonts_for_rebake();  // fonts loaded without a renderer get their atlas texture
}

SDL_Renderer* gfx_renderer() { return g_renderer; }
SDL_Window* gfx_window() { return g_window; }

void gfx_set_display(const GfxDisplay& display) {
    const GfxRatio sprite = sprite_ratio_of(display);
    const GfxRatio font = gfx_display_ratio(display.viewport_width, display.viewport_height, display.logical_width,
                                            display.logical_height, 2);
    const bool density_changed = display.density_generation != g_display.density_generation;
    const bool sprite_changed = sprite.n != g_sprite_ratio.n || sprite.d != g_sprite_ratio.d;
    const bool font_changed = font.n != g_font_ratio.n || font.d != g_font_ratio.d;
    g_display = display;
    g_sprite_ratio = sprite;
    g_font_ratio = font;
    if (density_changed || sprite_changed) gfx_mark_sprites_for_preparation();
    if (density_changed || font_changed) gfx_mark_fonts_for_rebake();
}

const GfxDisplay& gfx_display() { return g_display; }
GfxRatio gfx_sprite_raster_ratio() { return g_sprite_ratio; }
GfxRatio gfx_font_raster_ratio() { return g_font_ratio; }

uint32_t gfx_surface_generation() { return 1; }
uint32_t gfx_renderer_generation() { return 1; }

bool gfx_sprite_logging() {
    const char* v = SDL_getenv("KELVRA_GFX_LOG_SPRITES");
    return v != nullptr && v[0] == '1';
}

int32_t gfx_read_switch(const char* name, int32_t fallback, int32_t lo, int32_t hi) {
    char message[256];
    const int32_t value = gfx_parse_switch(name, SDL_getenv(name), fallback, lo, hi, message, sizeof message);
    if (message[0] != '\0') SDL_Log("%s", message);
    return value;
}

void gfx_set_path_resolver(GfxPathResolver resolver) { g_resolver = resolver; }

bool gfx_resolve_path(const char* path, char* out, size_t capacity) {
    return g_resolver != nullptr && path != nullptr && g_resolver(path, out, capacity);
}

void gfx_context_reset() {
    g_window = nullptr;
    g_renderer = nullptr;
    g_display = GfxDisplay{};
    g_sprite_ratio = {1, 1};
    g_font_ratio = {2, 1};
}
