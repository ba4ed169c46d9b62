/*
 * Turns statuses, guest entry codes and replay receipts into log lines, a recorded failure and the
 * process exit code. A stop during the run goes through host_stop, which hands its status back so
 * that callers can return it directly. Once the loop has ended, host_log_replay_end may replace
 * the status of a replay, and host_exit_code must be given that result, or an incomplete replay
 * would exit with 0.
 */
#include "host_report.h"

#include <SDL3/SDL_log.h>

#include <cstdarg>
#include <cstdio>

#include "host_context.h"
#include "replay_driver.h"

int32_t host_stop(int32_t status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Recorded before printing, because the line written to standard error is read back from the
    // failure record.
    host_record_failure_v(status, format, args);
    va_end(args);
    std::fputs(host_context().failure.text, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    return status;
}


void host_log_init_status(int32_t status, int32_t entry_code) {
    if (status == kStatusContinue || entry_code != 0) return;
    SDL_Log("Kelvra mobile initialization stopped with status %d", status);
}

void host_log_loop_end(int32_t status, int32_t entry_code, int32_t stage) {
    SDL_Log("Kelvra mobile loop stopped with status %d", status);
    if (entry_code == 0) return;
    char line[256];
    std::snprintf(line, sizeof line, "Kelvra %s entry failed with code %d", host_stage_name(stage), entry_code);
    SDL_Log("%s", line);
}

int32_t host_log_replay_end(const ReplayReceipt& r, int32_t status, int32_t entry_code) {
    SDL_Log("Kelvra replay receipt: code=%s tick=%llu interval_start=%llu verified=%u completed=%u diagnostic=%s",
            r.code, static_cast<unsigned long long>(r.tick), static_cast<unsigned long long>(r.interval_start),
            static_cast<unsigned>(r.verified), static_cast<unsigned>(r.completed), r.diagnostic);
    if (r.status == kReplayComplete && r.verified != 0 && r.completed != 0) return status;
    char line[640];
    std::snprintf(line, sizeof line, "Kelvra replay %s at tick %llu: %s", r.code[0] != '\0' ? r.code : "replay_incomplete",
                  static_cast<unsigned long long>(r.tick),
                  r.diagnostic[0] != '\0' ? r.diagnostic : "recording ended before final-state verification");
    SDL_Log("%s", line);
    // Only an orderly stop is replaced; a status that already names a failure, or a guest's own
    // code, is kept.
    if (status == kStatusStop && entry_code == 0) return kStatusReplayIncomplete;
    return status;
}

const char* host_stage_name(int32_t stage) {
    switch (stage) {
        case kStageMain:
            return "main";
        case kStageTick:
            return "tick";
        case kStageRender:
            return "render";
        default:
            return "unknown";
    }
}

int host_exit_code(int32_t status, int32_t entry_code) {
    // The entry code comes first because a guest stop also carries kStatusStop: main returning 3
    // exits with 3, not 0.
    if (entry_code != 0) return entry_code;
    return status == kStatusStop ? 0 : status;
}
