// The guest's four entries as the host sees them.
#include "frame_unpack.h"
#include "game/game_loop.h"
#include "gfx.h"
#include "kelvra_guest_abi.h"
#include "state_slots.h"
#include "ui/camera.h"
#include "ui/hud.h"
#include "ui/scene.h"

void kelvra_register_state();

// Asks the host for windowed presentation at w x h: the request is taken
// when host_req_seq changes.
static void request_windowed(int32_t w, int32_t h) {
    host_req_flags = 1;
    host_req_window_w_px = w;
    host_req_window_h_px = h;
    host_req_seq += 1;
}

// The window request and the 2000 x 900 canvas come first, so that the
// camera reset inside game_start frames the tower on that canvas; the
// display's current metrics then adapt the canvas. The host acts on one
// request after main, so main leaves the logical-size request to the ticks
// and its window request stands.
static int32_t guest_main() {
    request_windowed(2000, 900);
    app::ui::w = 2000.0f;
    app::ui::h = 900.0f;
    game_start();
    frame_unpack();
    display_apply_canvas();
    return 0;
}

static int32_t guest_tick() {
    frame_unpack();
    display_update();
    return game_tick();
}
// One frame of drawing into the render command buffer: the scene, with the
// interface on top. Without the full resource set the frame is a plain
// light-blue clear.
static int32_t guest_render() {
    gfx_frame_begin();
    if (app::res::ready == 1) {
        scene(hud_hot_room, hud_hot_refill);
        interface_draw();
    } else {
        gfx_clear(0.8f, 0.9f, 0.97f, 1.0f);
    }
    return gfx_frame_finish(0);
}

const GuestEntries kelvra_guest_entries = {kelvra_register_state, guest_main, guest_tick, guest_render};
