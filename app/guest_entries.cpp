// The guest's four entries as the host sees them.
#include "gfx.h"
#include "kelvra_guest_abi.h"
#include "state_slots.h"

void kelvra_register_state();

static int32_t guest_main() { return 0; }
static int32_t guest_tick() { return 0; }
// One frame of drawing into the render command buffer. Until the resource
// set is ready the frame is a plain light-blue clear.
static int32_t guest_render() {
    gfx_frame_begin();
    int32_t status = 0;
    if (app::res::ready == 0) gfx_clear(0.8f, 0.9f, 0.97f, 1.0f);
    return gfx_frame_finish(status);
}

const GuestEntries kelvra_guest_entries = {kelvra_register_state, guest_main, guest_tick, guest_render};
