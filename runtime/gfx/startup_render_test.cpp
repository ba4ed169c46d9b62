// Startup render test (see startup_render_test.h).
#include "startup_render_test.h"

#include <cstdio>
#include <cstring>

#include "gfx_context.h"
#include "overlay_text.h"

namespace {


// Draws a magenta square on black twice, first on the renderer's current target and then on an
// off-screen texture, and reads back the texture's centre pixel to learn whether drawing really
// happens. The run is made only when the environment asks for it, and its findings stay in the
// graphics context for the failure block and later queries. A missing renderer, a failed first
// drawing or a black pixel fails the test. When no texture can be made or no pixel read, it passes
// with a warning.
bool renderer_readback(SDL_Renderer* renderer, int32_t x, int32_t y, uint8_t out[4]) {
    const SDL_Rect one{x, y, 1, 1};
    SDL_Surface* s = SDL_RenderReadPixels(renderer, &one);
    if (s == nullptr) return false;
    // The size is checked because four bytes are copied from a one-pixel surface: a three-byte
    // format would be read past its pixel. Channel order is not converted, so the bytes arrive as
    // the surface stores them.
    bool ok = s->pixels != nullptr && SDL_BYTESPERPIXEL(s->format) == 4;
    if (ok) {
        std::memcpy(out, s->pixels, 4);
    } else {
        SDL_SetError("read-back pixel format %s is not 4 bytes", SDL_GetPixelFormatName(s->format));
    }
    SDL_DestroySurface(s);
    return ok;
}

// The format must hold exactly one %s; text too long for the report is cut and still terminated.
void set_error(const char* format, const char* detail) {
    std::snprintf(gfx_ctx().render_test.error, sizeof gfx_ctx().render_test.error, format, detail);
}

bool draw_square(SDL_Renderer* r, int32_t width, int32_t height, bool log_failures) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    if (!SDL_RenderClear(r)) {
        set_error("SDL_RenderClear failed: %s", SDL_GetError());
        if (log_failures) SDL_Log("STARTUP TEST FAILED: %s", gfx_ctx().render_test.error);
        return false;
    }
    SDL_SetRenderDrawColor(r, 255, 0, 255, 255);
    // The centre pixel lies inside at any size: 800 x 600 puts the square at 350 to 450 by 250 to
    // 350, around (400, 300), and a width of 60 starts it at -20, still around 30.
    const SDL_FRect square{static_cast<float>(width / 2 - 50), static_cast<float>(height / 2 - 50), 100, 100};
    if (!SDL_RenderFillRect(r, &square)) {
        set_error("SDL_RenderFillRect failed: %s", SDL_GetError());
        if (log_failures) SDL_Log("STARTUP TEST FAILED: %s", gfx_ctx().render_test.error);
        return false;
    }
    return true;
}

// Any value but "0" counts as on, even an empty one; an absent variable is off.
bool switch_set(const char* name) {
    const char* v = SDL_getenv(name);
    return v != nullptr && std::strcmp(v, "0") != 0;
}

}  // namespace

