// The host runtime: starts the guest (window, registry, buffers, `main`),
// runs one step per loop pass (input, `tick`, replay check, `render`,
// drawing), carries the guest's window requests and stops it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelvra_guest_abi.h"
#include "replay_driver.h"

struct HostConfig {
    int32_t width;
    int32_t height;
    const char* title;
    const uint8_t* replay_bytes;  // null in live play
    size_t replay_length;
    const ReplayBuildIdentity* identity;
    const StateLayout* state_layout;
    SnapshotInterface snapshot;
};

// Status codes.
inline constexpr int32_t kStatusContinue = 0;
inline constexpr int32_t kStatusStop = 1;
inline constexpr int32_t kStatusFailed = -1;
inline constexpr int32_t kStatusNotInitialised = -2;
inline constexpr int32_t kStatusAlreadyInitialised = -3;
inline constexpr int32_t kStatusWindowFailed = -4;
inline constexpr int32_t kStatusReplayDiverged = -5;
inline constexpr int32_t kStatusReplayIncomplete = -6;

// Entry stages.
inline constexpr int32_t kStageNone = 0;
inline constexpr int32_t kStageMain = 1;
inline constexpr int32_t kStageTick = 2;
inline constexpr int32_t kStageRender = 3;

int32_t runtime_init(const HostConfig* config, const GuestEntries* entries);
int32_t runtime_step();
void runtime_shutdown();
int32_t runtime_entry_code();
int32_t runtime_entry_stage();
// The live receipt while a replay is active, otherwise the final one.
ReplayReceipt replay_receipt();

// The five guest buffers once bound (null before).
int32_t* runtime_host_i32();
float* runtime_host_f32();
