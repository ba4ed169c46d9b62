/*
 * Measures the time between successive loop starts, keeping the worst interval and a count of long
 * ones in the caller's record for one closing log line.
 */
#include "frame_intervals.h"

#include <SDL3/SDL_log.h>

#include "pacing.h"

void frame_intervals_note(FrameIntervals* f, uint64_t now_ns) {
    ++f->frames;
    // The first interval counted runs from pass 60 to pass 61. An earlier clock reading is
    // skipped, because the unsigned subtraction would wrap.
    if (f->frames > kFrameIntervalsSettling && now_ns >= f->last_start_ns) {
        const uint64_t interval = now_ns - f->last_start_ns;
        if (interval > f->worst_ns) {
            f->worst_ns = interval;
            f->worst_frame = f->frames;
        }
        if (interval >= 2 * kTickPeriodNs) ++f->long_count;
    }
    f->last_start_ns = now_ns;
}

void frame_intervals_log(const FrameIntervals& f) {
    if (f.frames <= kFrameIntervalsSettling) return;
    SDL_Log("Kelvra frame intervals: frames=%llu worst_ms=%.1f worst_frame=%llu long=%llu",
            static_cast<unsigned long long>(f.frames), static_cast<double>(f.worst_ns) / 1e6,
            static_cast<unsigned long long>(f.worst_frame), static_cast<unsigned long long>(f.long_count));
}
