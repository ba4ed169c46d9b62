// Lifecycle and device-reset notices (see gfx_events.h).
#include "gfx_events.h"

#include "gfx_device.h"

void gfx_lifecycle_event(uint32_t event_type) { gfx_renderer_event(event_type); }
void gfx_device_reset_event(uint32_t event_type) { gfx_renderer_event(event_type); }
