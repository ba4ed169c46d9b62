// The Build sheet: a new floor, a new gerbil, and the toys to unlock.
#include "game/rules.h"
#include "state_slots.h"
#include "ui/camera.h"
#include "ui/hud.h"
#include "ui/ui_draw.h"
#include "ui/ui_kit.h"

namespace {

constexpr int32_t kIconAdopt = 11;
constexpr int32_t kIconFloor = 13;
constexpr float kCardRowHeight = 160.0f;
constexpr float kHintHeight = 44.0f;

void floor_card(int32_t draw) {
    const int32_t floors = app::tower::section_count;
    const int32_t done = floors >= kMaxFloors ? 1 : 0;
    if (purchase_card(draw, kIdFloorCard, kIconFloor, kelvra::text("New floor"), next_floor_cost(), done,
                      can_build_floor()) == 0) {
        return;
    }
    if (build_floor(new_floor_toy()) == 0) return;
    // Straight on to choosing the new room's toy, with the camera on its way there.
    const int32_t room = app::tower::section_count - 1;
    app::ui::sheet = kSheetToyChoice;
    app::ui::sheet_room = room;
    glide_to_room(room);
}

void adopt_card(int32_t draw) {
    const int32_t done = app::sim::count >= kMaxGerbils ? 1 : 0;
    if (purchase_card(draw, kIdAdoptCard, kIconAdopt, kelvra::text("Adopt a gerbil"), next_adopt_cost(), done,
                      can_adopt()) == 0) {
        return;
    }
    if (adopt_gerbil() == 0) return;
    // Back to the tower, following the newcomer.
    app::ui::sheet = kSheetNone;
    select_gerbil(app::sim::count - 1);
}

}  // namespace

void build_sheet(int32_t draw) {
    sheet_frame(draw, kelvra::text("Build"));
    ui_take(kCardRowHeight);
    const float w = ui_rect().w;
    ui_push_row(20.0f, 0);
    ui_take((w - 20.0f) / 2.0f);
    floor_card(draw);
    ui_rest();
    adopt_card(draw);
    ui_pop();
    ui_take(kHintHeight);
    if (draw != 0) {
        const UiRect r = ui_rect();
        draw_text_mid(app::res::font_body, kelvra::text("Unlock toys, then tap a room's sign to use them."),
                      r.x + 4.0f, r.y, r.h, 3);
    }
    ui_rest();
    const int32_t kind = toy_grid(draw, -1);
    if (kind >= 0) unlock_toy(kind);
    sheet_end(draw);
}

int32_t purchase_card(int32_t draw, int32_t id, int32_t icon, uint32_t title, int32_t cost, int32_t done,
                      int32_t affordable) {
    const bool can_buy = affordable != 0 && done == 0;
    if (draw == 0) {
        // A card that cannot buy still takes the press, so that a tap on it
        // never falls through to the backdrop and closes the sheet.
        const int32_t clicked = ui_interact_rect(kLayerSheet, id);
        return clicked != 0 && can_buy ? 1 : 0;
    }
    const UiRect r = ui_rect();
    const float radius = 28.0f;
    const float offset = can_buy && ui_is_hot(kLayerSheet, id) != 0 ? 4.0f : 0.0f;
    draw_rounded_rect(r.x, r.y + 6.0f, r.w, r.h, radius, 18);
    draw_rounded_rect(r.x, r.y + offset, r.w, r.h, radius, can_buy ? 16 : 10);
    const float cx = r.x + r.h / 2.0f;
    const float cy = r.y + r.h / 2.0f + offset;
    draw_disc(cx, cy, r.h - 36.0f, 5);
    draw_icon(icon, 0, cx, cy, r.h - 76.0f);
    const float tx = r.x + r.h + 4.0f;
    draw_text(app::res::font_head, title, tx, r.y + 24.0f + offset, 2);
    if (done != 0) {
        draw_text(app::res::font_body, kelvra::text("All done!"), tx, r.y + 84.0f + offset, 3);
    } else {
        draw_cost(app::res::font_head, cost, tx, r.y + 78.0f + offset, 160.0f, 56.0f, 2);
    }
    return 0;
}
