// The part every sheet shares: the scene dimmed behind it, the panel, the
// header with the close button and the title, and the backdrop that closes
// the sheet on a click that nothing else took.
#include "gfx.h"
#include "guest_math.h"
#include "state_slots.h"
#include "ui/hud.h"
#include "ui/ui_draw.h"
#include "ui/ui_kit.h"

namespace {

constexpr float kHeaderHeight = 88.0f;
constexpr int32_t kIconClose = 2;

}  // namespace

void sheet_frame(int32_t draw, uint32_t title) {
    if (draw != 0) gfx_rect(0.0f, 0.0f, app::ui::w, app::ui::h, 0.12f, 0.08f, 0.1f, 0.45f);
    ui_root();
    const UiRect area = ui_rect();
    ui_place(math_min(area.w, 1480.0f), math_min(area.h, 840.0f), 1, 1);
    if (draw != 0) {
        const UiRect p = ui_rect();
        draw_raised_rect(p.x, p.y, p.w, p.h, 40.0f, 0, 19);
    }
    ui_inset(32.0f, 24.0f, 32.0f, 32.0f);
    ui_push_column(16.0f, 0);
    ui_take(kHeaderHeight);
    ui_push_row(16.0f, 1);
    ui_take(kHeaderHeight);
    if (ui_icon_button(draw, kLayerSheet, kIdSheetClose, kIconClose, 10) != 0) app::ui::sheet = kSheetNone;
    ui_rest();
    if (draw != 0) {
        const UiRect t = ui_rect();
        draw_text_mid(app::res::font_title, title, t.x, t.y, t.h, 2);
    }
    ui_pop();
}

void sheet_end(int32_t draw) {
    ui_pop();
    if (draw != 0) return;
    if (ui_interact(kLayerSheet, kIdBackdrop, 0.0f, 0.0f, app::ui::w, app::ui::h) != 0) app::ui::sheet = kSheetNone;
}
