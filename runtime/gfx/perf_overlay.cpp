// Performance overlay state, timing records and drawing (see perf_overlay.h).
#include "perf_overlay.h"

#include <SDL3/SDL.h>

#include <atomic>
#include <mutex>

#include "gfx_context.h"

namespace {

std::mutex g_mutex;  // guards the ring and the latest record
FrameTiming g_ring[kFrameTimingRing];
int32_t g_count = 0;
int32_t g_write = 0;
FrameTiming g_latest = overlay_empty_timing();

std::atomic<int> g_timing_switch{0};
bool g_overlay = false;
uint64_t g_submit_start = 0;  // 0: not taken since the toggle
int32_t g_tick_us = -1;
int32_t g_render_us = -1;
GfxCounts g_counts{};
bool g_counts_known = false;

int32_t clamp_us(uint64_t us) { return us > 2147483647u ? 2147483647 : static_cast<int32_t>(us); }

bool timing_on() { return g_overlay || g_timing_switch.load() != 0; }

void empty_all() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_count = 0;
    g_write = 0;
    g_latest = overlay_empty_timing();
}

}  // namespace

void gfx_toggle_overlay() {
    empty_all();
    g_overlay = !g_overlay;
    g_submit_start = 0;
    g_tick_us = g_render_us = -1;
    g_counts_known = false;
    g_timing_switch.store(g_overlay ? 1 : 0);
    SDL_Log("performance HUD %s (F3 toggles)", g_overlay ? "on" : "off");
}

bool gfx_overlay_visible() { return g_overlay; }
bool gfx_timing_switch() { return g_timing_switch.load() != 0; }

void gfx_overlay_timings(uint64_t tick_us, uint64_t render_us) {
    g_tick_us = clamp_us(tick_us);
    g_render_us = clamp_us(render_us);
}

void gfx_overlay_last_timings(uint64_t& tick_us, uint64_t& render_us) {
    tick_us = g_tick_us < 0 ? 0 : static_cast<uint64_t>(g_tick_us);
    render_us = g_render_us < 0 ? 0 : static_cast<uint64_t>(g_render_us);
}

void gfx_overlay_submit_started() {
    if (timing_on()) g_submit_start = SDL_GetPerformanceCounter();
}

void gfx_overlay_note_counts(const GfxCounts& c) {
    g_counts = c;
    g_counts_known = true;
}

void gfx_record_frame_timing(uint64_t host_end, uint64_t present_start, uint64_t present_end) {
    if (!timing_on()) return;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    FrameTiming t = overlay_empty_timing();
    t.timestamp = present_end;
    t.tick = g_tick_us;
    t.guest_render = g_render_us;
    if (g_submit_start != 0) t.host = clamp_us(static_cast<uint64_t>(overlay_elapsed_us(g_submit_start, host_end, frequency)));
    // Frame work sums what was measured; a part not measured counts as 0
    // unless nothing was measured at all.
    if (t.tick != -1 || t.guest_render != -1 || t.host != -1) {
        int64_t work = 0;
        for (int32_t part : {t.tick, t.guest_render, t.host}) work += part > 0 ? part : 0;
        t.frame_work = clamp_us(static_cast<uint64_t>(work));
    }
    t.present_wait = clamp_us(static_cast<uint64_t>(overlay_elapsed_us(present_start, present_end, frequency)));
    if (g_counts_known) {
        t.lines = g_counts.lines;
        t.rects = g_counts.rects;
        t.sprites = g_counts.instances;
        t.text = g_counts.texts;
        t.commands = t.lines + t.rects + t.sprites + t.text;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_ring[g_write] = t;
    g_latest = t;
    g_write = (g_write + 1) % kFrameTimingRing;
    if (g_count < kFrameTimingRing) ++g_count;
}

void gfx_draw_overlay() {
    if (!g_overlay) return;
    SDL_Renderer* r = gfx_renderer();
    if (r == nullptr) return;
    FrameTiming latest;
    int32_t worst;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        latest = g_latest;
        worst = overlay_worst_frame_work(latest, g_ring, g_count, SDL_GetPerformanceCounter(),
                                         SDL_GetPerformanceFrequency());
    }
    char lines[kOverlayLines][kOverlayLineCapacity];
    overlay_build_lines(latest, worst, lines);
    const OverlayColour colour = overlay_text_colour(latest.frame_work);

    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    const int32_t width = overlay_panel_width(gfx_display().logical_width);
    if (width > 0) {
        SDL_SetRenderDrawColor(r, 20, 28, 38, 170);
        const SDL_FRect panel{8, 8, static_cast<float>(width), 108};
        SDL_RenderFillRect(r, &panel);
    }
    SDL_SetRenderDrawColor(r, colour.r, colour.g, colour.b, 255);
    for (int i = 0; i < kOverlayLines; ++i) {
        if (lines[i][0] != '\0') SDL_RenderDebugText(r, 12, static_cast<float>(11 + 18 * i), lines[i]);
    }
}

FrameTiming gfx_latest_frame_timing() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_latest;
}

int32_t gfx_frame_timing_count() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_count;
}

void gfx_overlay_reset() {
    empty_all();
    g_overlay = false;
    g_timing_switch.store(0);
    g_submit_start = 0;
    g_tick_us = g_render_us = -1;
    g_counts_known = false;
}
