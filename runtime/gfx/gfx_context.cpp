// The graphics context (see gfx_context.h).
#include "gfx_context.h"

#include <cstdlib>
#include <new>

namespace {

// The one graphics context of the process. Graphics is driven from the
// main thread only (the watcher's thread touches nothing but its atomic
// flag), and the SDL callbacks it is reached from carry no user pointer, so
// it is a single static object rather than something handed around.
GfxContext g_gfx;

// Destroys a part and makes it again in place: parts that hold a lock, an
// atomic or a thread cannot be assigned, and large parts are not copied
// through the stack.
template <typename T>
void remake(T& part) {
    part.~T();
    new (&part) T();
}

GfxRatio sprite_ratio_of(const GfxDisplay& d) {
    if (!d.measured) return {1, 1};
    return gfx_display_ratio(d.viewport_width, d.viewport_height, d.logical_width, d.logical_height, 1);
}

// A font keeps its file and metrics and is baked again at its next use.
void drop_font_texture(FontSlot& f) {
    if (f.texture != nullptr) SDL_DestroyTexture(f.texture);
    f.texture = nullptr;
    if (f.loaded) f.needs_rebake = 1;
}

void release_textures_and_memory(GfxContext& c) {
    for (int32_t i = 0; i < c.atlas.page_count; ++i) {
        if (c.atlas.pages[i].texture != nullptr) SDL_DestroyTexture(c.atlas.pages[i].texture);
    }
    for (FontSlot& f : c.fonts.slots) {
        if (f.texture != nullptr) SDL_DestroyTexture(f.texture);
        std::free(f.bytes);
    }
    if (c.fonts.notice.texture != nullptr) SDL_DestroyTexture(c.fonts.notice.texture);
    std::free(c.fonts.notice.bytes);
    for (int32_t s = 0; s < c.sprites.size; ++s) SDL_free(c.sprites.records[s].path);
    std::free(c.sprites.records);
}

}  // namespace

GfxContext& gfx_ctx() { return g_gfx; }

void gfx_context_release() {
    GfxContext& c = g_gfx;
    release_textures_and_memory(c);
    remake(c.link);
    remake(c.display);
    remake(c.device);
    remake(c.atlas);
    remake(c.sprites);
    remake(c.fonts);
    remake(c.draw);
    remake(c.counters);
    remake(c.capture);
    remake(c.overlay);
    remake(c.watch);
    remake(c.render_test);
}

void gfx_context_reset() { gfx_context_release(); }

void gfx_context_invalidate_textures() {
    GfxContext& c = g_gfx;
    for (int32_t i = 0; i < c.atlas.page_count; ++i) {
        if (c.atlas.pages[i].texture != nullptr) SDL_DestroyTexture(c.atlas.pages[i].texture);
        c.atlas.pages[i] = AtlasPage{};
    }
    c.atlas.page_count = 0;
    coverage_reset(c.atlas.coverage);
    c.atlas.fallback = SpriteRecord{};
    c.atlas.fallback_ready = false;
    for (int32_t s = 0; s < c.sprites.size; ++s) {
        SpriteRecord& r = c.sprites.records[s];
        if (!r.live) continue;
        r.texture = nullptr;
        r.page = -1;
        r.needs_preparation = 1;
    }
    for (FontSlot& f : c.fonts.slots) drop_font_texture(f);
    drop_font_texture(c.fonts.notice);
    c.draw.usable = false;
}

void gfx_attach(SDL_Window* window, SDL_Renderer* renderer) {
    g_gfx.link.window = window;
    g_gfx.link.renderer = renderer;
    // Graphics is ready once it has a renderer to draw with.
    g_gfx.device.state = renderer != nullptr ? 1 : 0;
    g_gfx.device.state_before_background = 1;
    gfx_mark_fonts_for_rebake();  // fonts loaded without a renderer get their atlas texture
}

SDL_Renderer* gfx_renderer() { return g_gfx.link.renderer; }
SDL_Window* gfx_window() { return g_gfx.link.window; }

void gfx_set_display(const GfxDisplay& display) {
    GfxDisplayState& state = g_gfx.display;
    const GfxRatio sprite = sprite_ratio_of(display);
    const GfxRatio font = gfx_display_ratio(display.viewport_width, display.viewport_height, display.logical_width,
                                            display.logical_height, 2);
    const bool density_changed = display.density_generation != state.display.density_generation;
    const bool sprite_changed = sprite.n != state.sprite_ratio.n || sprite.d != state.sprite_ratio.d;
    const bool font_changed = font.n != state.font_ratio.n || font.d != state.font_ratio.d;
    state.display = display;
    state.sprite_ratio = sprite;
    state.font_ratio = font;
    if (density_changed || sprite_changed) gfx_mark_sprites_for_preparation();
    if (density_changed || font_changed) gfx_mark_fonts_for_rebake();
}

const GfxDisplay& gfx_display() { return g_gfx.display.display; }
GfxRatio gfx_sprite_raster_ratio() { return g_gfx.display.sprite_ratio; }
GfxRatio gfx_font_raster_ratio() { return g_gfx.display.font_ratio; }

uint32_t gfx_surface_generation() { return g_gfx.device.surface_generation; }
uint32_t gfx_renderer_generation() { return g_gfx.device.renderer_generation; }

void gfx_mark_sprites_for_preparation() {
    GfxSpriteState& sprites = g_gfx.sprites;
    for (int32_t s = 0; s < sprites.size; ++s) {
        if (sprites.records[s].live) sprites.records[s].needs_preparation = 1;
    }
}

void gfx_mark_fonts_for_rebake() {
    for (FontSlot& f : g_gfx.fonts.slots) {
        if (f.loaded) f.needs_rebake = 1;
    }
    if (g_gfx.fonts.notice.loaded) g_gfx.fonts.notice.needs_rebake = 1;
}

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

void gfx_set_path_resolver(GfxPathResolver resolver) { g_gfx.settings.resolver = resolver; }

void gfx_set_before_resource_request(void (*before)()) { g_gfx.settings.before_resource_request = before; }

void gfx_before_resource_request() {
    if (g_gfx.settings.before_resource_request != nullptr) g_gfx.settings.before_resource_request();
}

bool gfx_resolve_path(const char* path, char* out, size_t capacity) {
    const GfxPathResolver resolver = g_gfx.settings.resolver;
    return resolver != nullptr && path != nullptr && resolver(path, out, capacity);
}
