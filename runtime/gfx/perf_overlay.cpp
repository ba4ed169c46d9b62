// Performance overlay state, timing records and drawing (see perf_overlay.h).
#include "perf_overlay.h"

#include <SDL3/SDL.h>

#include <atomic>
#include <mutex>

#include "gfx_context.h"

namespace {

// Gathers the timing of a frame in pieces and draws the result. The state lives in the graphics
// context: tick and render durations, submission start and counts wait there until
// gfx_record_frame_timing joins them into one record after presentation. The mutex guards the
// ring, its indices and the latest record, not those waiting pieces. Drawing comes before
// presentation, so it shows a record from an earlier frame.
GfxOverlayState& O() { return gfx_ctx().overlay; }

// Saturates at about 35.8 minutes, so a long duration cannot turn negative and pass for the -1 of
// an unmeasured one.
int32_t clamp_us(uint64_t us) { return us > 2147483647u ? 2147483647 : static_cast<int32_t>(us); }

bool timing_on() { return O().visible || O().timing_switch.load() != 0; }

void empty_all() {
    std::lock_guard<std::mutex> lock(O().mutex);
    // Old records stay in memory but are out of reach. Resetting both indices together keeps the
    // filled slots at the front of the ring, where overlay_worst_frame_work looks for them.
    O().count = 0;
    O().write = 0;
    O().latest = overlay_empty_timing();
}

}  // namespace

void gfx_toggle_overlay() {
    // Takes the mutex itself, and std::mutex is not recursive, so the caller must not hold it.
    empty_all();
    O().visible = !O().visible;
    // 0 marks that no submission has been timed, so the host time stays -1 until one starts.
    O().submit_start = 0;
    O().tick_us = O().render_us = -1;
    O().counts_known = false;
    O().timing_switch.store(O().visible ? 1 : 0);
    SDL_Log("performance HUD %s (F3 toggles)", O().visible ? "on" : "off");
}

bool gfx_overlay_visible() { return O().visible; }
bool gfx_timing_switch() { return O().timing_switch.load() != 0; }

void gfx_overlay_timings(uint64_t tick_us, uint64_t render_us) {
    O().tick_us = clamp_us(tick_us);
    O().render_us = clamp_us(render_us);
}

void gfx_overlay_last_timings(uint64_t& tick_us, uint64_t& render_us) {
    // Callers get 0, not -1, for an unmeasured duration, as the results are unsigned.
    tick_us = O().tick_us < 0 ? 0 : static_cast<uint64_t>(O().tick_us);
    render_us = O().render_us < 0 ? 0 : static_cast<uint64_t>(O().render_us);
}

void gfx_overlay_submit_started() {
    if (timing_on()) O().submit_start = SDL_GetPerformanceCounter();
}

// Stores counts even while timing is off, unlike the submission start.
void gfx_overlay_note_counts(const GfxCounts& c) {
    O().counts = c;
    O().counts_known = true;
}

void gfx_record_frame_timing(uint64_t host_end, uint64_t present_start, uint64_t present_end) {
    if (!timing_on()) return;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    FrameTiming t = overlay_empty_timing();
    t.timestamp = present_end;
    t.tick = O().tick_us;
    t.guest_render = O().render_us;
    if (O().submit_start != 0) t.host = clamp_us(static_cast<uint64_t>(overlay_elapsed_us(O().submit_start, host_end, frequency)));
    // Frame work sums what was measured; a part not measured counts as 0
    // unless nothing was measured at all.
    if (t.tick != -1 || t.guest_render != -1 || t.host != -1) {
        // Three clamped parts can exceed 32 bits, so the sum is 64-bit and clamped again. Tick
        // 4000, render 2000 and no host time give 6000.
        int64_t work = 0;
        for (int32_t part : {t.tick, t.guest_render, t.host}) work += part > 0 ? part : 0;
        t.frame_work = clamp_us(static_cast<uint64_t>(work));
    }
    t.present_wait = clamp_us(static_cast<uint64_t>(overlay_elapsed_us(present_start, present_end, frequency)));
    if (O().counts_known) {
        t.lines = O().counts.lines;
        t.rects = O().counts.rects;
        t.sprites = O().counts.instances;
        t.text = O().counts.texts;
        t.commands = t.lines + t.rects + t.sprites + t.text;
    }
    std::lock_guard<std::mutex> lock(O().mutex);
    O().ring[O().write] = t;
    O().latest = t;
    // Slot 1199 is followed by slot 0, so a full ring overwrites its oldest record while count
    // stays at 1200.
    O().write = (O().write + 1) % kFrameTimingRing;
    if (O().count < kFrameTimingRing) ++O().count;
}

void gfx_draw_overlay() {
    if (!O().visible) return;
    SDL_Renderer* r = gfx_renderer();
    if (r == nullptr) return;
    FrameTiming latest;
    int32_t worst;
    {
        // Copies what is needed under the lock; text building and drawing run after it is
        // released.
        std::lock_guard<std::mutex> lock(O().mutex);
        latest = O().latest;
        worst = overlay_worst_frame_work(latest, O().ring, O().count, SDL_GetPerformanceCounter(),
                                         SDL_GetPerformanceFrequency());
    }
    char lines[kOverlayLines][kOverlayLineCapacity];
    overlay_build_lines(latest, worst, lines);
    const OverlayColour colour = overlay_text_colour(latest.frame_work);

    // Without blending the panel's alpha of 170 would have no effect and the panel would hide the
    // game.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    const int32_t width = overlay_panel_width(gfx_display().logical_width);
    if (width > 0) {
        SDL_SetRenderDrawColor(r, 20, 28, 38, 170);
        const SDL_FRect panel{8, 8, static_cast<float>(width), 108};
        SDL_RenderFillRect(r, &panel);
    }
    // SDL's debug text uses the draw colour, so this must follow the panel fill.
    SDL_SetRenderDrawColor(r, colour.r, colour.g, colour.b, 255);
    for (int i = 0; i < kOverlayLines; ++i) {
        // An empty line keeps its place: the fifth is at y = 83 whether or not the others are
        // drawn.
        if (lines[i][0] != '\0') SDL_RenderDebugText(r, 12, static_cast<float>(11 + 18 * i), lines[i]);
    }
}

FrameTiming gfx_latest_frame_timing() {
    std::lock_guard<std::mutex> lock(O().mutex);
    return O().latest;
}

int32_t gfx_frame_timing_count() {
    std::lock_guard<std::mutex> lock(O().mutex);
    return O().count;
}
