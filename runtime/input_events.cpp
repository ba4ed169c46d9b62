/*
 * Turns SDL window, key, mouse and touch events into one shared input state that is rebuilt pass
 * by pass. A pass opens by saving old positions and clearing one-pass flags, then drains the event
 * queue, samples the mouse and closes by working out motion. Mouse and finger positions both go
 * from window units through the viewport to logical units, and are then clamped and normalised
 * against the safe-area box. Pointer 0 follows the mouse and pointer n follows finger slot n - 1.
 * Display metrics and the box must be current before a position is stored.
 */
#include "input_events.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_video.h>

#include <cmath>
#include <cstring>

#include "display_metrics.h"
#include "gfx_hooks.h"
#include "window.h"

namespace {

// Static storage starts as zeros, but a zero in key_override means "released in this pass".
// input_reset or input_begin_pass must therefore fill it with -1 before key_lane can fall through
// to the keyboard state.
InputState g_input;

// A NaN fails both comparisons and comes back unchanged, so callers have to filter it out first.
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The box left for pointer_store is the one taken from the safe area after its refresh, so the
// last assignment has to follow safe_area_refresh.
void recompute_box() {
    const DisplayState& d = display_state();
    g_input.box = NormalisationBox{0, 0, static_cast<float>(d.logical_w), static_cast<float>(d.logical_h)};
    safe_area_refresh();
    g_input.box = normalisation_box(display_state().metrics.safe);
}

// The in_use test matters because finger_up leaves the old id in a freed slot.
int32_t finger_slot_of(uint64_t finger_id) {
    for (int32_t j = 0; j < kFingerSlotCount; ++j) {
        if (g_input.fingers[j].in_use && g_input.fingers[j].finger_id == finger_id) return j;
    }
    return -1;
}

// Stores a finger position (fractions of the window) into its pointer.
void store_finger(int32_t slot, float fx, float fy) {
    // SDL gives touch positions as fractions, while window_to_logical wants window units: 0.5
    // across a window 1200 wide becomes 600 before the viewport is applied.
    const DisplayState& d = display_state();
    float lx = 0, ly = 0;
    window_to_logical(fx * static_cast<float>(d.native_w), fy * static_cast<float>(d.native_h), d.metrics.viewport,
                      d.logical_w, d.logical_h, &lx, &ly);
    pointer_store(slot + 1, lx, ly, d.logical_w, d.logical_h, g_input.box);
}

// A finger that is not a pointer of its own: a touch SDL made up from the
// mouse (the mouse is pointer 0 already), or the finger SDL drives the mouse
// with (pointer 0 follows it). Without this one finger would be two pointers,
// which the game reads as a pinch.
bool is_mouse_finger(const SDL_TouchFingerEvent& e) {
    if (e.touchID == SDL_MOUSE_TOUCHID) return true;
    // The id counts only while that finger is down, because mouse_finger_id keeps its last value
    // after the lift.
    return g_input.mouse_finger_down && e.fingerID == g_input.mouse_finger_id;
}

void finger_down(const SDL_TouchFingerEvent& e) {
    if (e.touchID == SDL_MOUSE_TOUCHID) return;
    // The flag is used up by the first finger that holds no slot, and only while no other finger
    // drives the mouse. Later fingers then get slots of their own. input_begin_pass leaves the
    // flag alone, so the pairing also works when the press and the finger arrive in different
    // passes.
    if (g_input.touch_mouse_pressed && !g_input.mouse_finger_down && finger_slot_of(e.fingerID) < 0) {
        // SDL sends the mouse press it makes for a finger just before the
        // finger's own press.
        g_input.touch_mouse_pressed = false;
        g_input.mouse_finger_down = true;
        g_input.mouse_finger_id = e.fingerID;
        return;
    }
    if (is_mouse_finger(e)) return;
    int32_t slot = finger_slot_of(e.fingerID);
    // A finger that already holds a slot keeps it on a repeated press; a new one takes the lowest
    // free slot.
    if (slot < 0) {
        for (int32_t j = 0; j < kFingerSlotCount && slot < 0; ++j) {
            if (!g_input.fingers[j].in_use) slot = j;
        }
        // With every slot taken the finger is only counted. It has no slot, so its later motion
        // and lift find nothing and are ignored.
        if (slot < 0) {
            ++g_input.dropped_pointers;
            return;
        }
        g_input.fingers[slot] = FingerSlot{true, e.fingerID};
    }
    PointerRecord& p = g_input.pointers[slot + 1];
    p.is_down = 1;
    p.went_down = 1;
    store_finger(slot, e.x, e.y);
}

void finger_up(const SDL_TouchFingerEvent& e) {
    if (is_mouse_finger(e)) {
        if (e.touchID != SDL_MOUSE_TOUCHID) g_input.mouse_finger_down = false;
        return;
    }
    const int32_t slot = finger_slot_of(e.fingerID);
    if (slot < 0) return;
    PointerRecord& p = g_input.pointers[slot + 1];
    p.is_down = 0;
    p.went_up = 1;
    // Freeing the slot does not hide the lift: went_up stays set until the next pass begins, and
    // pointer_count still includes the pointer. The position is stored by slot index, so it can
    // follow the release.
    g_input.fingers[slot].in_use = false;
    store_finger(slot, e.x, e.y);
}

void finger_motion(const SDL_TouchFingerEvent& e) {
    if (is_mouse_finger(e)) return;
    const int32_t slot = finger_slot_of(e.fingerID);
    if (slot >= 0) store_finger(slot, e.x, e.y);
}

}  // namespace

