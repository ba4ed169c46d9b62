// Frame submission and graphics shutdown (see gfx_submit.h).
#include "gfx_submit.h"

#include <SDL3/SDL.h>

#include <cmath>

#include "atlas_pages.h"
#include "capture.h"
#include "fonts.h"
#include "frame_draw.h"
#include "frame_validate.h"
#include "gfx_context.h"
#include "gfx_layout.h"
#include "perf_overlay.h"
#include "sprite_table.h"

using namespace gfx_layout;

namespace {

uint32_t g_logged_failures = 0;  // one bit per failure code
bool g_contract_logged = false;
uint64_t g_accepted = 0;
bool g_drawing = true;

void log_rejection(const int32_t* i32, int32_t code) {
    const uint32_t bit = code >= 1 && code <= 30 ? (1u << code) : (1u << 31);
    if (g_logged_failures & bit) return;
    g_logged_failures |= bit;
    SDL_Log("Kelvra renderer rejected frame: stage=%s failure=%s magic=%d version=%d backend=%s "
            "surface_generation=%u renderer_generation=%u",
            gfx_validation_stage(code), gfx_validation_name(code), i32 ? i32[kHeaderMagic] : 0,
            i32 ? i32[kHeaderVersion] : 0, "sdl", gfx_surface_generation(), gfx_renderer_generation());
}

void write_back(int32_t* i32) {
    const GfxDisplay& d = gfx_display();
    int32_t* h = i32 + kHeaderDisplayFirst;
    h[0] = d.logical_width;
    h[1] = d.logical_height;
    h[2] = d.native_width;
    h[3] = d.native_height;
    h[4] = d.drawable_width;
    h[5] = d.drawable_height;
    h[6] = static_cast<int32_t>(std::floor(d.safe_x));
    h[7] = static_cast<int32_t>(std::floor(d.safe_y));
    h[8] = static_cast<int32_t>(std::ceil(d.safe_width));
    h[9] = static_cast<int32_t>(std::ceil(d.safe_height));
    h[10] = d.generation;
    h[11] = d.density_generation;
}

}  // namespace

void gfx_submit_frame(int32_t* i32, float* f32, uint8_t* u8) {
    gfx_overlay_submit_started();
    const int32_t code = gfx_validate_frame(i32, f32);
    if (code != kGfxValid) {
        log_rejection(i32, code);
        return;
    }
    const int32_t version = i32[kHeaderVersion];
    const int32_t flags = i32[kHeaderFlags];
    if (version == kVersion && (flags & kFlagComplete) == 0) {
        gfx_frame_start();
        return;
    }
    ++g_accepted;
    gfx_set_frame_stamp(g_accepted);
    write_back(i32);
    const GfxCounts counts = gfx_clamp_counts(i32);
    if (!g_contract_logged) {
        g_contract_logged = true;
        SDL_Log("Kelvra render contract v%d trace=%u flags=%d lines=%d rects=%d sprites=%d text=%d", version,
                gfx_frame_trace(i32, f32, u8, counts), flags, counts.lines, counts.rects, counts.instances,
                counts.texts);
    }
    if (!g_drawing) return;
    if (!gfx_frame_start()) return;
    gfx_draw_frame(i32, f32, u8, counts);
    if (flags & kFlagComplete) {
        gfx_overlay_note_counts(counts);
        gfx_draw_overlay();
        gfx_present_frame();
    }
}

void gfx_set_drawing(bool on) { g_drawing = on; }

void gfx_start(const char* asset_root) {
    gfx_capture_configure();
    gfx_watch_start(asset_root);
}

uint64_t gfx_accepted_frames() { return g_accepted; }

void gfx_shutdown() {
    gfx_watch_stop();
    gfx_sprite_table_reset();
    gfx_atlas_reset();
    gfx_fonts_shutdown();
    gfx_context_reset();
    gfx_draw_reset();
    gfx_capture_reset();
    gfx_overlay_reset();
    g_logged_failures = 0;
    g_contract_logged = false;
    SDL_Log("Kelvra graphics shutdown");
}
