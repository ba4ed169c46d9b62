// Window-system events the graphics layer is told about by the event pump;
// both hand the event to the renderer state (gfx_device.h). The performance
// overlay lives in perf_overlay.h.
#pragma once

#include <cstdint>

// SDL_EVENT_WILL_ENTER_BACKGROUND / SDL_EVENT_DID_ENTER_FOREGROUND.
void gfx_lifecycle_event(uint32_t event_type);
// SDL_EVENT_RENDER_TARGETS_RESET / SDL_EVENT_RENDER_DEVICE_RESET.
void gfx_device_reset_event(uint32_t event_type);
