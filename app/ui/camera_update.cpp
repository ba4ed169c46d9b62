// The per-tick camera: the canvas size taken from the host's display
// metrics, and the camera's easing, following and gliding.
#include "guest_slots.h"
#include "guest_math.h"
#include "state_slots.h"
#include "ui/camera.h"

namespace display = app::frame::display;

namespace {

constexpr float kDefaultCanvasW = 2000.0f;
constexpr float kDefaultCanvasH = 900.0f;
constexpr int32_t kRequestLogicalSize = 4;
// In fullscreen the canvas follows the screen without maximising, which
// would take the window out of fullscreen again.
constexpr int32_t kRequestLogicalSizeOnly = 8;

// A size in pixels as the guest rounds it: plus 0.5, truncated. Values far
// outside any display (or not a number) are held to a range that converts
// safely.
int32_t rounded_px(float value) {
    if (!(value >= -1.0f)) value = -1.0f;
    if (value > 1000000.0f) value = 1000000.0f;
    return kelvra::to_i32(value + 0.5f);
}

// The logical size the guest wants for a display of w x h pixels: 900 high
// when landscape (1200..2400 wide), 1000 wide when portrait (900..2400 high).
void wanted_logical_size(int32_t w, int32_t h, int32_t* out_w, int32_t* out_h) {
    const float a = static_cast<float>(w) / static_cast<float>(h);
    if (a >= 1.0f) {
        *out_w = rounded_px(math_clamp(900.0f * a, 1200.0f, 2400.0f));
        *out_h = rounded_px(900.0f);
    } else {
        *out_w = rounded_px(1000.0f);
        *out_h = rounded_px(math_clamp(1000.0f / a, 900.0f, 2400.0f));
    }
}

// The selected gerbil when the camera follows one, else -1.
int32_t followed_gerbil() {
    const int32_t g = app::ui::selected;
    if (app::ui::follow != 1 || g < 0) return -1;
    if (g >= app::sim::count || g >= app::sim::cx.capacity) return -1;
    return g;
}

}  // namespace

void display_update() {
    const int32_t native_w = display::native_width_px;
    const int32_t native_h = display::native_height_px;
    if (native_w > 0 && native_h > 0) {
        int32_t want_w = 0;
        int32_t want_h = 0;
        wanted_logical_size(native_w, native_h, &want_w, &want_h);
        if (rounded_px(display::logical_width) != want_w || rounded_px(display::logical_height) != want_h) {
            host_req_flags = app::ui::fullscreen != 0 ? kRequestLogicalSizeOnly : kRequestLogicalSize;
            host_req_window_w_px = want_w;
            host_req_window_h_px = want_h;
            host_req_seq += 1;
        }
    }
    display_apply_canvas();
}

void display_apply_canvas() {
    float w = display::logical_width;
    float h = display::logical_height;
    if (!(w >= 1.0f) || !(h >= 1.0f)) {
        w = kDefaultCanvasW;
        h = kDefaultCanvasH;
    }
    if (w != app::ui::w || h != app::ui::h) {
        app::ui::w = w;
        app::ui::h = h;
        if (followed_gerbil() < 0) {
            app::ui::zoom = base_zoom();
            app::ui::zoom_target = app::ui::zoom;
        }
        camera_clamp();
    }
}

void camera_step() {
    const float t = math_clamp(app::ui::zoom_target, base_zoom(), max_zoom());
    if (math_abs(t - app::ui::zoom) > 0.001f) {
        zoom_about(app::ui::zoom + 0.12f * (t - app::ui::zoom), app::ui::w / 2.0f, app::ui::h / 2.0f);
    }
    const int32_t g = followed_gerbil();
    if (g >= 0) {
        // The gerbil settles at the horizontal centre, 60 % down the view.
        const float vw = app::ui::w / app::ui::zoom;
        const float vh = app::ui::h / app::ui::zoom;
        app::ui::cam_glide = 0;
        app::ui::cam_x = app::ui::cam_x + 0.1f * (app::sim::cx[g] - 0.5f * vw - app::ui::cam_x);
        app::ui::cam_y = app::ui::cam_y + 0.1f * (app::sim::cy[g] - 0.6f * vh - app::ui::cam_y);
    } else if (app::ui::cam_glide != 0) {
        const float d = app::ui::cam_target_y - app::ui::cam_y;
        app::ui::cam_y = app::ui::cam_y + 0.12f * d;
        if (math_abs(d) < 1.0f) app::ui::cam_glide = 0;
    }
    camera_clamp();
}
