// The fixed-step pacing rule of the main loop, as a pure decision so that
// its cases can be checked without a clock.
#pragma once

#include <cstdint>

// One tick at 60 Hz, rounded up to the next whole nanosecond.
inline constexpr uint64_t kTickPeriodNs = 16666667;

struct PacingDecision {
    uint64_t sleep_ns;       // how long to sleep before the next step (0: none)
    uint64_t next_deadline;  // the deadline of the step after that
};

// What to do after a step that finished at `now` with the step's deadline
// `deadline`: early steps sleep up to the deadline, steps late by less than a
// period run at once, and steps a full period or more late sleep one period
// and re-anchor the schedule (the backlog is dropped, never caught up).
PacingDecision pacing_decide(uint64_t now, uint64_t deadline);
