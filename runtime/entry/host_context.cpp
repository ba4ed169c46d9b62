#include "host_context.h"

namespace {

// The one host context of the process (see host_context()).
HostContext g_host;

}  // namespace

HostContext& host_context() { return g_host; }

void host_context_reset() {
    const HostSettings settings = g_host.settings;
    const uint32_t frame_counter = g_host.input.frame_counter;
    g_host = HostContext{};
    g_host.settings = settings;
    g_host.input.frame_counter = frame_counter;
}
