/*
 * Runs one opened replay through begin, feed, tick and verify, passing each broken promise to the
 * caller's handler. The build's state is shared and global, so only one drive can use it at a
 * time.
 */
#include "replay_fuzz_drive.h"

#include "replay_fuzz_build.h"

// The handler is expected not to return, since the steps after a report carry on as if the check
// had held.
int32_t replay_fuzz_drive(ReplayContext* context, uint64_t max_ticks, ReplayFuzzBroken broken) {
    const SnapshotInterface snapshot = fuzz_build_snapshot();
    int32_t status = replay_begin(context, &snapshot);
    if (status > 0) broken("replay_begin returned a positive status", context->receipt);
    int32_t i32_lanes[kFuzzI32Lanes] = {};
    float f32_lanes[kFuzzF32Lanes] = {};
    const uint64_t total = context->total_ticks;
    uint64_t t = 1;
    for (; status == 0 && t <= max_ticks && t <= total; ++t) {
        status = replay_input(context, t, i32_lanes, kFuzzI32Lanes, f32_lanes, kFuzzF32Lanes);
        if (status != 0) broken("an accepted file could not feed a tick within total_ticks", context->receipt);
        fuzz_build_tick(i32_lanes, f32_lanes);
        status = replay_verify(context, t);
        if (status == 1 && t != total) broken("replay_verify completed before total_ticks", context->receipt);
        // Divergence (-9) is a legitimate result for an arbitrary file; it ends the loop and is
        // returned.
        if (status < 0 && status != -9) broken("replay_verify failed other than by diverging", context->receipt);
    }
    // With 3 total ticks, completion leaves t at 4, and feeding tick 4 must give -10.
    if (status == 1) {
        // Nothing is fed past the end.
        if (replay_input(context, total + 1, i32_lanes, kFuzzI32Lanes, f32_lanes, kFuzzF32Lanes) != -10) {
            broken("a tick past total_ticks was fed", context->receipt);
        }
    } else if (status == 0 && t > 1) {
        // The same tick is verified once only.
        if (replay_verify(context, t - 1) != -10) broken("a tick was verified twice", context->receipt);
    }
    return status;
}
