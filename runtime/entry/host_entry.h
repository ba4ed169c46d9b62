// The process entry behind main(): replay import, asset root, provenance,
// runtime start, the fixed 60 Hz loop and the ending lines and exit code.
#pragma once

#include <cstdint>

#include "kelvra_guest_abi.h"

// Runs the program with the given guest; returns the process exit code.
int host_entry(int argc, char** argv, const GuestEntries* entries);

// How the loop runs: paced at 60 Hz (the game) or as fast as it can (tools
// that verify or record sessions), and optionally for a fixed number of
// ticks after which it stops in order.
struct HostRunOptions {
    bool paced;
    uint64_t max_ticks;  // 0: until the program stops by itself
    // The game: live play holds the save folder for the whole run, and a
    // second game started on the same folder tells the player and ends at
    // once. Tools and replays never claim it.
    bool claims_save_folder;
};
int host_entry_run(int argc, char** argv, const GuestEntries* entries, const HostRunOptions& options);

// Prepares the process for the tools that drive the runtime unpaced without
// a window (the player bot, scripted sessions): no replay switches from the
// caller's environment, SDL's dummy video driver and software renderer and
// no sound unless the environment chose otherwise, and no frame drawn.
void host_entry_headless_environment();

// The ending's lines and exit code (host_exit_code) are those of
// host_report.h.
