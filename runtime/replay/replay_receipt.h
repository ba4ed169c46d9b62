// The receipt of a replay: its status (host_status.h), how far it got, and
// the code word and text of its failure.
#pragma once

#include <cstdint>

#include "host_status.h"

// The outcome of a replay, kept up to date while it runs.
struct ReplayReceipt {
    int32_t status;           // a ReplayStatus: 0 fine so far, 1 complete, negative: failure class
    uint64_t tick;
    uint64_t interval_start;
    uint8_t verified;
    uint8_t completed;
    char code[32];            // lower-case code word, at most 31 characters
    char diagnostic[513];     // at most 512 characters
};
