// Lifecycle, device-reset and overlay notices (see gfx_events.h).
#include "gfx_events.h"

namespace {
bool g_overlay = false;
uint64_t g_tick_us = 0;
uint64_t g_render_us = 0;
}  // namespace

void gfx_lifecycle_event(uint32_t) {}
void gfx_device_reset_event(uint32_t) {}

void gfx_overlay_toggle() { g_overlay = !g_overlay; }
bool gfx_overlay_visible() { return g_overlay; }

void gfx_overlay_timings(uint64_t tick_us, uint64_t render_us) {
    g_tick_us = tick_us;
    g_render_us = render_us;
}

void gfx_overlay_last_timings(uint64_t& tick_us, uint64_t& render_us) {
    tick_us = g_tick_us;
    render_us = g_render_us;
}
