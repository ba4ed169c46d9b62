// Driving an opened replay against the small fuzzing build as the runtime
// drives one against the guest: begin, then for each tick feed the recorded
// lanes, run the build's tick on them and verify the state after it.
#pragma once

#include <cstdint>

#include "replay_context.h"

// Called with a description whenever the replay interface breaks a promise.
using ReplayFuzzBroken = void (*)(const char* what, const ReplayReceipt& receipt);

// Drives at most max_ticks ticks; returns the last status (1 when the
// replay completed).
int32_t replay_fuzz_drive(ReplayContext* context, uint64_t max_ticks, ReplayFuzzBroken broken);
