// The card of the selected gerbil in the bottom-left corner: its name, what
// it is doing, its food, energy and fun meters and a close button.
#include "guest_math.h"
#include "sim/sim.h"
#include "state_slots.h"
#include "ui/camera.h"
#include "ui/hud.h"
#include "ui/ui_draw.h"
#include "ui/ui_kit.h"

namespace {

constexpr float kCardHeight = 176.0f;
constexpr int32_t kIconClose = 2;

constexpr uint32_t kNames[6] = {kelvra::text("Suscuit"), kelvra::text("Rutmeg"), kelvra::text("Bibby"),
                                kelvra::text("Kobby"),   kelvra::text("Tatmeg"), kelvra::text("Bimo")};

// A labelled bar; low values show red, middling yellow, good ones green.
void meter(uint32_t label, float value, float x, float y, float w, bool inverted) {
    draw_text(app::res::font_small, label, x, y, 3);
    float f = math_clamp(value / 100.0f, 0.0f, 1.0f);
    if (inverted) f = 1.0f - f;
    const int32_t colour = f < 0.35f ? 4 : (f < 0.6f ? 5 : 7);
    draw_bar(x, y + 34.0f, w, 16.0f, f, colour);
}

}  // namespace

void gerbil_card(int32_t draw) {
    const int32_t g = app::ui::selected;
    if (g < 0 || g >= app::sim::count) return;
    ui_root();
    const float e = math_min(640.0f, app::ui::w - 150.0f - 60.0f - ui_safe_left() - ui_safe_right());
    ui_place(e, kCardHeight, 0, 2);
    const UiRect card = ui_rect();
    if (draw != 0) {
        draw_raised_rect(card.x, card.y, card.w, card.h, 30.0f, 0, 19);
        draw_text(app::res::font_head, kNames[g], card.x + 26.0f, card.y + 14.0f, 2);
        draw_text(app::res::font_body, status_text(g), card.x + 26.0f, card.y + 66.0f, 3);
        const float v = (e - 84.0f) / 3.0f;
        const float y = card.y + 104.0f;
        meter(kelvra::text("Food"), app::sim::hunger[g], card.x + 26.0f, y, v, true);
        meter(kelvra::text("Energy"), app::sim::energy[g], card.x + 42.0f + v, y, v, false);
        meter(kelvra::text("Fun"), app::sim::fun[g], card.x + 58.0f + 2.0f * v, y, v, false);
    }
    ui_inset(0.0f, 14.0f, 14.0f, 0.0f);
    ui_place(80.0f, 80.0f, 2, 0);
    if (ui_icon_button(draw, kLayerHud, kIdCardClose, kIconClose, 10) != 0) deselect_gerbil();
}
