// A replay context: a recorded file opened against this build's identity,
// its initial state loaded, its recorded host frame lanes fed tick by tick
// and the state digests compared at checkpoints and at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelvra_guest_abi.h"
#include "replay_receipt.h"

struct StateDigestPlan;

// One host frame lane the guest reads.
struct ReplayInputDescriptor {
    uint32_t slot;
    uint32_t index;
    const char* path;
    const char* family;
};

// What a replay file must match to be accepted by this build.
struct ReplayBuildIdentity {
    const char* kelvra_version;
    const char* release_id;
    const char* source_sha256;
    const char* state_layout_sha256;
    const char* compiler_layout_sha256;
    const char* asset_manifest_sha256;  // null when the package has none
    uint32_t host_schema_version;
    uint32_t host_i32_count;
    uint32_t host_f32_count;
    const char* input_usage_sha256;
    uint32_t tick_rate_hz;
    const char* hash_scope;
    const char* determinism_profile;
    uint32_t controller_schema_version;  // 0 = none
    const ReplayInputDescriptor* observed_i32;
    size_t observed_i32_count;
    const ReplayInputDescriptor* observed_f32;
    size_t observed_f32_count;
};

// One segment as read from the file: its gap, its run and where its
// changes start in the context's change list (i32 changes first).
struct ReplaySegment {
    uint32_t tick_gap;
    uint32_t run_ticks;
    size_t first_change;
    uint32_t i32_change_count;
    uint32_t f32_change_count;
};

// One lane change: the descriptor slot and the value (i32) or bits (f32).
struct ReplayChange {
    uint32_t slot;
    uint32_t value;
};

// The checked replay and its progress: what driving needs of the file, in
// compact arrays (no tree of the document is kept). Owned by the runtime;
// zeroed by replay_reset and replay_close (except for the receipt after a
// failure).
struct ReplayContext {
    const ReplayBuildIdentity* identity;
    const StateLayout* layout;
    uint32_t i32_lane_count;
    uint32_t f32_lane_count;
    size_t i32_slot_count;
    size_t f32_slot_count;
    uint64_t total_ticks;
    int32_t* i32_values;   // current value of each observed i32 slot
    uint32_t* f32_bits;    // current bits of each observed f32 slot
    int32_t* i32_lanes;    // the whole i32 lane record those values make (zero elsewhere)
    uint32_t* f32_lanes;   // the same for the f32 lanes, as bits
    ReplaySegment* segments;
    size_t segment_count;
    ReplayChange* changes;
    size_t change_count;
    char (*checkpoint_digests)[65];  // checkpoint i is at tick 256 * (i + 1)
    size_t checkpoint_count;
    char final_digest[65];
    char initial_digest[65];
    char* initial_values;  // the text of initial_state's values, until the replay begins
    size_t initial_values_length;
    uint64_t next_tick;
    size_t segment;  // current segment
    uint64_t ticks_before_segment;
    bool segment_applied;
    size_t next_checkpoint;
    uint64_t last_verified_tick;
    uint64_t last_compared_tick;  // replay_verify runs once per fed tick
    bool opened;
    bool begun;
    SnapshotInterface snapshot;
    StateDigestPlan* digest_plan;  // the digest's constant bytes, made at first use
    uint8_t* diverged_state;        // the snapshot whose digest differed, kept for the report
    char diverged_expected[65];     // the recorded digest it was compared with
    ReplayReceipt receipt;
};

void replay_reset(ReplayContext* context);
// 0 when the file is accepted, else the negative status of the failure
// (-1 without a report when an argument is missing or the length is outside
// 1..268435456).
int32_t replay_open(ReplayContext* context, const uint8_t* bytes, size_t length, const ReplayBuildIdentity* identity,
                    const StateLayout* layout);
void replay_close(ReplayContext* context);
ReplayReceipt replay_receipt_of(const ReplayContext* context);

// The canonical SHA-256 of a snapshot image under the context's layout: 0
// with the digest in hex[65], or a negative status with the failure in the
// receipt.
int32_t replay_state_digest(ReplayContext* context, const uint8_t* snapshot, char hex[65]);
// Releases what replay_state_digest keeps between calls (replay_close does
// this too).
void replay_digest_release(ReplayContext* context);
// The input-usage digest of two observed descriptor lists.
void replay_input_usage_digest(const ReplayInputDescriptor* i32_list, size_t i32_count,
                               const ReplayInputDescriptor* f32_list, size_t f32_count, char hex[65]);

// Checks what the file alone tells of the recorded initial state: it loads
// into a snapshot of this layout and hashes to the recorded digest. Done
// right after opening, before any window is made.
int32_t replay_check_start_state(ReplayContext* context, const SnapshotInterface* snapshot);
// Loads and checks the recorded initial state (after the guest's main ran).
int32_t replay_begin(ReplayContext* context, const SnapshotInterface* snapshot);
// Writes the recorded lanes of `tick` into the host frame buffers.
int32_t replay_input(ReplayContext* context, uint64_t tick, int32_t* i32_lanes, size_t i32_lane_count,
                     float* f32_lanes, size_t f32_lane_count);
// Compares the state after `tick` when a digest is recorded for it: 0 to
// continue, 1 when the replay is complete, negative on failure.
int32_t replay_verify(ReplayContext* context, uint64_t tick);

// The snapshot operations of the guest this build carries.
SnapshotInterface kelvra_snapshot_interface();
