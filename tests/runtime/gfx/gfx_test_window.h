// Closing a test's window: graphics shuts down first and releases what it
// holds, then the test destroys the renderer and window it made and stops
// the window system, as the game's window layer does.
#pragma once

#include <SDL3/SDL.h>

#include "gfx_submit.h"

inline void close_gfx_window(SDL_Window*& window, SDL_Renderer*& renderer) {
    gfx_shutdown();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    SDL_Quit();
}
