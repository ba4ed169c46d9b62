// Recording a session as a canonical replay file that this build's verifier
// accepts: the initial state after the guest's main, the observed host frame
// lanes of every tick as segments of changes, a checkpoint digest every 256
// ticks and the digest of the final state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "replay_context.h"

struct ReplayRecorder;

ReplayRecorder* replay_recorder_create(const ReplayBuildIdentity* identity, const StateLayout* layout,
                                       const SnapshotInterface* snapshot);
void replay_recorder_destroy(ReplayRecorder* recorder);

// Takes the initial state from the live guest (after its main returned).
// The observed lanes before tick 1 are all zero, as the buffers are bound.
bool replay_recorder_start(ReplayRecorder* recorder);
// The lanes the guest is about to see in the next tick.
void replay_recorder_input(ReplayRecorder* recorder, const int32_t* i32_lanes, size_t i32_count,
                           const float* f32_lanes, size_t f32_count);
// The state right after that tick's entry returned (before render).
bool replay_recorder_after_tick(ReplayRecorder* recorder);

uint64_t replay_recorder_ticks(const ReplayRecorder* recorder);

// The replay document as JSON text (released with free), or null when
// nothing was recorded or the text could not be built.
char* replay_recorder_document(ReplayRecorder* recorder);

// Writes the document through a new temporary file beside `path`
// ("<path>.tmp.XXXXXX", never an existing file) that is synced and then
// renamed over `path`. False with a reason in `error` on failure.
bool replay_recorder_write(ReplayRecorder* recorder, const char* path, char* error, size_t error_capacity);

// Also records a state sidecar (state_sidecar.h) for `path`: the snapshot of
// every checkpoint goes to a temporary file beside it as it is taken. Call
// after replay_recorder_start. A sidecar that fails never affects the
// recording itself.
bool replay_recorder_add_sidecar(ReplayRecorder* recorder, const char* path, char* error, size_t error_capacity);
// Completes the sidecar once the recording was written: adds the final
// tick's snapshot when that tick is not a checkpoint, syncs the file and
// renames it over its path. False with a reason in `error` on failure (and
// when no sidecar was asked for).
bool replay_recorder_write_sidecar(ReplayRecorder* recorder, char* error, size_t error_capacity);
