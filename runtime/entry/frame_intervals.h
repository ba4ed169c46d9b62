// The time between the starts of successive loop passes, the worst of a run
// and how many ran long: what a player feels as a hitch (a save on a slow
// disk, a texture upload). The first kFrameIntervalsSettling passes are not
// counted: the start has hitches of its own (the window maximised, the
// first textures made). Kept while KELVRA_FRAME_INTERVALS is on, told in
// one line when the loop ends:
// "Kelvra frame intervals: frames=%llu worst_ms=%.1f worst_frame=%llu long=%llu"
// (long: intervals of two periods or more, a frame missed at least).
#pragma once

#include <cstdint>

inline constexpr uint64_t kFrameIntervalsSettling = 60;

struct FrameIntervals {
    uint64_t last_start_ns;  // 0 before the first pass
    uint64_t frames;         // passes started (all of them)
    uint64_t worst_ns;
    uint64_t worst_frame;    // the pass that started after the worst interval (1 = first)
    uint64_t long_count;
};

// Notes a pass that starts at `now_ns`.
void frame_intervals_note(FrameIntervals* f, uint64_t now_ns);
// The ending line (nothing before an interval was counted).
void frame_intervals_log(const FrameIntervals& f);
