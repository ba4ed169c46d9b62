/*
 * Turns how early or late a step finished into a sleep and the next deadline.
 */
#include "pacing.h"

PacingDecision pacing_decide(uint64_t now, uint64_t deadline) {
    if (now < deadline) return PacingDecision{deadline - now, deadline + kTickPeriodNs};
    if (now - deadline < kTickPeriodNs) return PacingDecision{0, deadline + kTickPeriodNs};
    return PacingDecision{kTickPeriodNs, now + 2 * kTickPeriodNs};
}
