// Lifecycle and device-reset notices (see gfx_events.h).
#include "gfx_events.h"

void gfx_lifecycle_event(uint32_t) {}
void gfx_device_reset_event(uint32_t) {}
