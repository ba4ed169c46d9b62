// Every line the host writes about a failure or about how a run stops, in
// one place: the runtime's stop reasons, the window's recorded failures, and
// the ending lines of the process entry (loop status, entry code, replay
// receipt and outcome). Statuses are those of host_status.h.
#pragma once

#include <cstdint>

#include "host_status.h"

struct ReplayReceipt;

// Writes one stop reason (fixed words) to standard error with a line feed,
// flushed, records it as the last failure with `status`, and returns
// `status`.
int32_t host_stop(int32_t status, const char* format, ...) __attribute__((format(printf, 2, 3)));

// (The failure record itself, host_record_failure and host_last_failure,
// is the host context's: host_context.h.)

// The ending lines. "Kelvra mobile initialization stopped with status %d"
// when runtime_init gave a nonzero status and no entry code is recorded.
void host_log_init_status(int32_t status, int32_t entry_code);
// "Kelvra mobile loop stopped with status %d", then, with an entry code,
// "Kelvra %s entry failed with code %d" with the stage name.
void host_log_loop_end(int32_t status, int32_t entry_code, int32_t stage);
// The replay receipt line and, unless the receipt is complete and verified,
// the outcome line; a replay that stopped in order before it was complete
// turns an orderly stop into kStatusReplayIncomplete. Returns the status.
int32_t host_log_replay_end(const ReplayReceipt& receipt, int32_t status, int32_t entry_code);

// The stage name of an entry stage: "main", "tick", "render" or "unknown".
const char* host_stage_name(int32_t stage);
// The exit code: the entry code when one is recorded, else 0 for an orderly
// stop, else the status.
int host_exit_code(int32_t status, int32_t entry_code);
