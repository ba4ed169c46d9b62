/*
 * Keeps the pointer, key, wheel and quit state that the frame record is filled from, all of it in
 * the host context. A pass runs input_begin_pass, then input_handle_event for the events,
 * input_apply_mouse and input_end_pass; edges, wheel and key overrides last for one pass, while
 * held fingers and the quit request carry over. Mouse and finger positions both go through
 * window_to_logical and pointer_store, so they share one coordinate space. Pointer 0 is the mouse,
 * and finger slot j is pointer j + 1.
 */
#include "input_events.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_video.h>

#include <cmath>
#include <cstring>

#include "host_context.h"

namespace {

InputState& in() { return host_context().input; }

const DisplayState& display() { return host_context().display; }

// A NaN fails both comparisons and comes back unchanged, so pointer_store replaces it before
// calling.
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

int32_t finger_slot_of(uint64_t finger_id) {
    for (int32_t j = 0; j < kFingerSlotCount; ++j) {
        if (in().fingers[j].in_use && in().fingers[j].finger_id == finger_id) return j;
    }
    return -1;
}

// Stores a finger position (fractions of the window) into its pointer.
void store_finger(int32_t slot, float fx, float fy) {
    // native_w and native_h turn the fractions into the window coordinates that window_to_logical
    // expects, the same ones the mouse uses.
    const DisplayState& d = display();
    float lx = 0, ly = 0;
    window_to_logical(fx * static_cast<float>(d.native_w), fy * static_cast<float>(d.native_h), d.metrics.viewport,
                      d.logical_w, d.logical_h, &lx, &ly);
    pointer_store(slot + 1, lx, ly, d.logical_w, d.logical_h, in().box);
}

// A finger that is not a pointer of its own: a touch SDL made up from the
// mouse (the mouse is pointer 0 already), or the finger SDL drives the mouse
// with (pointer 0 follows it). Without this one finger would be two pointers,
// which the game reads as a pinch.
bool is_mouse_finger(const SDL_TouchFingerEvent& e) {
    if (e.touchID == SDL_MOUSE_TOUCHID) return true;
    return in().mouse_finger_down && e.fingerID == in().mouse_finger_id;
}

void finger_down(const SDL_TouchFingerEvent& e) {
    if (e.touchID == SDL_MOUSE_TOUCHID) return;
    // Claims this finger as the one behind the mouse press just seen. Clearing the flag lets the
    // next finger take a slot of its own; the id is kept so that later motion and lift events of
    // this one are ignored here.
    if (in().touch_mouse_pressed && !in().mouse_finger_down && finger_slot_of(e.fingerID) < 0) {
        // SDL sends the mouse press it makes for a finger just before the
        // finger's own press.
        in().touch_mouse_pressed = false;
        in().mouse_finger_down = true;
        in().mouse_finger_id = e.fingerID;
        return;
    }
    if (is_mouse_finger(e)) return;
    int32_t slot = finger_slot_of(e.fingerID);
    // A finger that already has a slot keeps it, so a repeated press does not take a second one.
    if (slot < 0) {
        for (int32_t j = 0; j < kFingerSlotCount && slot < 0; ++j) {
            if (!in().fingers[j].in_use) slot = j;
        }
        if (slot < 0) {
            // With no free slot the finger is only counted. Its later motion and lift find no slot
            // and do nothing.
            ++in().dropped_pointers;
            return;
        }
        in().fingers[slot] = FingerSlot{true, e.fingerID};
    }
    PointerRecord& p = in().pointers[slot + 1];
    p.is_down = 1;
    p.went_down = 1;
    store_finger(slot, e.x, e.y);
}

void finger_up(const SDL_TouchFingerEvent& e) {
    if (is_mouse_finger(e)) {
        if (e.touchID != SDL_MOUSE_TOUCHID) in().mouse_finger_down = false;
        return;
    }
    const int32_t slot = finger_slot_of(e.fingerID);
    if (slot < 0) return;
    PointerRecord& p = in().pointers[slot + 1];
    p.is_down = 0;
    p.went_up = 1;
    // The slot is free for another finger at once; went_up still makes pointer_count include the
    // pointer for this pass.
    in().fingers[slot].in_use = false;
    store_finger(slot, e.x, e.y);
}

void finger_motion(const SDL_TouchFingerEvent& e) {
    if (is_mouse_finger(e)) return;
    const int32_t slot = finger_slot_of(e.fingerID);
    if (slot >= 0) store_finger(slot, e.x, e.y);
}

}  // namespace

// Adds up the events of a pass: 0.25 and 0.5 notches give 0.75. A NaN let in here would spoil the
// sum until the next pass clears it.
void wheel_add(float x, float y) {
    // The amounts are taken as the system reports them, natural scrolling
    // included: the tower scrolls as a page would under the player's own
    // setting. A non-finite amount never comes from the window system.
    if (std::isfinite(x)) in().wheel_x += x;
    if (std::isfinite(y)) in().wheel_y += y;
}

InputState& input_state() { return in(); }

void input_update_box() { in().box = normalisation_box(display().metrics.safe); }

// Clears the input but keeps frame_counter, so the tick index goes on rising across a reset. The
// ids and key overrides are then set to their resting values.
void input_reset() {
    const uint32_t counter = in().frame_counter;
    in() = InputState{};
    in().frame_counter = counter;
    for (int32_t p = 0; p < kPointerCount; ++p) in().pointers[p].id = p;
    std::memset(in().key_override, -1, sizeof in().key_override);
}

