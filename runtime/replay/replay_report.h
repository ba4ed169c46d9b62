// Writing failures into a replay receipt.
#pragma once

#include <cstdint>

#include "host_status.h"
#include "replay_context.h"

// Sets status, clears both flags and writes the code word and the formatted
// text; tick and interval start are left as they are. Returns the status.
int32_t replay_fail(ReplayContext* context, int32_t status, const char* code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

void replay_receipt_set(ReplayContext* context, int32_t status, uint64_t tick, uint8_t verified, uint8_t completed,
                        const char* code);