InputState& input_state() { return g_input; }

void input_reset(bool minimised) {
    // The frame counter is the one value carried across the wipe; everything else, including quit
    // and the mouse finger, starts afresh.
    const uint32_t counter = g_input.frame_counter;
    std::memset(&g_input, 0, sizeof g_input);
    g_input.frame_counter = counter;
    for (int32_t p = 0; p < kPointerCount; ++p) g_input.pointers[p].id = p;
    std::memset(g_input.key_override, -1, sizeof g_input.key_override);
    display_state().minimised = minimised;
}

void input_begin_pass() {
    for (int32_t p = 0; p < kPointerCount; ++p) {
        PointerRecord& r = g_input.pointers[p];
        g_input.previous_x[p] = r.x_logical;
        g_input.previous_y[p] = r.y_logical;
        r.id = p;
        // Only the edges are cleared. is_down persists, so a held finger stays down through passes
        // that bring no event for it.
        r.went_down = r.went_up = 0;
        r.dx_logical = r.dy_logical = 0;
    }
    g_input.dropped_pointers = 0;
    std::memset(g_input.key_override, -1, sizeof g_input.key_override);
}

void input_handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_EVENT_QUIT:
            SDL_Log("Kelvra quit requested: SDL_EVENT_QUIT");
            g_input.quit = true;
            break;
        case SDL_EVENT_WILL_ENTER_BACKGROUND:
        case SDL_EVENT_DID_ENTER_FOREGROUND:
            gfx_lifecycle_event(event.type);
            break;
        case SDL_EVENT_WINDOW_RESIZED:
        case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
        case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED:
        case SDL_EVENT_WINDOW_SAFE_AREA_CHANGED:
            // Done inside the event loop so that finger events later in the same queue are mapped
            // with the new size.
            display_metrics_refresh();
            recompute_box();
            break;
        case SDL_EVENT_WINDOW_MINIMIZED:
            display_state().minimised = true;
            break;
        case SDL_EVENT_WINDOW_RESTORED:
            display_state().minimised = false;
            display_metrics_refresh();
            recompute_box();
            break;
        case SDL_EVENT_KEY_DOWN:
            // The bound keeps the write inside key_override. With several events for one key in a
            // pass, the last one wins.
            if (event.key.scancode < kKeyCount) g_input.key_override[event.key.scancode] = 1;
            if (event.key.scancode == SDL_SCANCODE_ESCAPE) {
                SDL_Log("Kelvra quit requested: Escape key");
                g_input.quit = true;
            }
            if (event.key.scancode == SDL_SCANCODE_F3 && !event.key.repeat) gfx_toggle_overlay();
            break;
        case SDL_EVENT_KEY_UP:
            if (event.key.scancode < kKeyCount) g_input.key_override[event.key.scancode] = 0;
            break;
        case SDL_EVENT_MOUSE_BUTTON_DOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                // Only the edge is recorded here; is_down comes from the sampled state in
                // input_apply_mouse. A click that starts and ends within one pass thus shows
                // went_down and went_up with is_down 0.
                g_input.pointers[0].went_down = 1;
                if (event.button.which == SDL_TOUCH_MOUSEID) g_input.touch_mouse_pressed = true;
            }
            break;
        case SDL_EVENT_MOUSE_BUTTON_UP:
            if (event.button.button == SDL_BUTTON_LEFT) g_input.pointers[0].went_up = 1;
            break;
        case SDL_EVENT_FINGER_DOWN:
            finger_down(event.tfinger);
            break;
        case SDL_EVENT_FINGER_UP:
        case SDL_EVENT_FINGER_CANCELED:  // a lost lift: the finger is up all the same
            finger_up(event.tfinger);
            break;
        case SDL_EVENT_FINGER_MOTION:
            finger_motion(event.tfinger);
            break;
        case SDL_EVENT_RENDER_TARGETS_RESET:
        case SDL_EVENT_RENDER_DEVICE_RESET:
            gfx_device_reset_event(event.type);
            break;
        default:
            break;
    }
}