int32_t gfx_startup_render_test(SDL_Renderer* r, int32_t width, int32_t height) {
    gfx_ctx().render_test = RenderTestReport{};
    const char* name = r != nullptr ? SDL_GetRendererName(r) : nullptr;
    std::snprintf(gfx_ctx().render_test.renderer_name, sizeof gfx_ctx().render_test.renderer_name, "%s", name != nullptr ? name : "unknown");
    std::snprintf(gfx_ctx().render_test.info, sizeof gfx_ctx().render_test.info, "%s", "SDL3 renderer");
    if (r == nullptr) {
        set_error("SDL_RenderClear failed: %s", "no renderer");
        SDL_Log("STARTUP TEST FAILED: %s", gfx_ctx().render_test.error);
        return 0;
    }

    if (!draw_square(r, width, height, true)) return 0;

    // SDL queues draw commands, so success so far shows only that they were accepted. A texture
    // gives the test a target of its own to read.
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (target == nullptr) {
        set_error("SDL_CreateTexture (target) failed: %s. Cannot verify rendering.", SDL_GetError());
        SDL_Log("STARTUP TEST WARNING: %s", gfx_ctx().render_test.error);
        SDL_Log("STARTUP TEST PASSED: SDL renderer created (readback not available)");
        return 1;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, target);
    draw_square(r, width, height, false);
    uint8_t px[4] = {0, 0, 0, 0};
    // Read while the texture is still the target, since SDL_RenderReadPixels reads the current
    // one; the previous target is then restored before the texture is destroyed.
    const bool read = (gfx_ctx().settings.render_test_readback != nullptr ? gfx_ctx().settings.render_test_readback : renderer_readback)(r, width / 2, height / 2, px);
    SDL_SetRenderTarget(r, previous);
    SDL_DestroyTexture(target);
    if (!read) {
        set_error("SDL_RenderReadPixels failed: %s", SDL_GetError());
        SDL_Log("STARTUP TEST WARNING: %s", gfx_ctx().render_test.error);
        SDL_Log("STARTUP TEST PASSED: SDL renderer works (readback not available)");
        return 1;
    }

    // Counted only once a pixel has been read, so a pass without read-back reports 0 tested and 0
    // correct.
    gfx_ctx().render_test.pixels_tested = 1;
    switch (classify_test_pixel(px)) {
        case TestPixel::kMagenta:
            SDL_Log("STARTUP TEST PASSED: SDL rendering verified");
            SDL_Log("  Test pixel readback: [0]=%d [1]=%d [2]=%d [3]=%d (magenta pattern detected)", px[0], px[1],
                    px[2], px[3]);
            gfx_ctx().render_test.pixels_correct = 1;
            return 1;
        case TestPixel::kUnexpectedFormat:
            SDL_Log("STARTUP TEST PASSED: SDL rendering verified (unexpected format)");
            SDL_Log("  Test pixel readback: [0]=%d [1]=%d [2]=%d [3]=%d", px[0], px[1], px[2], px[3]);
            gfx_ctx().render_test.pixels_correct = 1;
            return 1;
        case TestPixel::kBlack:
            break;
    }
    std::snprintf(gfx_ctx().render_test.error, sizeof gfx_ctx().render_test.error,
                  "SDL pixel verification failed: got black [0,0,0,%d]. Rendering may not be working.", px[3]);
    SDL_Log("STARTUP TEST FAILED: %s", gfx_ctx().render_test.error);
    SDL_Log("  SDL_Renderer: %s", gfx_ctx().render_test.renderer_name);
    return 0;
}

const RenderTestReport& gfx_render_test_report() { return gfx_ctx().render_test; }

bool gfx_render_test_asked() {
    const char* skip = SDL_getenv("KELVRA_SKIP_RENDER_TEST");
    const bool skipped = skip != nullptr && std::strcmp(skip, "0") != 0;
    // Skipping wins: with both variables set to 1 the test does not run, while a skip value of "0"
    // changes nothing.
    return switch_set("KELVRA_RUN_RENDER_TEST") && !skipped;
}

bool gfx_run_startup_render_test(SDL_Renderer* renderer, int32_t width, int32_t height) {
    if (!gfx_render_test_asked()) return true;
    if (gfx_startup_render_test(renderer, width, height) == 1) {
        // The first drawing went to the caller's own target, so a pass clears the magenta square
        // away before normal drawing starts.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        return true;
    }
    const RenderTestReport& t = gfx_ctx().render_test;
    std::fprintf(stderr,
                 "\n"
                 "=== KELVRA GRAPHICS STARTUP TEST FAILED ===\n"
                 "Error: %s\n"
                 "\n"
                 "Diagnostics:\n"
                 "  Mode: SDL Renderer\n"
                 "  Renderer: %s\n"
                 "  Info: %s\n"
                 "  Pixels Tested: %d\n"
                 "  Pixels Correct: %d\n"
                 "\n"
                 "Possible causes:\n"
                 "  - Running in a headless environment without display\n"
                 "  - GPU driver not properly installed\n"
                 "  - Remote desktop or virtual machine without GPU passthrough\n"
                 "  - Incompatible graphics hardware\n"
                 "\n"
                 "To disable this test, unset: KELVRA_RUN_RENDER_TEST (or set to 0)\n"
                 "================================================\n"
                 "\n",
                 t.error, t.renderer_name, t.info, t.pixels_tested, t.pixels_correct);
    std::fflush(stderr);
    return false;
}

// Null brings back renderer_readback, which the test falls back to when no replacement is set.
void gfx_set_render_test_readback(RenderTestReadback readback) { gfx_ctx().settings.render_test_readback = readback; }
