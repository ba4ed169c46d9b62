// The host runtime: starts the guest (window, registry, buffers, `main`),
// runs one step per loop pass (input, `tick`, replay check, `render`,
// drawing), carries the guest's window requests and stops it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_status.h"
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

// The statuses (HostStatus) and entry stages (EntryStage) are those of
// host_status.h.
int32_t runtime_init(const HostConfig* config, const GuestEntries* entries);
int32_t runtime_step();
void runtime_shutdown();
int32_t runtime_entry_code();
int32_t runtime_entry_stage();
// The live receipt while a replay is active, otherwise the final one.
ReplayReceipt replay_receipt();

// The host frame record's two buffers once bound (null before).
int32_t* runtime_host_i32();
float* runtime_host_f32();
