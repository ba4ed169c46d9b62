// The kit's widgets, all at the current rectangle: a round icon button, a
// pill-shaped text button and a slider.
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

namespace {

constexpr float kShadowDrop = 6.0f;
constexpr float kTrackHeight = 16.0f;
constexpr int32_t kTrackColour = 18;
constexpr int32_t kKnobColour = 1;

struct SliderTrack {
    float x0;  // the knob's centre at 0
    float x1;  // and at 100
    float cy;  // the track's middle
    float knob;
};

SliderTrack slider_track(const UiRect& r) {
    const float knob = math_max(0.0f, r.h - kShadowDrop);
    return {r.x + knob / 2.0f, r.x + r.w - knob / 2.0f, r.y + knob / 2.0f, knob};
}

// The step nearest the pointer, 0..100; `value` when the track has no length.
int32_t slider_value_at(const SliderTrack& t, float px, int32_t step, int32_t value) {
    if (!(t.x1 > t.x0)) return value;
    const int32_t s = step >= 1 && step <= 100 ? step : 1;
    const float steps = static_cast<float>(100 / s);
    const float f = math_clamp((px - t.x0) / (t.x1 - t.x0), 0.0f, 1.0f);
    const int32_t v = kelvra::to_i32(f * steps + 0.5f) * s;
    return v < 100 ? v : 100;
}

bool slider_held(int32_t layer, int32_t id) {
    return ui_active_id == id && ui_active_layer == layer && ui_active_pointer == ui_input_pointer_id &&
           ui_input_pointer_id >= 0;
}

}  // namespace

UiSliderResult ui_slider(int32_t draw, int32_t layer, int32_t id, int32_t value, int32_t step, int32_t colour) {
    const UiRect r = ui_rect();
    const SliderTrack t = slider_track(r);
    if (draw == 0) {
        const bool held_before = slider_held(layer, id);
        // A press and its release in the same frame record are a click.
        const bool clicked = ui_interact_rect(layer, id) != 0;
        const bool held = slider_held(layer, id);
        // The release tick still takes the pointer's position: a quick tap
        // sets the value where it lands.
        const bool released = (held_before || clicked) && !held && ui_input_went_up != 0;
        if (held || released) value = slider_value_at(t, ui_input_pointer_x, step, value);
        return {value, released ? 1 : 0};
    }
    const float f = math_clamp(static_cast<float>(value) / 100.0f, 0.0f, 1.0f);
    const float kx = t.x0 + (t.x1 - t.x0) * f;
    const float ty = t.cy - kTrackHeight / 2.0f;
    const float half = kTrackHeight / 2.0f;
    draw_rounded_rect(t.x0 - half, ty, t.x1 - t.x0 + kTrackHeight, kTrackHeight, half, kTrackColour);
    draw_rounded_rect(t.x0 - half, ty, kx - t.x0 + kTrackHeight, kTrackHeight, half, colour);
    const int32_t pressed = ui_is_hot(layer, id) != 0 || slider_held(layer, id) ? 1 : 0;
    draw_raised_disc(kx, t.cy, t.knob, kKnobColour, kShadowColour, pressed);
    return {value, 0};
}