void input_apply_mouse(float window_x, float window_y, bool left_down) {
    const DisplayState& d = display_state();
    g_input.pointers[0].is_down = left_down ? 1 : 0;
    float lx = 0, ly = 0;
    window_to_logical(window_x, window_y, d.metrics.viewport, d.logical_w, d.logical_h, &lx, &ly);
    pointer_store(0, lx, ly, d.logical_w, d.logical_h, g_input.box);
}

void input_end_pass() {
    for (int32_t p = 0; p < kPointerCount; ++p) {
        PointerRecord& r = g_input.pointers[p];
        // This is the net movement over the pass, however many motion events came: 100 to 130 and
        // back to 110 gives 10.
        r.dx_logical = r.x_logical - g_input.previous_x[p];
        r.dy_logical = r.y_logical - g_input.previous_y[p];
    }
}

void events_pump() {
    if (window_handle() == nullptr) return;
    g_input.pumped = true;
    display_metrics_refresh();
    input_begin_pass();
    recompute_box();
    SDL_Event event;
    while (SDL_PollEvent(&event)) input_handle_event(event);
    // Sampled after the queue is drained, since SDL updates its mouse state as it gathers events.
    // It must precede input_end_pass, or pointer 0 would get no motion.
    float mx = 0, my = 0;
    const SDL_MouseButtonFlags buttons = SDL_GetMouseState(&mx, &my);
    input_apply_mouse(mx, my, (buttons & SDL_BUTTON_LMASK) != 0);
    input_end_pass();
}

void events_rearm() { g_input.pumped = false; }

bool quit_pending() { return g_input.quit; }

void input_request_quit() { g_input.quit = true; }

NormalisationBox normalisation_box(const FloatRect& safe) {
    // Origin and size are rounded separately: x 10.5 and w 100.2 give 10 and 101.
    return NormalisationBox{std::floor(safe.x), std::floor(safe.y), std::ceil(safe.w), std::ceil(safe.h)};
}

// With a viewport at x 100, 800 wide, and a logical width of 400, window x 500 becomes (500 - 100)
// * 400 / 800 = 200. Positions outside the viewport fall outside the canvas here; pointer_store
// clamps them.
void window_to_logical(float x, float y, const FloatRect& viewport, int32_t logical_w, int32_t logical_h, float* lx,
                       float* ly) {
    if (viewport.w <= 0.0f || viewport.h <= 0.0f) {
        *lx = 0.0f;
        *ly = 0.0f;
        return;
    }
    *lx = (x - viewport.x) * static_cast<float>(logical_w) / viewport.w;
    *ly = (y - viewport.y) * static_cast<float>(logical_h) / viewport.h;
}

void pointer_store(int32_t p, float x, float y, int32_t logical_w, int32_t logical_h, const NormalisationBox& box) {
    if (p < 0 || p >= kPointerCount) return;
    PointerRecord& r = g_input.pointers[p];
    // A NaN position (never from the window system) is stored as 0.
    r.x_logical = clampf(x == x ? x : 0.0f, 0.0f, static_cast<float>(logical_w));
    // The upper bound is inclusive, so a stored position can equal the logical width or height.
    // Code that uses it as an index must allow for that.
    r.y_logical = clampf(y == y ? y : 0.0f, 0.0f, static_cast<float>(logical_h));
    // An empty box would divide by zero. Otherwise x 200 in a box at 20, 360 wide, normalises to
    // 180 / 360 = 0.5.
    if (box.w > 0.0f && box.h > 0.0f) {
        r.x_normalized = clampf((r.x_logical - box.x) / box.w, 0.0f, 1.0f);
        r.y_normalized = clampf((r.y_logical - box.y) / box.h, 0.0f, 1.0f);
    } else {
        r.x_normalized = 0.0f;
        r.y_normalized = 0.0f;
    }
}

// The result is a range to loop over, not the number of fingers: with slots 0 and 2 in use it is
// 4, and idle pointer 2 lies within it. The mouse is always included, so the minimum is 1.
int32_t pointer_count() {
    int32_t highest = 0;
    for (int32_t p = 1; p < kPointerCount; ++p) {
        const PointerRecord& r = g_input.pointers[p];
        if (g_input.fingers[p - 1].in_use || r.went_down || r.went_up) {
            if (highest < p) highest = p;
        }
    }
    return highest + 1;
}

int32_t key_lane(int32_t k, const bool* keyboard_state, int32_t state_count) {
    if (k < 0 || k >= kKeyCount) return 0;
    // An event from this pass outranks the keyboard state, and an override of 0 counts too, hence
    // the test against -1.
    if (g_input.key_override[k] != -1) return g_input.key_override[k];
    return keyboard_state != nullptr && k < state_count && keyboard_state[k] ? 1 : 0;
}
