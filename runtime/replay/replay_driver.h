// The replay driver as the runtime calls it: opening a replay file against
// the build's identity, loading the recorded initial state, feeding the
// recorded lanes of each tick and verifying the state after it. One replay
// context lives in the driver; the runtime opens it at most once per run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelvra_guest_abi.h"
#include "replay_receipt.h"

// The build identity record a replay file must match; defined by the
// replay driver.
struct ReplayBuildIdentity;

// The identity of this build.
const ReplayBuildIdentity* replay_build_identity();

// Zeroes the context.
void replay_reset();
// Parses and checks the file. 0, or the failure's negative status.
int32_t replay_open(const uint8_t* bytes, size_t length, const ReplayBuildIdentity* identity,
                    const StateLayout* layout);
// Checks the recorded initial state as far as the file alone can tell,
// before the guest runs. 0 or a negative status.
int32_t replay_check_start_state(const SnapshotInterface* snapshot);
// Loads the recorded initial state into the guest and checks it. 0 or a negative status.
int32_t replay_begin(const SnapshotInterface* snapshot);
// Writes the recorded lanes of `tick`. 0 or a negative status.
int32_t replay_input(uint64_t tick, int32_t* i32_lanes, size_t i32_count, float* f32_lanes, size_t f32_count);
// Checks the state after `tick`: 0 continue, 1 complete, negative failure.
int32_t replay_verify(uint64_t tick);
// Releases the context (the receipt is kept by the caller before this).
void replay_close();
// The context's receipt.
ReplayReceipt replay_context_receipt();

// After a divergence: the replayed state snapshot that diverged and the
// recorded digest it was compared with. False when there was none.
bool replay_diverged_state(const uint8_t** state, const char** expected_digest);

