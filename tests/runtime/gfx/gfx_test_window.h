// A test's window for graphics. Opening: SDL's offscreen video driver, a
// window and the named renderer, a letterboxed logical size, and graphics
// attached to them. Closing: graphics shuts down first and releases what it
// holds, then the test destroys the renderer and window it made and stops
// the window system, as the game's window layer does.
#pragma once

#include <SDL3/SDL.h>

#include <string>

#include "gfx_submit.h"

struct GfxTestWindowSpec {
    const char* title;
    int width, height;                  // the window, in pixels
    int logical_width, logical_height;  // the letterboxed logical size
    const char* renderer;               // an SDL renderer name
    SDL_WindowFlags flags;
};

// "" when the window is open and graphics attached, else why not. When only
// the renderer is unavailable here, *renderer_missing is set and the window
// is closed again, so that the test can skip.
inline std::string open_gfx_window(const GfxTestWindowSpec& spec, SDL_Window*& window, SDL_Renderer*& renderer,
                                   bool* renderer_missing) {
    *renderer_missing = false;
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    if (!SDL_Init(SDL_INIT_VIDEO)) return std::string("SDL_Init: ") + SDL_GetError();
    window = SDL_CreateWindow(spec.title, spec.width, spec.height, spec.flags);
    if (window == nullptr) return std::string("SDL_CreateWindow: ") + SDL_GetError();
    renderer = SDL_CreateRenderer(window, spec.renderer);
    if (renderer == nullptr) {
        const std::string why = std::string("no ") + spec.renderer + " renderer here: " + SDL_GetError();
        SDL_DestroyWindow(window);
        window = nullptr;
        *renderer_missing = true;
        return why;
    }
    if (!SDL_SetRenderLogicalPresentation(renderer, spec.logical_width, spec.logical_height,
                                          SDL_LOGICAL_PRESENTATION_LETTERBOX)) {
        return std::string("SDL_SetRenderLogicalPresentation: ") + SDL_GetError();
    }
    gfx_attach(window, renderer);
    return "";
}

// Tells graphics the display is the window itself: logical, native, drawable
// and viewport sizes all (w, h), the whole of it safe, at density 1.
inline void set_window_sized_display(int w, int h) {
    GfxDisplay d{};
    d.logical_width = d.native_width = d.drawable_width = d.viewport_width = w;
    d.logical_height = d.native_height = d.drawable_height = d.viewport_height = h;
    d.safe_width = static_cast<float>(w);
    d.safe_height = static_cast<float>(h);
    d.generation = d.density_generation = 1;
    d.measured = true;
    gfx_set_display(d);
}

inline void close_gfx_window(SDL_Window*& window, SDL_Renderer*& renderer) {
    gfx_shutdown();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    SDL_Quit();
}
