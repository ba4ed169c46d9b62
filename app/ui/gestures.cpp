// The gestures on the world, read straight from the frame record: a pinch of
// pointers 0 and 1 zooms and pans at once; a single pointer collects a bubble
// at its press, pans the camera once it has moved far enough, and taps
// gerbils and toys when it is released without having dragged.
#include "game/rules.h"
#include "guest_math.h"
#include "sim/sim.h"
#include "state_slots.h"
#include "ui/camera.h"
#include "ui/ui_kit.h"

namespace pointers = app::frame::pointers;
namespace ui = app::ui;

namespace {

constexpr float kDragThreshold = 14.0f;  // pixels, |dx| + |dy|
constexpr int32_t kBubblePulseTicks = 12;
constexpr int32_t kModeNapping = 5;  // a gerbil napping inside the hut cannot be tapped

bool pinch_held() { return app::frame::pointer_count >= 2 && pointers::is_down[0] != 0 && pointers::is_down[1] != 0; }

void pinch() {
    const float x0 = pointers::x_logical[0];
    const float y0 = pointers::y_logical[0];
    const float x1 = pointers::x_logical[1];
    const float y1 = pointers::y_logical[1];
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float d = math_max(1.0f, math_sqrt(dx * dx + dy * dy));
    const float cx = (x0 + x1) / 2.0f;
    const float cy = (y0 + y1) / 2.0f;
    if (ui::pinching == 0) {
        ui::pinching = 1;
        ui::pressed_world = 0;
        ui::dragging = 0;
        ui::pinch_d0 = d;
        ui::pinch_zoom0 = ui::zoom;
        const ScreenPoint w = screen_to_world(cx, cy);
        ui::pinch_wx = w.x;
        ui::pinch_wy = w.y;
        return;
    }
    // The world point first under the fingers' centre stays under it.
    ui::zoom = math_clamp(ui::pinch_zoom0 * d / ui::pinch_d0, base_zoom(), max_zoom());
    ui::zoom_target = ui::zoom;
    ui::cam_x = ui::pinch_wx - cx / ui::zoom;
    ui::cam_y = ui::pinch_wy - cy / ui::zoom;
    ui::cam_glide = 0;
    camera_clamp();
}

void single_pointer() {
    if (app::frame::pointer_count <= 0) {
        ui::pressed_world = 0;
        ui::dragging = 0;
        return;
    }
    const float x = pointers::x_logical[0];
    const float y = pointers::y_logical[0];
    // A press that an interface widget took, or that lands while one holds
    // the pointer, is not a press on the world.
    if (pointers::went_down[0] != 0 && ui_any_active() == 0 && ui_pointer_consumed == 0) {
        const int32_t bubble = bubble_hit(x, y);
        if (bubble >= 0) {
            bubble_collect(bubble, 1);
            ui::pulse_t = kBubblePulseTicks;
            ui::pressed_world = 0;
            return;
        }
        ui::pressed_world = 1;
        ui::dragging = 0;
        ui::press_x = x;
        ui::press_y = y;
        ui::press_cam_x = ui::cam_x;
        ui::press_cam_y = ui::cam_y;
    }
    if (ui::pressed_world == 0) return;
    if (pointers::is_down[0] != 0 && math_abs(x - ui::press_x) + math_abs(y - ui::press_y) > kDragThreshold) {
        ui::dragging = 1;
        ui::follow = 0;
        ui::cam_glide = 0;
    }
    if (ui::dragging != 0) {
        ui::cam_x = ui::press_cam_x - (x - ui::press_x) / ui::zoom;
        ui::cam_y = ui::press_cam_y - (y - ui::press_y) / ui::zoom;
        camera_clamp();
    }
    if (pointers::went_up[0] != 0) {
        if (ui::dragging == 0) {
            const ScreenPoint w = screen_to_world(x, y);
            world_tap(w.x, w.y);
        }
        ui::pressed_world = 0;
        ui::dragging = 0;
    }
}

// The selected gerbil, or -1 when none (or the index is not a gerbil).
int32_t selected_gerbil() {
    const int32_t g = ui::selected;
    return g >= 0 && g < app::sim::count && g < app::sim::cx.capacity ? g : -1;
}

}  // namespace

void world_gestures() {
    if (pinch_held()) {
        pinch();
        return;
    }
    ui::pinching = 0;
    single_pointer();
}

void world_tap(float wx, float wy) {
    // The nearest visible gerbil within reach; the reach grows when zoomed out
    // so that a small gerbil stays easy to hit.
    const float reach = math_max(80.0f, 70.0f / ui::zoom);
    const int32_t count = math_min_i(app::sim::count, app::sim::cx.capacity);
    int32_t best = -1;
    float best_d = 0.0f;
    for (int32_t g = 0; g < count; ++g) {
        if (app::sim::mode[g] == kModeNapping) continue;
        const float d = math_abs(app::sim::cx[g] - wx) + math_abs(app::sim::cy[g] - 30.0f - wy);
        if (d < reach && (best < 0 || d < best_d)) {
            best = g;
            best_d = d;
        }
    }
    if (best >= 0) {
        select_gerbil(best);
        return;
    }
    const int32_t toy = toy_at(wx, wy);
    if (toy >= 0) {
        if (toy_empty(toy) != 0) refill_toy(toy);
        const int32_t g = selected_gerbil();
        if (g >= 0) send_to_toy(g, toy);
        return;
    }
    if (ui::selected >= 0) deselect_gerbil();
}
