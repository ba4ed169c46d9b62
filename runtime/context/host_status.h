// The host's status codes, in one place: what the runtime's operations
// return (and the process exit code is built from), and the failure classes a
// replay's receipt carries.
#pragma once

#include <cstdint>

// Runtime statuses: 0 keeps the loop going, 1 stops it in order, negative
// values are classes of failure.
enum HostStatus : int32_t {
    kStatusContinue = 0,
    kStatusStop = 1,
    kStatusFailed = -1,
    kStatusNotInitialised = -2,
    kStatusAlreadyInitialised = -3,
    kStatusWindowFailed = -4,  // the window or its renderer could not be made
    kStatusReplayDiverged = -5,
    kStatusReplayIncomplete = -6,  // a replay stopped before its receipt was complete
};

// The guest entry most recently called.
enum EntryStage : int32_t {
    kStageNone = 0,
    kStageMain = 1,
    kStageTick = 2,
    kStageRender = 3,
};

// Replay receipt statuses: 0 fine so far, 1 complete, negative values are
// the classes of failure of opening, beginning, feeding and verifying.
enum ReplayStatus : int32_t {
    kReplayFine = 0,
    kReplayComplete = 1,
    kReplayNotReady = -1,           // called without what it needs (arguments, a begun replay, lane counts)
    kReplayMalformed = -2,          // the file breaks a rule of the format
    kReplayOverBound = -3,          // a bound was passed or memory ran out
    kReplayDuplicateField = -4,
    kReplayUnknownField = -5,
    kReplayIdentityMismatch = -6,   // recorded by another build
    kReplayMissingSnapshot = -7,    // the snapshot operations are missing
    kReplayStateMismatch = -8,      // the guest's state does not match the file's
    kReplayDiverged = -9,
    kReplayTickSequence = -10,      // ticks fed or verified out of order
};

// The runtime status that a failed replay ends the loop with: a divergence
// is kStatusReplayDiverged, every other failure kStatusFailed.
constexpr HostStatus host_status_of_replay(int32_t replay_status) {
    return replay_status == kReplayDiverged ? kStatusReplayDiverged : kStatusFailed;
}
