// Frame submission and graphics shutdown (see gfx_submit.h).
#include "gfx_submit.h"

#include <SDL3/SDL.h>

#include <cmath>

#include "atlas_pages.h"
#include "capture.h"
#include "frame_draw.h"
#include "frame_validate.h"
#include "gfx_context.h"
#include "gfx_device.h"
#include "notice_overlay.h"
#include "perf_overlay.h"
#include "sprite_table.h"

using namespace gfx_layout;

namespace {

GfxCounters& counters() { return gfx_ctx().counters; }

void log_rejection(const int32_t* i32, int32_t code) {
    // Codes 1 to 30 each have their own bit and all others share bit 31, so a failure repeated on
    // every frame is logged once. Code 3 uses the value 8.
    const uint32_t bit = code >= 1 && code <= 30 ? (1u << code) : (1u << 31);
    if (counters().logged_failures & bit) return;
    counters().logged_failures |= bit;
    SDL_Log("Kelvra renderer rejected frame: stage=%s failure=%s magic=%d version=%d backend=%s "
            "surface_generation=%u renderer_generation=%u",
            gfx_validation_stage(code), gfx_validation_name(code), i32 ? i32[kHeaderMagic] : 0,
            i32 ? i32[kHeaderVersion] : 0, "sdl", gfx_surface_generation(), gfx_renderer_generation());
}

void write_back(int32_t* i32) {
    const GfxDisplay& d = gfx_display();
    i32[kHeaderLogicalWidth] = d.logical_width;
    i32[kHeaderLogicalHeight] = d.logical_height;
    i32[kHeaderNativeWidth] = d.native_width;
    i32[kHeaderNativeHeight] = d.native_height;
    i32[kHeaderDrawableWidth] = d.drawable_width;
    i32[kHeaderDrawableHeight] = d.drawable_height;
    // The header holds whole numbers: the origin rounds down and the size up, so 10.6 and 20.2
    // become 10 and 21.
    i32[kHeaderSafeX] = static_cast<int32_t>(std::floor(d.safe_x));
    i32[kHeaderSafeY] = static_cast<int32_t>(std::floor(d.safe_y));
    i32[kHeaderSafeWidth] = static_cast<int32_t>(std::ceil(d.safe_width));
    i32[kHeaderSafeHeight] = static_cast<int32_t>(std::ceil(d.safe_height));
    i32[kHeaderDisplayGeneration] = d.generation;
    i32[kHeaderDensityGeneration] = d.density_generation;
}

}  // namespace

void gfx_submit_frame(int32_t* i32, float* f32, uint8_t* u8) {
    gfx_overlay_submit_started();
    // This comes before any other use of the header. A rejected frame is not counted, gets no
    // metrics written back and draws nothing.
    const int32_t code = gfx_validate_frame(i32, f32);
    if (code != kGfxValid) {
        log_rejection(i32, code);
        return;
    }
    const int32_t version = i32[kHeaderVersion];
    const int32_t flags = i32[kHeaderFlags];
    // An incomplete frame of the current version still runs the frame-start work, but is neither
    // counted nor written back.
    if (version == kVersion && (flags & kFlagComplete) == 0) {
        gfx_frame_start();
        return;
    }
    ++counters().accepted;
    // The stamp is the count already raised for this frame, so it differs from that of the frame
    // accepted before it.
    gfx_set_frame_stamp(counters().accepted);
    write_back(i32);
    // The trace, the drawing and the overlay all take these clamped counts rather than the
    // header's own.
    const GfxCounts counts = gfx_clamp_counts(i32);
    if (!counters().contract_logged) {
        counters().contract_logged = true;
        SDL_Log("Kelvra render contract v%d trace=%u flags=%d lines=%d rects=%d sprites=%d text=%d", version,
                gfx_frame_trace(i32, f32, u8, counts), flags, counts.lines, counts.rects, counts.instances,
                counts.texts);
    }
    // Tested before gfx_frame_start, so with drawing off the frame-start work is skipped as well.
    if (!gfx_ctx().settings.drawing) return;
    if (!gfx_frame_start()) return;
    gfx_draw_frame(i32, f32, u8, counts);
    // Only a frame of another version can get here without the flag; it is drawn but not
    // presented. For a complete one the order matters: the counts reach the overlay before it is
    // drawn, the notice goes on top of it, and presenting comes last.
    if (flags & kFlagComplete) {
        gfx_overlay_note_counts(counts);
        gfx_draw_overlay();
        gfx_draw_notice();
        gfx_present_frame();
        // The end of start-up: the first frame with sprites is on screen,
        // every sprite it draws prepared for the display it is drawn on.
        if (!counters().first_sprites_logged && counts.instances > 0) {
            counters().first_sprites_logged = true;
            gfx_atlas_loading_done();
            // The video driver SDL chose (Wayland, X11, ...) goes with it:
            // the game never forces one.
            const char* video = SDL_GetCurrentVideoDriver();
            SDL_Log("Kelvra first frame presented: sprites=%d ticks_ms=%llu video=%s", counts.instances,
                    static_cast<unsigned long long>(SDL_GetTicks()), video != nullptr ? video : "?");
        }
    }
}

void gfx_set_drawing(bool on) { gfx_ctx().settings.drawing = on; }

void gfx_start(const char* asset_root) {
    gfx_capture_configure();
    gfx_show_loading_screen();
    gfx_watch_start(asset_root);
}

uint64_t gfx_accepted_frames() { return counters().accepted; }

void gfx_shutdown() {
    // The watcher stops first, so it is not left running while the graphics resources are
    // released.
    gfx_watch_stop();
    // The window and renderer are destroyed by their creator.
    gfx_context_release();
    SDL_Log("Kelvra graphics shutdown");
}
