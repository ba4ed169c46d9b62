// kelvra_plain_ticks FILE TICKS: the first TICKS frame records of a recording
// played without a window and without comparing any state: registration,
// main, then frame record, tick, render and the render-contract check every
// tick, as `kelvra_replay verify` runs them. bench/replay_scale.sh times this
// against verifying the same file. The file is opened and checked as for
// verification, so TICKS = 1 measures the opening alone. Assets (fonts for
// text widths, images for sprite requests) are read from the working
// directory, as kelvra_replay does from a source tree. Exits 0 when every
// tick ran, 1 when the file was refused or the guest stopped, 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "headless_run.h"
#include "replay_import.h"
#include "verify_assets.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvra_plain_ticks FILE TICKS\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long long ticks = std::strtoull(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || ticks == 0) {
        std::fprintf(stderr, "kelvra_plain_ticks: TICKS must be a positive number\n");
        return 2;
    }
    char name[] = "kelvra_plain_ticks";
    char flag[] = "--replay";
    char* import_argv[] = {name, flag, argv[1], nullptr};
    ReplayImport replay{};
    if (const char* failure = replay_import(3, import_argv, nullptr, nullptr, &replay)) {
        std::fprintf(stderr, "%s\n", failure);
        return 1;
    }
    verify_set_asset_root(".");
    HeadlessConfig config{&kelvra_guest_entries, replay.bytes, replay.length};
    config.unchecked_ticks = ticks;
    const HeadlessOutcome run = headless_run(config);
    std::free(replay.bytes);
    replay_close();
    if (run.status != kHeadlessStop || run.entry_code != 0) {
        std::fprintf(stderr, "kelvra_plain_ticks: stopped with status %d, entry code %d: %s (%s)\n", run.status,
                     run.entry_code, run.receipt.code, run.receipt.diagnostic);
        return 1;
    }
    return 0;
}
