/*
 * Checks the arithmetic that spaces the loop's steps: from the current time and a deadline, both
 * in nanoseconds, comes a sleep length and the next deadline. No clock is read, so the results are
 * exact. One table covers early, slightly late and very late steps, and a simulated run feeds each
 * decision into the next.
 */
#include "pacing.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMs = 1000000;
constexpr uint64_t kDeadline = 5000 * kMs;

TEST(Pacing, PeriodIsOneSixtiethOfASecondRoundedUp) {
    // 1e9 / 60 = 16666666.67 ns.
    EXPECT_EQ(kTickPeriodNs, 16666667u);
}

TEST(Pacing, TheThreeCasesAroundTheDeadline) {
    struct Case {
        const char* what;
        uint64_t now;
        uint64_t sleep;
        uint64_t next;
    };
    // Up to one nanosecond short of a full period late, the next deadline is the old one plus a
    // period, whatever the time is. From a full period on, it is now plus two periods (33333334),
    // since the step first sleeps one.
    const Case cases[] = {
        {"10 ms early sleeps to the deadline", kDeadline - 10 * kMs, 10 * kMs, kDeadline + 16666667},
        {"1 ns early sleeps 1 ns", kDeadline - 1, 1, kDeadline + 16666667},
        {"on the deadline runs at once", kDeadline, 0, kDeadline + 16666667},
        {"4 ms late runs at once, schedule kept", kDeadline + 4 * kMs, 0, kDeadline + 16666667},
        {"just under a period late runs at once", kDeadline + 16666666, 0, kDeadline + 16666667},
        {"a full period late sleeps a period and re-anchors", kDeadline + 16666667, 16666667,
         kDeadline + 16666667 + 33333334},
        {"20 ms late sleeps a period and re-anchors", kDeadline + 20 * kMs, 16666667, kDeadline + 20 * kMs + 33333334},
    };
    for (const Case& c : cases) {
        const PacingDecision d = pacing_decide(c.now, kDeadline);
        EXPECT_EQ(d.sleep_ns, c.sleep) << c.what;
        EXPECT_EQ(d.next_deadline, c.next) << c.what;
    }
}

TEST(Pacing, OnTimeStepsDoNotDrift) {
    // Steps that always finish 3 ms after their start keep deadlines on the
    // grid of whole periods from the first clock reading.
    uint64_t deadline = 16666667;
    uint64_t now = 3 * kMs;
    // The first sleep is 16666667 - 3000000 = 13666667 ns, which wakes exactly on the deadline.
    // The 600 steps then add 600 periods to the first one, hence 601 below.
    for (int i = 0; i < 600; ++i) {
        const PacingDecision d = pacing_decide(now, deadline);
        now += d.sleep_ns + 3 * kMs;
        deadline = d.next_deadline;
    }
    EXPECT_EQ(deadline, uint64_t{601} * 16666667u);
}

}  // namespace
