/*
 * Holds the process's single host context and overwrites its failure record with each new report.
 */
#include "host_context.h"

#include <cstdio>

namespace {

// The one host context of the process (see host_context()).
HostContext g_host;

}  // namespace

HostContext& host_context() { return g_host; }

void host_context_reset() {
    // Copied out first because the assignment below clears the whole context.
    const HostSettings settings = g_host.settings;
    const uint32_t frame_counter = g_host.input.frame_counter;
    g_host = HostContext{};
    g_host.settings = settings;
    g_host.input.frame_counter = frame_counter;
}

void host_record_failure_v(int32_t status, const char* format, va_list args) {
    HostFailure& f = g_host.failure;
    f.status = status;
    // Text beyond 511 characters is cut, still ending in a NUL.
    std::vsnprintf(f.text, sizeof f.text, format, args);
}

void host_record_failure(int32_t status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    host_record_failure_v(status, format, args);
    va_end(args);
}

int32_t host_last_failure_status() { return g_host.failure.status; }
// Points into the context, so the next failure or reset changes the text.
const char* host_last_failure() { return g_host.failure.text; }
