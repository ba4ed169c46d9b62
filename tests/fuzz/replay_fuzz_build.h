// A small build for fuzzing replay files: an identity with a handful of
// observed lanes, a state layout with one entry of every element type (as
// scalars and as collection fields) and a state that lives in one byte
// buffer, with a tick that folds the lanes into that state.
//
// A replay file recorded against the real guest carries its whole identity
// and initial state, over 100 KB of text, so each input the fuzzer derives
// from one takes tens of milliseconds under the sanitizers. Against this
// build a complete recording is a few kilobytes, and the same opening,
// beginning and verifying code runs on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelvra_guest_abi.h"
#include "replay_context.h"

inline constexpr size_t kFuzzI32Lanes = 8;
inline constexpr size_t kFuzzF32Lanes = 4;

const ReplayBuildIdentity* fuzz_build_identity();
const StateLayout* fuzz_build_layout();
// The snapshot interface over the build's state.
SnapshotInterface fuzz_build_snapshot();
// Sets the state to the values a new session starts from.
void fuzz_build_start_state();
// One tick: the lanes the tick sees are folded into the state.
void fuzz_build_tick(const int32_t* i32_lanes, const float* f32_lanes);
