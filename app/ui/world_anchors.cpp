/*
 * Derives the screen places of a room's sign and a toy's refill button from world positions
 * through the camera, so drawing and hit testing can share them.
 */
#include "ui/world_anchors.h"

#include "guest_math.h"
#include "sim/sim.h"
#include "state_slots.h"

UiRect sign_rect(int32_t room) {
    const float s = interface_scale();
    const float w = 310.0f * s;
    const float h = 80.0f * s;
    const float floor = floor_y(room);
    const float x = world_to_screen(1000.0f, 0.0f).x - w / 2.0f;
    const float highest = world_to_screen(0.0f, floor - 278.0f).y;
    const float lowest = world_to_screen(0.0f, floor - 190.0f).y - h;
    // The sign sits at hud_bottom within limits that move with the room; if the limits cross,
    // highest wins.
    const float y = math_max(highest, math_min(app::ui::hud_bottom, lowest));
    return {x, y, w, h};
}

int32_t sign_on_screen(int32_t room) {
    const UiRect r = sign_rect(room);
    return -r.h < r.y && r.y < app::ui::h ? 1 : 0;
}

ScreenPoint refill_centre(int32_t toy) {
    namespace items = app::toys::items;
    const ScreenPoint p =
        world_to_screen(items::x[toy] + 110.0f * app::cfg::toy_scale, items::floor_y[toy] - 40.0f);
    return {p.x + 46.0f, p.y - 46.0f};
}
