// Frame captures (see capture.h).
#include "capture.h"

#include <SDL3/SDL.h>

#include <cstdlib>
#include <cstring>

#include "bmp_writer.h"
#include "capture_file.h"
#include "gfx_context.h"
#include "png_writer.h"

namespace {

// Saves one chosen frame as an image file. Configuration fills a state kept in the graphics
// context, the hook compares the presented-frame counter with it, and a matching frame is read
// back, packed and handed to the PNG or BMP writer. The hook records the outcome in the same
// state, where the done and failed queries find it, so configuration has to run before the hook.
GfxCaptureState& C() { return gfx_ctx().capture; }

bool recording() { return C().recording_width > 0 && C().recording_height > 0; }

// Reads the render target into a packed ARGB8888 buffer (malloc'ed; the
// caller frees it). Null on failure.
uint32_t* read_back(int32_t* width, int32_t* height) {
    SDL_Renderer* renderer = gfx_renderer();
    int logical_w = 0, logical_h = 0;
    SDL_RendererLogicalPresentation mode = SDL_LOGICAL_PRESENTATION_DISABLED;
    const bool recorded = recording();
    if (recorded) {
        // The full target, not just the logical viewport.
        SDL_GetRenderLogicalPresentation(renderer, &logical_w, &logical_h, &mode);
        SDL_SetRenderLogicalPresentation(renderer, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
    }
    uint32_t* packed = nullptr;
    SDL_Surface* surface = SDL_RenderReadPixels(renderer, nullptr);
    SDL_Surface* converted = surface ? SDL_ConvertSurface(surface, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (converted != nullptr && converted->w > 0 && converted->h > 0) {
        // While recording, an image of another size counts as a failed readback: nothing is
        // allocated and the caller gets null.
        if (recorded && (converted->w != C().recording_width || converted->h != C().recording_height)) {
            SDL_Log("recording readback dimensions mismatch: got=%dx%d expected=%dx%d", converted->w, converted->h,
                    C().recording_width, C().recording_height);
        } else {
            const size_t row = static_cast<size_t>(converted->w);
            packed = static_cast<uint32_t*>(std::malloc(row * static_cast<size_t>(converted->h) * 4));
            if (packed != nullptr) {
                const uint8_t* from = static_cast<const uint8_t*>(converted->pixels);
                for (int y = 0; y < converted->h; ++y) {
                    // Copied row by row because the surface's pitch may be larger than its visible
                    // row. At width 3 a row holds 12 bytes; with a pitch of 16, the 4 padding
                    // bytes are skipped.
                    std::memcpy(packed + row * static_cast<size_t>(y),
                                from + static_cast<size_t>(y) * static_cast<size_t>(converted->pitch), row * 4);
                }
                *width = converted->w;
                *height = converted->h;
            }
        }
    }
    SDL_DestroySurface(converted);
    SDL_DestroySurface(surface);
    // Reached after a failed read too, since nothing above returns early; otherwise later drawing
    // would go on without its logical presentation.
    if (recorded) SDL_SetRenderLogicalPresentation(renderer, logical_w, logical_h, mode);
    return packed;
}

}  // namespace

bool gfx_capture_path_is_png(const char* path) {
    if (path == nullptr) return false;
    const size_t n = std::strlen(path);
    // The length test comes first so that the pointer never lands before the start of a short
    // path.
    return n >= 4 && SDL_strcasecmp(path + n - 4, ".png") == 0;
}

int32_t gfx_capture_parse_frame(const char* value) {
    if (value == nullptr || value[0] == '\0') return 1;
    int64_t v = 0;
    for (const char* p = value; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 1;
        v = v * 10 + (*p - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // "2147483647" is accepted, while "2147483648" falls back to 1.
        if (v > INT32_MAX) return 1;
    }
    // Only zeros, such as "000", reach this point with v at 0 and also give frame 1.
    return v > 0 ? static_cast<int32_t>(v) : 1;
}

bool gfx_capture_path_is_absolute(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    if (path[0] == '/' || path[0] == '\\') return true;
    const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    // Each test guards the next read: the second character is read only after a letter, the third
    // only after a colon, so a short string is never overrun. "C:shot.png" has no slash there and
    // counts as relative.
    return letter && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

void gfx_capture_configure() {
    const char* path = SDL_getenv("KELVRA_SCREENSHOT_ONCE");
    // Emptied first, so an unset variable leaves capturing off, because the hook returns at once
    // on an empty path.
    C().path[0] = '\0';
    if (path != nullptr) SDL_strlcpy(C().path, path, sizeof C().path);
    C().target_frame = gfx_capture_parse_frame(SDL_getenv("KELVRA_SCREENSHOT_FRAME"));
    const char* exit_after = SDL_getenv("KELVRA_EXIT_AFTER_SCREENSHOT");
    C().exit_after = exit_after != nullptr && exit_after[0] == '1';
    C().captured = false;
    C().failed = false;
}

int32_t gfx_capture_frame(const char* path, bool as_png) {
    // Records the reason for the hook's log line and yields the 0 that the caller returns.
    const auto fail = [](const char* why) {
        capture_file_set_error(why);
        return 0;
    };
    if (path == nullptr || path[0] == '\0') return fail("no path given");
    if (gfx_window() == nullptr || gfx_renderer() == nullptr) return fail("there is no window to read back");
    int drawable_w = 0, drawable_h = 0;
    if (!SDL_GetCurrentRenderOutputSize(gfx_renderer(), &drawable_w, &drawable_h) || drawable_w <= 0 ||
        drawable_h <= 0) {
        return fail("the window has no drawable area");
    }
    char resolved[4096];
    const char* target = path;
    if (!gfx_capture_path_is_absolute(path)) {
        if (!gfx_resolve_path(path, resolved, sizeof resolved)) {
            return fail("the relative path cannot be resolved under the asset root");
        }
        target = resolved;
    }
    int32_t width = 0, height = 0;
    uint32_t* pixels = read_back(&width, &height);
    if (pixels == nullptr) return fail("the frame could not be read back");
    const int32_t ok = as_png ? gfx_write_png(target, width, height, pixels, false)
                              : gfx_write_bmp(target, width, height, pixels, false);
    std::free(pixels);
    // A reason that is already recorded is kept; the general one only fills an empty text.
    if (ok != 1 && capture_file_last_error()[0] == '\0') capture_file_set_error("the image could not be encoded");
    return ok;
}

void gfx_capture_hook() {
    if (C().captured || C().path[0] == '\0') return;
    // The counter does not yet include the frame about to be presented, hence the + 1: target
    // frame 1 matches while the counter is 0. Being an equality, it no longer matches once the
    // counter has passed the target, even if the attempt failed.
    if (gfx_ctx().counters.presented + 1 != static_cast<uint64_t>(C().target_frame)) return;
    if (gfx_capture_frame(C().path, gfx_capture_path_is_png(C().path)) == 1) {
        C().captured = true;
        const char* stage = SDL_getenv("KELVRA_PARITY_CAPTURE_STAGE");
        if (stage != nullptr && stage[0] != '\0') {
            SDL_Log("Kelvra parity capture: stage=%s path=%s frame=%d backend=%s surface_generation=%u "
                    "renderer_generation=%u",
                    stage, C().path, C().target_frame, "sdl", gfx_surface_generation(), gfx_renderer_generation());
        }
    } else {
        // The path as configured, then why.
        SDL_Log("failed to capture screenshot: %s: %s", C().path, capture_file_last_error());
        C().failed = true;
    }
    // Runs after a failed attempt as well as a successful one, so an unattended run still ends.
    if (C().exit_after && gfx_ctx().settings.request_quit != nullptr) gfx_ctx().settings.request_quit();
}

bool gfx_capture_done() { return C().captured; }

bool gfx_capture_failed_before_exit() { return C().failed && C().exit_after; }

void gfx_capture_set_quit_request(void (*request_quit)()) { gfx_ctx().settings.request_quit = request_quit; }

void gfx_capture_set_recording(int32_t width, int32_t height) {
    // Both sizes must be above 0 for readback to treat the run as recorded.
    C().recording_width = width;
    C().recording_height = height;
}
