/*
 * Turns queued window system events into input, display, audio and graphics state, one drain per
 * pass. events_pump opens an input pass, hands each event to events_route and closes the pass with
 * the mouse's current state. The metrics, safe area and box are refreshed before the drain because
 * pointer positions are converted with them as each event arrives.
 */
#include "event_pump.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_mouse.h>

#include "audio_device.h"
#include "display_metrics.h"
#include "gfx_hooks.h"
#include "host_context.h"
#include "input_events.h"

namespace {

// The display changed: measure it again, then the safe area and the input's
// normalisation box that follows from it.
void display_changed() {
    display_metrics_refresh();
    safe_area_refresh();
    input_update_box();
}

}  // namespace

void events_route(const SDL_Event& event) {
    switch (event.type) {
        case SDL_EVENT_WILL_ENTER_BACKGROUND:
        case SDL_EVENT_DID_ENTER_FOREGROUND:
            gfx_lifecycle_event(event.type);
            break;
        case SDL_EVENT_RENDER_TARGETS_RESET:
        case SDL_EVENT_RENDER_DEVICE_RESET:
            gfx_device_reset_event(event.type);
            break;
        case SDL_EVENT_WINDOW_RESIZED:
        case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
        case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED:
        case SDL_EVENT_WINDOW_SAFE_AREA_CHANGED:
            display_changed();
            break;
        case SDL_EVENT_WINDOW_MINIMIZED:
            display_set_minimised(true);
            break;
        case SDL_EVENT_WINDOW_RESTORED:
            display_set_minimised(false);
            display_changed();
            break;
        case SDL_EVENT_AUDIO_DEVICE_ADDED:
        case SDL_EVENT_AUDIO_DEVICE_REMOVED:
            audio_device_event(event);
            break;
        case SDL_EVENT_KEY_DOWN:
            input_handle_event(event);
            // The input state sees F3 as well. The repeat test keeps a held key from toggling the
            // overlay again and again.
            if (event.key.scancode == SDL_SCANCODE_F3 && !event.key.repeat) gfx_toggle_overlay();
            break;
        default:
            input_handle_event(event);
            break;
    }
}

void events_pump() {
    // Without a window pumped stays false, so the next frame_record_fill calls here again.
    if (host_context().window.window == nullptr) return;
    input_state().pumped = true;
    display_metrics_refresh();
    input_begin_pass();
    safe_area_refresh();
    input_update_box();
    SDL_Event event;
    while (SDL_PollEvent(&event)) events_route(event);
    float mx = 0, my = 0;
    const SDL_MouseButtonFlags buttons = SDL_GetMouseState(&mx, &my);
    // Applied after the drain, so is_down is the button's state at the end of the pass, and before
    // input_end_pass, which works out the movement from the stored position.
    input_apply_mouse(mx, my, (buttons & SDL_BUTTON_LMASK) != 0);
    input_end_pass();
}
