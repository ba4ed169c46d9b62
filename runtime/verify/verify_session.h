// Headless replay verification: the replay core drives the guest entries
// with the recorded input, as the windowed runtime does in a replay, with
// the guest's host services answered without SDL (no window, renderer or
// stored texts). The state digests it compares are the same on every CPU
// the guest is built for, so a recording verifies on any of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelvra_guest_abi.h"
#include "replay_driver.h"

struct VerifyResult {
    // What the process exits with, as the game's own replay mode: 0 verified,
    // -5 diverged, -1 rejected or failed;
    // a guest entry's nonzero code is passed on.
    int32_t exit_code;
    ReplayReceipt receipt;
};

// Verifies one replay file's bytes. Asset files (fonts, images) are looked
// for below the asset root set with verify_set_asset_root.
VerifyResult verify_session_run(const uint8_t* bytes, size_t length, const GuestEntries& entries);
