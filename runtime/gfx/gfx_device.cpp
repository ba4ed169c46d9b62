// Device loss and restore (see gfx_device.h).
#include "gfx_device.h"

#include <SDL3/SDL.h>

#include "atlas_pages.h"
#include "fonts.h"
#include "gfx_context.h"
#include "loading_bitmap.h"
#include "sprite_table.h"

namespace {

// Tracks whether the renderer's textures can still be used and rebuilds them after a loss. SDL
// events enter through gfx_renderer_event: a reset advances both generations, drops the textures
// and shows a loading screen, while going to the background only changes the state.
// gfx_restore_resources later rebuilds sprites, the fallback sprite, fonts and text runs, and
// makes the state ready only if all of them succeed. The state, reason and generations live in the
// shared graphics context, so the two paths meet there.
constexpr const char* kBackend = "sdl";

GfxDeviceState& device() { return gfx_ctx().device; }

// Zero is skipped when the counter wraps: 4294967295 + 1 gives 0, which becomes 1.
uint32_t advanced(uint32_t generation) {
    const uint32_t next = generation + 1;
    return next == 0 ? 1 : next;
}

// Without a renderer there is nothing to lose, so the event is ignored. The state, reason and
// generations are set before the textures go and the loading screen is drawn, because that
// screen's log line reads them.
void lost(int32_t reason) {
    GfxDeviceState& d = device();
    if (d.state == kRendererNone) return;
    d.state = kRendererRestoreNeeded;
    d.reason = reason;
    d.surface_generation = advanced(d.surface_generation);
    d.renderer_generation = advanced(d.renderer_generation);
    gfx_invalidate_resources();
    gfx_show_loading_screen();
    SDL_Log("Kelvra renderer resources invalidated: backend=%s reason=%s surface_generation=%u renderer_generation=%u",
            kBackend, gfx_reason_name(reason), d.surface_generation, d.renderer_generation);
}

// The switch is read at the first rebuild; the count is dropped whenever
// test input is not on.
bool test_input_on() {
    const char* v = SDL_getenv("KELVRA_ENABLE_TEST_INPUT");
    return v != nullptr && SDL_strcmp(v, "1") == 0;
}

int32_t failures_asked() {
    const char* v = SDL_getenv("KELVRA_TEST_FONT_REBUILD_FAILURES");
    // Accepts exactly one digit from 1 to 8: "3" gives 3, while "0", "9" and "12" give 0. An empty
    // string already fails the first comparison, so v[1] is not read past its end.
    if (v == nullptr || v[0] < '1' || v[0] > '8' || v[1] != '\0') return 0;
    return v[0] - '0';
}

// Rebuilds the retained text runs. No operation of this program creates a
// run, so there is nothing to rebuild; only the injected failures fail it.
bool rebuild_text_runs() {
    GfxDeviceState& d = device();
    if (!d.text_failures_read) {
        d.text_failures_read = true;
        d.text_failures_pending = test_input_on() ? failures_asked() : 0;
    }
    if (!test_input_on()) d.text_failures_pending = 0;
    // Each failing call uses up one injected failure. With 2 pending and test input still on, two
    // calls fail and the third succeeds.
    if (d.text_failures_pending > 0) {
        --d.text_failures_pending;
        return false;
    }
    return true;
}

// Reaches restore_sprite through the callback's void pointer. Sprites only ever clear `ok`, so a
// later success cannot hide an earlier failure.
struct SpritePass {
    bool ok;
};

void restore_sprite(SpriteRecord& r, int32_t handle, void* context) {
    // A record without a path is passed over and does not fail the pass.
    if (r.path == nullptr) return;
    if (gfx_prepare_sprite(r, handle)) return;
    const GfxDeviceState& d = device();
    SDL_SetError("Renderer restore failed for sprite: %s", r.path);
    SDL_Log("Kelvra renderer restore failed: stage=sprite handle=%d path=%s logical=%dx%d raster=%dx%d backend=%s "
            "surface_generation=%u renderer_generation=%u reason=%s failure=texture_rebuild_failed",
            handle, r.path, r.logical_width, r.logical_height, r.raster_width, r.raster_height, kBackend,
            d.surface_generation, d.renderer_generation, gfx_reason_name(d.reason));
    static_cast<SpritePass*>(context)->ok = false;
}

}  // namespace

const char* gfx_reason_name(int32_t reason) {
    switch (reason) {
        case kReasonSurfaceChanged: return "surface_changed";
        case kReasonTargetsReset: return "targets_reset";
        case kReasonDeviceReset: return "device_reset";
        case kReasonBackground: return "background";
        case kReasonForeground: return "foreground";
        default: return "none";
    }
}

void gfx_renderer_event(uint32_t event_type) {
    GfxDeviceState& d = device();
    switch (event_type) {
        case SDL_EVENT_RENDER_TARGETS_RESET:
            lost(kReasonTargetsReset);
            break;
        case SDL_EVENT_RENDER_DEVICE_RESET:
            lost(kReasonDeviceReset);
            break;
        case SDL_EVENT_WILL_ENTER_BACKGROUND:
            if (d.state == kRendererNone) break;
            // Remembered so that the return to the foreground can tell a ready renderer from one
            // that still needed a rebuild.
            d.state_before_background = d.state;
            d.state = kRendererBackground;
            d.reason = kReasonBackground;
            gfx_ctx().draw.usable = false;
            break;
        case SDL_EVENT_DID_ENTER_FOREGROUND:
            // A reset that arrived in the background has already moved the state to
            // restore-needed; leaving it alone here keeps that rebuild from being skipped.
            if (d.state != kRendererBackground) break;
            d.reason = kReasonForeground;
            // Only a renderer that was ready goes straight back to ready. A failed restore, for
            // example, comes back as restore-needed.
            d.state = d.state_before_background == kRendererReady ? kRendererReady : kRendererRestoreNeeded;
            break;
        default:
            break;
    }
}

