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

// Runs the guest's registration and main entry (which loads its fonts) and
// measures every text of the guest's string table with every loaded font:
// the SHA-256 of (text hash, font handle, width bits) in that order, each as
// 4 little-endian bytes, into hex. The count of measurements, or -1 when the
// guest could not start or no font loaded.
int32_t verify_text_widths(const GuestEntries& entries, char hex[65]);