// Saves the positions for input_end_pass before any event can move them. is_down is left alone,
// since a finger held still sends no event to set it again.
void input_begin_pass() {
    for (int32_t p = 0; p < kPointerCount; ++p) {
        PointerRecord& r = in().pointers[p];
        in().previous_x[p] = r.x_logical;
        in().previous_y[p] = r.y_logical;
        r.id = p;
        r.went_down = r.went_up = 0;
        r.dx_logical = r.dy_logical = 0;
    }
    in().dropped_pointers = 0;
    in().wheel_x = in().wheel_y = 0.0f;
    // Filling with -1 marks a key as having no event this pass; 0 would make it read as released.
    std::memset(in().key_override, -1, sizeof in().key_override);
}

void input_handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_EVENT_QUIT:
            SDL_Log("Kelvra quit requested: SDL_EVENT_QUIT");
            in().quit = true;
            break;
        case SDL_EVENT_KEY_DOWN:
            // The bound keeps scancodes outside the lanes from writing past the array. The last
            // event of a key in the pass decides its override.
            if (event.key.scancode < kKeyCount) in().key_override[event.key.scancode] = 1;
            if (event.key.scancode == SDL_SCANCODE_ESCAPE) {
                SDL_Log("Kelvra quit requested: Escape key");
                in().quit = true;
            }
            break;
        case SDL_EVENT_KEY_UP:
            if (event.key.scancode < kKeyCount) in().key_override[event.key.scancode] = 0;
            break;
        case SDL_EVENT_MOUSE_BUTTON_DOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                in().pointers[0].went_down = 1;
                // Remembers a press SDL made from a touch, so that finger_down can match it to the
                // finger that follows.
                if (event.button.which == SDL_TOUCH_MOUSEID) in().touch_mouse_pressed = true;
            }
            break;
        case SDL_EVENT_MOUSE_BUTTON_UP:
            if (event.button.button == SDL_BUTTON_LEFT) in().pointers[0].went_up = 1;
            break;
        case SDL_EVENT_MOUSE_WHEEL:
            wheel_add(event.wheel.x, event.wheel.y);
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
        default:
            break;
    }
}

// Sets only the held state and position; the edges come from the button events. A click pressed
// and released within one pass thus has both edges set with is_down 0.
void input_apply_mouse(float window_x, float window_y, bool left_down) {
    const DisplayState& d = display();
    in().pointers[0].is_down = left_down ? 1 : 0;
    float lx = 0, ly = 0;
    window_to_logical(window_x, window_y, d.metrics.viewport, d.logical_w, d.logical_h, &lx, &ly);
    pointer_store(0, lx, ly, d.logical_w, d.logical_h, in().box);
}

// Movement is the net change over the pass: stored positions of 10, 14 and 20 give a delta of 10,
// not one per event. Positions are already clamped, so pushing past the edge adds nothing.
void input_end_pass() {
    for (int32_t p = 0; p < kPointerCount; ++p) {
        PointerRecord& r = in().pointers[p];
        r.dx_logical = r.x_logical - in().previous_x[p];
        r.dy_logical = r.y_logical - in().previous_y[p];
    }
}

// Lets the next frame_record_fill pump again. Until this is called, further fills reuse the input
// of the pass already pumped.
void events_rearm() { in().pumped = false; }

bool quit_pending() { return in().quit; }

void input_request_quit() { in().quit = true; }

// A safe area with x 10.4 and width 299.2 gives a box from 10 with width 300.
NormalisationBox normalisation_box(const FloatRect& safe) {
    return NormalisationBox{std::floor(safe.x), std::floor(safe.y), std::ceil(safe.w), std::ceil(safe.h)};
}

// Removes the viewport's offset, then scales: window x 400 in a viewport at 100 with width 600 and
// logical width 1200 gives (400 - 100) * 1200 / 600 = 600. An empty viewport gives 0, 0 instead of
// a division by zero. Results may lie outside the logical area; pointer_store clamps them.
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
    PointerRecord& r = in().pointers[p];
    // A NaN position (never from the window system) is stored as 0.
    r.x_logical = clampf(x == x ? x : 0.0f, 0.0f, static_cast<float>(logical_w));
    r.y_logical = clampf(y == y ? y : 0.0f, 0.0f, static_cast<float>(logical_h));
    // The normalised position is relative to the box: logical x 160 in a box from 10 with width
    // 300 gives 0.5. Points outside the box clamp to 0 or 1, and an empty box gives 0.
    if (box.w > 0.0f && box.h > 0.0f) {
        r.x_normalized = clampf((r.x_logical - box.x) / box.w, 0.0f, 1.0f);
        r.y_normalized = clampf((r.y_logical - box.y) / box.h, 0.0f, 1.0f);
    } else {
        r.x_normalized = 0.0f;
        r.y_normalized = 0.0f;
    }
}

// Returns the highest active pointer plus one, not the number of fingers: with only slot 1 held,
// pointer 2 is active and the result is 3. Readers must check is_down, as lower pointers may be
// idle. The mouse keeps the result at 1 or more.
int32_t pointer_count() {
    int32_t highest = 0;
    for (int32_t p = 1; p < kPointerCount; ++p) {
        const PointerRecord& r = in().pointers[p];
        if (in().fingers[p - 1].in_use || r.went_down || r.went_up) {
            if (highest < p) highest = p;
        }
    }
    return highest + 1;
}

int32_t key_lane(int32_t k, const bool* keyboard_state, int32_t state_count) {
    if (k < 0 || k >= kKeyCount) return 0;
    // An event of this pass wins over the keyboard snapshot, which is used only for keys without
    // one. Keys past the end of the snapshot read 0.
    if (in().key_override[k] != -1) return in().key_override[k];
    return keyboard_state != nullptr && k < state_count && keyboard_state[k] ? 1 : 0;
}
