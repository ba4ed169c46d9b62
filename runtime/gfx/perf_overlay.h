// The performance overlay (F3): frame timing against the 16.67 ms budget,
// the ring of the last 1200 timing records, and the five lines drawn over
// the game before presentation.
#pragma once

#include <cstdint>

#include "frame_validate.h"
#include "overlay_text.h"

// F3 (not on key repeat): empties the ring, flips the overlay, sets the
// timing switch to match and logs "performance HUD on|off (F3 toggles)".
void gfx_toggle_overlay();
// Whether the overlay is shown.
bool gfx_overlay_visible();
// The atomic timing switch the host loop reads to time its entries.
bool gfx_timing_switch();
// The host loop hands over the durations of the last tick and render entry
// calls in microseconds.
void gfx_overlay_timings(uint64_t tick_us, uint64_t render_us);
void gfx_overlay_last_timings(uint64_t& tick_us, uint64_t& render_us);

// Submission: the start of gfx_submit_frame and the frame's clamped counts.
void gfx_overlay_submit_started();
void gfx_overlay_note_counts(const GfxCounts& counts);
// Presentation while timing is on: the counter readings just before
// presentation (host end), just before SDL_RenderPresent and just after it.
void gfx_record_frame_timing(uint64_t host_end, uint64_t present_start, uint64_t present_end);
// Draws the panel and the lines over the frame (only while shown).
void gfx_draw_overlay();

// The latest record and the ring (for tests).
FrameTiming gfx_latest_frame_timing();
int32_t gfx_frame_timing_count();