void gfx_invalidate_resources() { gfx_context_invalidate_textures(); }

void gfx_show_loading_screen() {
    SDL_Renderer* r = gfx_renderer();
    if (gfx_window() == nullptr || r == nullptr) return;
    int32_t w = gfx_display().logical_width, h = gfx_display().logical_height;
    // If either logical side is unset, both are replaced by the output size, so the two always
    // come from the same source.
    if (w < 1 || h < 1) {
        int ow = 0, oh = 0;
        SDL_GetCurrentRenderOutputSize(r, &ow, &oh);
        w = ow;
        h = oh;
    }
    // The target is reset first because SDL keeps the logical presentation and clip per target. An
    // interrupted frame may have left its own target or clip behind, which would misplace or cut
    // the picture.
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderLogicalPresentation(r, w, h, SDL_LOGICAL_PRESENTATION_LETTERBOX);
    SDL_SetRenderClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 15, 20, 28, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, 66, 153, 225, 255);
    const LoadingPlacement at = loading_placement(w, h);
    const float cell = static_cast<float>(at.cell);
    for (int32_t row = 0; row < kLoadingRows; ++row) {
        for (int32_t column = 0; column < kLoadingColumns; ++column) {
            if (!loading_cell_lit(row, column)) continue;
            // With left 100 and cell 8, column 3 starts at x = 124.
            const SDL_FRect square{static_cast<float>(at.left + column * at.cell),
                                   static_cast<float>(at.top + row * at.cell), cell, cell};
            SDL_RenderFillRect(r, &square);
        }
    }
    if (!SDL_RenderPresent(r)) {
        SDL_SetError("Loading presentation failed: %s", SDL_GetError());
        return;
    }
    const GfxDeviceState& d = device();
    SDL_Log("Kelvra renderer loading screen presented: backend=%s reason=%s surface_generation=%u "
            "renderer_generation=%u",
            kBackend, gfx_reason_name(d.reason), d.surface_generation, d.renderer_generation);
}

// Returns 1 only when the renderer is ready to draw. A failed pass may be tried again by calling
// this once more, since the failed state is accepted like restore-needed.
int32_t gfx_restore_resources() {
    GfxDeviceState& d = device();
    switch (d.state) {
        case kRendererReady: return 1;
        case kRendererRestoreNeeded:
        case kRendererRestoreFailed: break;
        default: return 0;  // no renderer, in the background, or a pass already running
    }
    ++d.restore_attempts;
    // While this state is set, a nested call falls to the default case above and returns 0 instead
    // of starting a second pass.
    d.state = kRendererRestoring;
    // Starts as failed when there is no renderer, so the pass cannot succeed even with an empty
    // sprite table.
    SpritePass pass{gfx_renderer() != nullptr};
    gfx_for_each_sprite(restore_sprite, &pass);
    bool ok = pass.ok;
    if (gfx_fallback_sprite() == nullptr) {
        SDL_SetError("Renderer restore failed for fallback texture");
        SDL_Log("Kelvra renderer restore failed: stage=fallback handle=0 path=<procedural> logical=2x2 raster=2x2 "
                "backend=%s surface_generation=%u renderer_generation=%u reason=%s failure=texture_rebuild_failed",
                kBackend, d.surface_generation, d.renderer_generation, gfx_reason_name(d.reason));
        ok = false;
    }
    for (int32_t slot = 0; slot < kFontSlots; ++slot) {
        const FontSlot& f = gfx_ctx().fonts.slots[slot];
        // A failed slot does not stop the loop, so one pass logs every font that fails. The notice
        // font is outside these slots and keeps its rebake mark for its next use.
        if (!f.loaded || gfx_font_rebake(slot)) continue;
        SDL_SetError("Renderer restore failed for a font atlas");
        SDL_Log("Kelvra renderer restore failed: stage=font handle=%d path=<retained-font-bytes> logical=%dx%d "
                "raster=%dx%d backend=%s surface_generation=%u renderer_generation=%u reason=%s "
                "failure=atlas_rebuild_failed",
                gfx_font_handle(slot), f.logical_size, f.logical_size, f.raster_size, f.raster_size, kBackend,
                d.surface_generation, d.renderer_generation, gfx_reason_name(d.reason));
        ok = false;
    }
    // Reached only when everything before it succeeded, so an injected failure is not spent on a
    // pass that has already failed.
    if (ok && !rebuild_text_runs()) {
        SDL_SetError("Renderer restore failed for cached text");
        SDL_Log("Kelvra renderer restore failed: stage=cached_text handle=0 path=<retained-text-runs> logical=0x0 "
                "raster=0x0 backend=%s surface_generation=%u renderer_generation=%u reason=%s "
                "failure=quad_rebuild_failed",
                kBackend, d.surface_generation, d.renderer_generation, gfx_reason_name(d.reason));
        ok = false;
    }
    // A renderer event handled during the pass may have replaced the state; it is then kept rather
    // than overwritten with ready or failed.
    if (d.state == kRendererRestoring) {
        if (!ok) {
            ++d.restore_failures;
            d.state = kRendererRestoreFailed;
            return 0;
        }
        d.state = kRendererReady;
    } else if (!ok) {
        return d.state == kRendererReady ? 1 : 0;
    }
    SDL_Log("Kelvra renderer resources restored: backend=%s surface_generation=%u renderer_generation=%u reason=%s "
            "sprites=%d",
            kBackend, d.surface_generation, d.renderer_generation, gfx_reason_name(d.reason), gfx_live_sprite_count());
    return d.state == kRendererReady ? 1 : 0;
}
