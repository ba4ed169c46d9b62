// Window-system events the graphics layer is told about by the event pump,
// and the performance overlay switch. Rebuilding textures after a device
// loss and drawing the overlay are not built yet: the events are taken and
// ignored, and the overlay only keeps its flag and the last entry timings.
#pragma once

#include <cstdint>

// SDL_EVENT_WILL_ENTER_BACKGROUND / SDL_EVENT_DID_ENTER_FOREGROUND.
void gfx_lifecycle_event(uint32_t event_type);
// SDL_EVENT_RENDER_TARGETS_RESET / SDL_EVENT_RENDER_DEVICE_RESET.
void gfx_device_reset_event(uint32_t event_type);

// F3: show or hide the performance overlay; whether it is shown; the entry
// durations of the last step in microseconds.
void gfx_overlay_toggle();
bool gfx_overlay_visible();
void gfx_overlay_timings(uint64_t tick_us, uint64_t render_us);
void gfx_overlay_last_timings(uint64_t& tick_us, uint64_t& render_us);
