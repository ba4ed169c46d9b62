// The bar along the top of the heads-up display: the hearts counter on the
// left, the help, speed and zoom buttons on the right and the goal panel
// between them.
#include "game/rules.h"
#include "kelvra_guest_abi.h"
#include "guest_math.h"
#include "state_slots.h"
#include "ui/camera.h"
#include "ui/hud.h"
#include "ui/ui_draw.h"
#include "ui/ui_kit.h"

namespace {

constexpr float kBarHeight = 96.0f;
constexpr float kCounterWidth = 270.0f;
constexpr float kButtonSize = 96.0f;
constexpr float kPanelMaxWidth = 900.0f;
constexpr float kPanelMinWidth = 300.0f;
// Past this number goal_panel shows only the goal's text, without a bar or fraction.
constexpr int32_t kLastGoal = 9;

constexpr int32_t kIconHeart = 0;
constexpr int32_t kIconZoomOut = 1;
constexpr int32_t kIconSpeed = 5;
constexpr int32_t kIconHelp = 7;
constexpr int32_t kIconGoal = 10;
constexpr int32_t kIconZoomIn = 13;

constexpr uint32_t kSlashText = kelvra::text("/");

void hearts_counter() {
    const UiRect r = ui_rect();
    const float h = r.h;
    draw_raised_rect(r.x, r.y, r.w, h, h / 2.0f, 0, 19);
    const float cx = r.x + h / 2.0f;
    const float cy = r.y + h / 2.0f;
    draw_disc(cx, cy, h - 14.0f, 14);
    // Scales the heart from 1.25 at pulse_t = 12 down to 1.0 at 0; at 6 it is 1.125.
    const float pulse = 1.0f + 0.25f * static_cast<float>(app::ui::pulse_t) / 12.0f;
    draw_icon(kIconHeart, 1, cx, cy, (h - 30.0f) * pulse);
    // Shows the eased hearts_shown, which can trail the real hearts for some ticks.
    draw_number(app::res::font_head, app::ui::hearts_shown, r.x + h + 10.0f, r.y + (h - 46.0f) / 2.0f - 2.0f, 2);
}

// Width of m/t as draw_fraction draws it.
float fraction_width(int32_t font, int32_t m, int32_t t) {
    // Must measure the same font and parts that draw_fraction draws, because goal_panel sizes its
    // bar from this width.
    return number_width(font, m) + gfx_measure_text(font, kSlashText) + number_width(font, t);
}

void goal_panel() {
    const UiRect r = ui_rect();
    const float c = math_min(r.w, kPanelMaxWidth);
    // With less than 300 pixels left between the counter and the buttons, the panel is dropped
    // rather than squeezed.
    if (c < kPanelMinWidth) return;
    const float h = r.h;
    draw_raised_rect(r.x, r.y, c, h, h / 2.0f, 0, 19);
    draw_disc(r.x + h / 2.0f, r.y + h / 2.0f, h - 14.0f, 5);
    draw_icon(kIconGoal, 1, r.x + h / 2.0f, r.y + h / 2.0f, h - 36.0f);
    const int32_t goal = app::game::goal;
    const float text_x = r.x + h + 8.0f;
    if (goal > kLastGoal) {
        draw_text_mid(app::res::font_head, goal_text(goal), text_x, r.y, h, 2);
        return;
    }
    const uint32_t text = goal_text(goal);
    // A 900-pixel panel 96 high leaves 774 pixels for the text; anything wider in the body font
    // switches to the small one.
    const int32_t font = gfx_measure_text(app::res::font_body, text) > c - h - 30.0f ? app::res::font_small
                                                                                      : app::res::font_body;
    draw_text(font, text, text_x, r.y + 14.0f, 2);
    const int32_t t = goal_target(goal);
    // Holds the measure within the target, so 7 of 5 reads 5/5 and the bar stays within its track.
    const int32_t m = math_max_i(0, math_min_i(goal_measure(goal), t));
    const float fw = fraction_width(app::res::font_small, m, t);
    // The 40 is a 12-pixel gap before the fraction and 28 pixels after it. With c = 900, h = 96
    // and fw = 60 the bar is 696 wide.
    const float bar_w = c - h - 8.0f - fw - 40.0f;
    // A target of 0 gives an empty bar instead of a division by zero.
    const float fraction = t > 0 ? static_cast<float>(m) / static_cast<float>(t) : 0.0f;
    draw_bar(text_x, r.y + h - 34.0f, bar_w, 18.0f, fraction, 7);
    draw_fraction(app::res::font_small, m, t, text_x + bar_w + 12.0f, r.y + h - 40.0f, 3);
}

// Tests the target, not the eased zoom, so the button switches at once while the camera is still
// moving.
bool zoomed_in() { return app::ui::zoom_target > base_zoom() + 0.05f; }

}  // namespace

void top_bar(int32_t draw) {
    ui_root();
    ui_push_column(0.0f, 0);
    ui_take(kBarHeight);
    ui_push_row(16.0f, 0);

    ui_take(kCounterWidth);
    if (draw != 0) hearts_counter();

    // The buttons claim their places before the goal panel does, so the later ui_rest leaves the
    // panel just the space between them and the counter. Both passes must make the same layout
    // calls, with only the drawing behind the draw flag.
    ui_rest();
    ui_push_row(14.0f, 1);
    ui_take(kButtonSize);
    if (ui_icon_button(draw, kLayerHud, kIdHelp, kIconHelp, 0) != 0) app::ui::sheet = kSheetTitle;
    ui_take(kButtonSize);
    if (ui_icon_button(draw, kLayerHud, kIdSpeed, kIconSpeed, app::ui::speed > 1 ? 5 : 0) != 0) {
        app::ui::speed = app::ui::speed == 1 ? 3 : 1;
    }
    ui_take(kButtonSize);
    // Read once before the button, so the icon and the click's action agree.
    const bool in = zoomed_in();
    if (ui_icon_button(draw, kLayerHud, kIdZoom, in ? kIconZoomIn : kIconZoomOut, 0) != 0) {
        if (in) {
            // Zooming out also clears the selection and stops following; zooming in below changes
            // only the zoom target.
            deselect_gerbil();
        } else {
            app::ui::zoom_target = follow_zoom();
        }
    }
    ui_rest();
    if (draw != 0) goal_panel();
    ui_pop();
    ui_pop();

    ui_rest();
    ui_pop();
}
