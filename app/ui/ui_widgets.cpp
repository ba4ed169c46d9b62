// The kit's two widgets, a round icon button and a pill-shaped text button,
// both at the current rectangle.
#include "guest_math.h"
#include "state_slots.h"
#include "ui/ui_draw.h"
#include "ui/ui_kit.h"

namespace {

constexpr int32_t kShadowColour = 19;
constexpr int32_t kDisabledFace = 18;
constexpr int32_t kTextColour = 2;
constexpr float kPressedOffset = 4.0f;

}  // namespace

int32_t ui_icon_button(int32_t draw, int32_t layer, int32_t id, int32_t icon, int32_t colour) {
    if (draw == 0) return ui_interact_rect(layer, id);
    const UiRect r = ui_rect();
    const float d = math_min(r.w, r.h);
    const float cx = r.x + r.w / 2.0f;
    const float cy = r.y + r.h / 2.0f;
    const float offset = draw_raised_disc(cx, cy, d, colour, kShadowColour, ui_is_hot(layer, id));
    draw_icon(icon, 0, cx, cy + offset, 0.58f * d);
    return 0;
}

int32_t ui_text_button(int32_t draw, int32_t layer, int32_t id, uint32_t text, int32_t colour, int32_t enabled) {
    if (draw == 0) {
        // The button takes the press even when disabled, so that a press on
        // it never reaches what lies behind.
        const int32_t clicked = ui_interact_rect(layer, id);
        return clicked != 0 && enabled != 0 ? 1 : 0;
    }
    const UiRect r = ui_rect();
    const float radius = r.h / 2.0f;
    const float offset = enabled != 0 && ui_is_hot(layer, id) != 0 ? kPressedOffset : 0.0f;
    draw_rounded_rect(r.x, r.y + 6.0f, r.w, r.h, radius, kShadowColour);
    draw_rounded_rect(r.x, r.y + offset, r.w, r.h, radius, enabled != 0 ? colour : kDisabledFace);
    draw_text_in_box(app::res::font_head, text, r.x, r.y + offset, r.w, r.h, kTextColour);
    return 0;
}
