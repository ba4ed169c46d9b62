// The startup render test: once after the renderer is made, when asked for,
// draws a magenta square, reads one pixel back and refuses a renderer that
// draws only black.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "render_test_report.h"

// Runs the test on the renderer at the given logical size: 1 passed, 0 failed.
int32_t gfx_startup_render_test(SDL_Renderer* renderer, int32_t width, int32_t height);
const RenderTestReport& gfx_render_test_report();

// Whether graphics start runs the test: KELVRA_RUN_RENDER_TEST set and not
// "0", and KELVRA_SKIP_RENDER_TEST unset or "0".
bool gfx_render_test_asked();

// Graphics start's part: when asked, runs the test. On a pass the window is
// cleared to black; on a failure the failure block is written to standard
// error and false is returned (the caller then destroys renderer and window
// and shuts the window system down).
bool gfx_run_startup_render_test(SDL_Renderer* renderer, int32_t width, int32_t height);

// Tests only: replaces the read-back of the test pixel (returns false when
// the read-back fails, as SDL_RenderReadPixels would). nullptr restores the
// renderer's own read-back.
void gfx_set_render_test_readback(RenderTestReadback readback);
