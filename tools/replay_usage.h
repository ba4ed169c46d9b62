// The usage text of kelvra_replay, shared by the program and the scripted
// session program it hands record and run to.
#pragma once

#include <cstdio>

// Writes the usage text to standard error; returns the exit code 2.
inline int replay_tool_usage() {
    std::fprintf(stderr,
                 "usage: kelvra_replay record --ticks N --out FILE [--script FILE] [--code SAVE_CODE] "
                 "[--state-out FILE] [--sidecar PATH]\n"
                 "       kelvra_replay run --ticks N [--script FILE] [--code SAVE_CODE] [--state-out FILE]\n"
                 "       kelvra_replay verify FILE [--state-out FILE] [--sidecar PATH]\n"
                 "       kelvra_replay check-package [MANIFEST]\n");
    return 2;
}
