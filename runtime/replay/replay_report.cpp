/*
 * Fills the receipt of a replay context: one routine records a failure with a formatted
 * diagnostic, the other sets an outcome and clears that text.
 */
#include "replay_report.h"

#include <cstdarg>
#include <cstdio>

int32_t replay_fail(ReplayContext* context, int32_t status, const char* code, const char* format, ...) {
    ReplayReceipt& r = context->receipt;
    r.status = status;
    r.verified = 0;
    r.completed = 0;
    std::snprintf(r.code, sizeof r.code, "%s", code);
    va_list args;
    va_start(args, format);
    std::vsnprintf(r.diagnostic, sizeof r.diagnostic, format, args);
    va_end(args);
    // Handing the status back lets a caller record a failure and return it in one statement.
    return status;
}

void replay_receipt_set(ReplayContext* context, int32_t status, uint64_t tick, uint8_t verified, uint8_t completed,
                        const char* code) {
    ReplayReceipt& r = context->receipt;
    r.status = status;
    r.tick = tick;
    // Drops the interval an earlier divergence may have left.
    r.interval_start = 0;
    r.verified = verified;
    r.completed = completed;
    std::snprintf(r.code, sizeof r.code, "%s", code);
    r.diagnostic[0] = '\0';
}
