// The runtime's one replay: the driver operations the runtime calls, over a
// single replay context that lives for the run.
#include "replay_driver.h"

#include "replay_context.h"

namespace {
// Static storage zeroes it before anything runs, so its buffers are null until a replay is opened.
// Every wrapper below works on this one object.
ReplayContext g_context;
}

void replay_reset() { replay_reset(&g_context); }

int32_t replay_open(const uint8_t* bytes, size_t length, const ReplayBuildIdentity* identity,
                    const StateLayout* layout) {
    return replay_open(&g_context, bytes, length, identity, layout);
}

int32_t replay_check_start_state(const SnapshotInterface* snapshot) {
    return replay_check_start_state(&g_context, snapshot);
}
int32_t replay_begin(const SnapshotInterface* snapshot) { return replay_begin(&g_context, snapshot); }

int32_t replay_input(uint64_t tick, int32_t* i32_lanes, size_t i32_count, float* f32_lanes, size_t f32_count) {
    return replay_input(&g_context, tick, i32_lanes, i32_count, f32_lanes, f32_count);
}

int32_t replay_verify(uint64_t tick) { return replay_verify(&g_context, tick); }

void replay_close() { replay_close(&g_context); }

bool replay_diverged_state(const uint8_t** state, const char** expected_digest) {
    // False leaves both outputs untouched. The pointers given out on success still belong to the
    // context: replay_close frees the state buffer and zeroes the digest text, so the caller has
    // to finish with both before closing.
    if (g_context.diverged_state == nullptr) return false;
    *state = g_context.diverged_state;
    *expected_digest = g_context.diverged_expected;
    return true;
}

ReplayReceipt replay_context_receipt() { return replay_receipt_of(&g_context); }
