// The desktop's own input on the world: the mouse wheel and a trackpad's
// two-finger scroll, and the keys a desktop player reaches for. Everything
// here comes from the frame record (the key lanes and the wheel lanes), so
// it is recorded, replayed and verified like the pointers.
#include "ui/desktop_input.h"

#include "guest_math.h"
#include "guest_slots.h"
#include "state_slots.h"
#include "ui/camera.h"
#include "ui/hud.h"
#include "ui/keys.h"

namespace pointers = app::frame::pointers;
namespace ui = app::ui;

namespace {

constexpr float kWheelStepPx = 100.0f;     // canvas pixels one wheel notch scrolls
constexpr float kMaxNotchesPerTick = 10.0f;  // a wheel spun harder is taken as this much
constexpr float kScrollEase = 0.25f;       // share of a pending scroll taken each tick
constexpr float kKeyPanPx = 14.0f;         // a held arrow key, per tick (840 pixels a second)
constexpr float kPageShare = 0.8f;         // Page Up and Page Down: most of the view's height
constexpr float kWheelZoomStep = 0.15f;    // Ctrl+wheel: zoom change per notch
constexpr float kKeyZoomFactor = 1.25f;    // + and -: one step of the zoom target

constexpr int32_t kRequestWindowed = 1;
constexpr int32_t kRequestFullscreen = 2;
constexpr int32_t kWindowedW = 2000;
constexpr int32_t kWindowedH = 900;

// A wheel lane as notches: held to a sane range (a non-number reads 0).
float notches(float lane) {
    if (!(lane == lane)) return 0.0f;
    return math_clamp(lane, -kMaxNotchesPerTick, kMaxNotchesPerTick);
}

// Whole notches come from a wheel that clicks; a trackpad or a free-spinning
// wheel reports fractions, many small ones a second.
bool whole(float n) { return static_cast<float>(kelvra::to_i32(n)) == n; }

// Any pan of the player's own stops following a gerbil and any glide.
void take_camera() {
    ui::follow = 0;
    ui::cam_glide = 0;
}

// Moves the view by (dx, dy) canvas pixels at once.
void pan_now(float dx, float dy) {
    take_camera();
    ui::cam_x = ui::cam_x + dx / ui::zoom;
    ui::cam_y = ui::cam_y + dy / ui::zoom;
    camera_clamp();
}

// Moves the view by (dx, dy) canvas pixels over the next few ticks.
void pan_eased(float dx, float dy) {
    take_camera();
    ui::scroll_dx = ui::scroll_dx + dx;
    ui::scroll_dy = ui::scroll_dy + dy;
}

// One tick of a pending eased scroll. A side that meets the edge of the
// world drops the rest of its scroll, so that nothing is left pushing.
void scroll_step() {
    if (ui::follow != 0 || ui::cam_glide != 0 || ui::dragging != 0 || ui::pinching != 0) {
        ui::scroll_dx = 0.0f;
        ui::scroll_dy = 0.0f;
        return;
    }
    if (ui::scroll_dx == 0.0f && ui::scroll_dy == 0.0f) return;
    const float take_x = math_abs(ui::scroll_dx) < 1.0f ? ui::scroll_dx : kScrollEase * ui::scroll_dx;
    const float take_y = math_abs(ui::scroll_dy) < 1.0f ? ui::scroll_dy : kScrollEase * ui::scroll_dy;
    const float want_x = ui::cam_x + take_x / ui::zoom;
    const float want_y = ui::cam_y + take_y / ui::zoom;
    ui::cam_x = want_x;
    ui::cam_y = want_y;
    camera_clamp();
    ui::scroll_dx = ui::cam_x == want_x ? ui::scroll_dx - take_x : 0.0f;
    ui::scroll_dy = ui::cam_y == want_y ? ui::scroll_dy - take_y : 0.0f;
}

// Ctrl+wheel: zooms about the point under the pointer, a notch at a time, as
// far as the zoom limits.
void wheel_zoom(float n) {
    if (n == 0.0f) return;
    const float z = n > 0.0f ? ui::zoom * (1.0f + kWheelZoomStep * n) : ui::zoom / (1.0f - kWheelZoomStep * n);
    ui::cam_glide = 0;
    ui::scroll_dx = 0.0f;
    ui::scroll_dy = 0.0f;
    zoom_about(z, pointers::x_logical[0], pointers::y_logical[0]);
    ui::zoom_target = ui::zoom;
}

// The wheel scrolls as a page does: turned away from the player it shows
// what is above (the roof), sideways it shows what is to that side.
void wheel() {
    const float nx = notches(app::frame::wheel_x);
    const float ny = notches(app::frame::wheel_y);
    if (ctrl_down()) {
        wheel_zoom(ny);
        return;
    }
    if (nx == 0.0f && ny == 0.0f) return;
    const float dx = nx * kWheelStepPx;
    const float dy = -ny * kWheelStepPx;
    if (whole(nx) && whole(ny)) {
        pan_eased(dx, dy);
    } else {
        pan_now(dx, dy);
    }
}

void glide_to(float target_y) {
    ui::follow = 0;
    ui::scroll_dx = 0.0f;
    ui::scroll_dy = 0.0f;
    ui::cam_target_y = target_y;
    ui::cam_glide = 1;
}

// + and - step the zoom target; the camera eases there about the view's
// centre.
void zoom_keys() {
    const bool in = key_pressed(kKeyEquals) || key_pressed(kKeyPadPlus);
    const bool out = key_pressed(kKeyMinus) || key_pressed(kKeyPadMinus);
    if (in == out) return;
    const float target = math_clamp(ui::zoom_target, base_zoom(), max_zoom());
    ui::zoom_target = math_clamp(in ? target * kKeyZoomFactor : target / kKeyZoomFactor, base_zoom(), max_zoom());
}

void pan_keys() {
    float dx = 0.0f;
    float dy = 0.0f;
    if (key_down(kKeyLeft)) dx = dx - kKeyPanPx;
    if (key_down(kKeyRight)) dx = dx + kKeyPanPx;
    if (key_down(kKeyUp)) dy = dy - kKeyPanPx;
    if (key_down(kKeyDown)) dy = dy + kKeyPanPx;
    if (dx != 0.0f || dy != 0.0f) pan_now(dx, dy);
    if (key_pressed(kKeyPageUp)) pan_eased(0.0f, -kPageShare * ui::h);
    if (key_pressed(kKeyPageDown)) pan_eased(0.0f, kPageShare * ui::h);
    if (key_pressed(kKeyHome)) glide_to(camera_top_limit());
    if (key_pressed(kKeyEnd)) glide_to(camera_bottom_limit());
}

}  // namespace

void desktop_world_input() {
    wheel();
    pan_keys();
    zoom_keys();
    scroll_step();
    if (key_pressed(kKeySpace)) ui::speed = ui::speed == 1 ? 3 : 1;
    if (key_pressed(kKeyB)) {
        ui::sheet = kSheetBuild;
    } else if (key_pressed(kKeyH)) {
        ui::sheet = kSheetTitle;
    }
}

void desktop_sheet_open() {
    ui::scroll_dx = 0.0f;
    ui::scroll_dy = 0.0f;
}

void desktop_window_keys() {
    if (!key_pressed(kKeyF11)) return;
    if (ui::fullscreen == 0) {
        ui::fullscreen = 1;
        host_req_flags = kRequestFullscreen;
    } else {
        // Back to a window; the host keeps it within the screen, and the
        // canvas update then asks for the size that suits it.
        ui::fullscreen = 0;
        host_req_flags = kRequestWindowed;
        host_req_window_w_px = kWindowedW;
        host_req_window_h_px = kWindowedH;
    }
    host_req_seq += 1;
}
