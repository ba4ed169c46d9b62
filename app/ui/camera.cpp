/*
 * Converts between canvas pixels and world units, and changes the camera state in app::ui that
 * other input code also writes. cam_x and cam_y are the world point at the canvas's top-left
 * corner, with y growing downward, and zoom is pixels per world unit. The limits depend on zoom,
 * so zoom must be set before camera_clamp runs. Selecting, deselecting and gliding only set
 * targets, which camera_step eases toward.
 */
#include "ui/camera.h"

#include "guest_math.h"
#include "sim/sim.h"
#include "state_slots.h"

namespace {

constexpr float kWorldWidth = 2000.0f;

float view_width() { return app::ui::w / app::ui::zoom; }
float view_height() { return app::ui::h / app::ui::zoom; }

}  // namespace

ScreenPoint world_to_screen(float wx, float wy) {
    return {(wx - app::ui::cam_x) * app::ui::zoom, (wy - app::ui::cam_y) * app::ui::zoom};
}

ScreenPoint screen_to_world(float sx, float sy) {
    return {sx / app::ui::zoom + app::ui::cam_x, sy / app::ui::zoom + app::ui::cam_y};
}

int32_t world_rows_visible(float y0, float y1) {
    const float top = world_to_screen(0.0f, y0).y;
    const float bottom = world_to_screen(0.0f, y1).y;
    return bottom > -20.0f && top < app::ui::h + 20.0f ? 1 : 0;
}

// A canvas 2000 wide gives 1.0; below 700 wide the 0.35 floor wins and the view no longer spans
// the whole world.
float base_zoom() { return math_max(app::ui::w / kWorldWidth, 0.35f); }
float max_zoom() { return math_max(1.2f * base_zoom(), 1.8f); }
float follow_zoom() { return math_max(1.5f, base_zoom()); }
float interface_scale() { return math_clamp(app::ui::zoom, 0.7f, 1.0f); }

float camera_bottom_limit() { return app::tower::world_h + 40.0f - view_height(); }

float camera_top_limit() {
    const float lo = roof_y() - 420.0f - 130.0f / app::ui::zoom;
    const float hi = camera_bottom_limit();
    return lo > hi ? hi : lo;
}

void camera_clamp() {
    const float vw = view_width();
    if (vw >= kWorldWidth) {
        app::ui::cam_x = (kWorldWidth - vw) / 2.0f;
    } else {
        app::ui::cam_x = math_clamp(app::ui::cam_x, 0.0f, kWorldWidth - vw);
    }
    const float lo = roof_y() - 420.0f - 130.0f / app::ui::zoom;
    const float hi = camera_bottom_limit();
    app::ui::cam_y = lo > hi ? hi : math_clamp(app::ui::cam_y, lo, hi);
}

void zoom_about(float z, float sx, float sy) {
    // Read the anchor before zoom changes, as the conversion uses the old zoom. From zoom 1 to
    // 1.25 about sx = 1000 with cam_x = 0, the anchor is 1000 and cam_x becomes 1000 - 800 = 200.
    const ScreenPoint anchor = screen_to_world(sx, sy);
    app::ui::zoom = math_clamp(z, base_zoom(), max_zoom());
    app::ui::cam_x = anchor.x - sx / app::ui::zoom;
    app::ui::cam_y = anchor.y - sy / app::ui::zoom;
    camera_clamp();
}

void camera_reset() {
    app::ui::zoom = base_zoom();
    app::ui::zoom_target = app::ui::zoom;
    app::ui::cam_x = 0.0f;
    // Far below the ground on purpose: camera_clamp pulls it back to the bottom limit.
    app::ui::cam_y = 1000000.0f;
    app::ui::follow = 0;
    camera_clamp();
}

void select_gerbil(int32_t g) {
    app::ui::selected = g;
    app::ui::follow = 1;
    app::ui::zoom_target = follow_zoom();
}

void deselect_gerbil() {
    app::ui::selected = -1;
    app::ui::follow = 0;
    app::ui::zoom_target = base_zoom();
}

void glide_to_room(int32_t room) {
    app::ui::follow = 0;
    app::ui::cam_target_y = floor_y(room) - 150.0f - 0.5f * view_height();
    app::ui::cam_glide = 1;
}
