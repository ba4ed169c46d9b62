// A replay run without a window: registration, `main`, then one pass per
// tick as the windowed runtime makes it (the recorded frame record, `tick`,
// the replay check, `render` and the render-contract validation of the
// frame), with nothing drawn or presented.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelvra_guest_abi.h"
#include "replay_driver.h"

// Pass outcomes, as the windowed runtime's statuses.
inline constexpr int32_t kHeadlessContinue = 0;
inline constexpr int32_t kHeadlessStop = 1;
inline constexpr int32_t kHeadlessFailed = -1;
inline constexpr int32_t kHeadlessDiverged = -5;
inline constexpr int32_t kHeadlessIncomplete = -6;

// Entry stages, as the windowed runtime names them.
inline constexpr int32_t kHeadlessStageNone = 0;
inline constexpr int32_t kHeadlessStageMain = 1;
inline constexpr int32_t kHeadlessStageTick = 2;
inline constexpr int32_t kHeadlessStageRender = 3;

struct HeadlessConfig {
    const GuestEntries* entries;
    // The replay file's bytes, needed only while it opens.
    const uint8_t* replay_bytes;
    size_t replay_length;
    // 0 verifies. N > 0 plays the recording's first N frame records through
    // the same passes but compares no state (plain ticking, for measuring
    // what verification costs); the run stops after tick N.
    uint64_t unchecked_ticks = 0;
};

struct HeadlessOutcome {
    int32_t status;       // kHeadlessStop, or a failure status
    int32_t entry_code;   // a guest entry's nonzero code, else 0
    int32_t entry_stage;  // the stage of the last entry called
    bool started;         // the guest's main ran and the replay began
    ReplayReceipt receipt;
};

// Verifies the replay; writes the windowed runtime's stop reasons and render
// contract lines to standard error. The guest's globals keep the state of
// the last tick afterwards, and the replay stays open (for the divergence
// report) until the caller's replay_close().
HeadlessOutcome headless_run(const HeadlessConfig& config);

// The guest's five shared buffers, bound and zeroed; false when one is missing.
bool headless_bind_buffers(void* data[5]);
