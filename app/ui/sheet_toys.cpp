// The toy-choice sheet for one room, and the grid of toy tiles it shares
// with the Build sheet: each tile shows the toy, its name, and either a tick
// (unlocked) or its price with a lock badge.
#include "game/rules.h"
#include "gfx.h"
#include "guest_math.h"
#include "state_slots.h"
#include "ui/hud.h"
#include "ui/ui_draw.h"
#include "ui/ui_kit.h"

namespace {

constexpr int32_t kIconLock = 3;
constexpr int32_t kIconTick = 4;
constexpr float kTallTile = 190.0f;

// Reading order of the tiles: the free kinds first, then by price.
constexpr int32_t kGridKinds[8] = {6, 0, 3, 4, 1, 5, 2, 7};

constexpr uint32_t kKindNames[8] = {
    kelvra::text("Wheel"), kelvra::text("Tunnel"),    kelvra::text("Chew block"), kelvra::text("Hut"),
    kelvra::text("Ball"),  kelvra::text("Sand bath"), kelvra::text("Seed dish"),  kelvra::text("Seesaw"),
};

// The first frame of the kind's toy picture, s x s, its foot point at (px, foot_y).
void toy_picture(int32_t kind, float px, float foot_y, float s) {
    const SheetView sheet = sheet_view(kSheetToys0 + kind / 4);
    const int32_t cell = 12 * (kind % 4);
    const float pivot_x = s / 2.0f;
    const float pivot_y = 116.0f * s / 128.0f;
    const int32_t token = gfx_sprite_run_begin(1, -1, 0, 0, 0, 0, 0);
    app::res::writer::token = token;
    if (token == 0) return;
    const int32_t pushed = gfx_sprite_push(token, sheet.sprite_ref, -1, 0, px - pivot_x, foot_y - pivot_y, s, s,
                                           static_cast<float>((cell % 8) * 256), static_cast<float>((cell / 8) * 256),
                                           256.0f, 256.0f, pivot_x, pivot_y, 1.0f, 1.0f, 0.0f);
    if (pushed != 0) {
        gfx_sprite_run_end(token, 1);
    } else {
        gfx_sprite_run_cancel(token);
    }
    app::res::writer::token = 0;
}

}  // namespace

int32_t toy_tile(int32_t draw, int32_t kind, int32_t selected) {
    const int32_t id = kIdToyTile0 + kind;
    if (draw == 0) return ui_interact_rect(kLayerSheet, id);
    const UiRect r = ui_rect();
    const bool unlocked = is_unlocked(kind) != 0;
    int32_t face = 10;
    if (selected != 0) {
        face = 16;
    } else if (unlocked || can_unlock_toy(kind) != 0) {
        face = 1;
    }
    const float radius = 24.0f;
    const float offset = ui_is_hot(kLayerSheet, id) != 0 ? 4.0f : 0.0f;
    const float top = r.y + offset;
    draw_rounded_rect(r.x, r.y + 6.0f, r.w, r.h, radius, 18);
    draw_rounded_rect(r.x, top, r.w, r.h, radius, face);
    if (selected != 0) draw_rounded_rect(r.x, top, r.w, 8.0f, 4.0f, 5);

    float s = math_min(r.w - 20.0f, r.h - 104.0f);
    float pic_x = r.x + r.w / 2.0f;
    float col_x = r.x;
    float col_w = r.w;
    float col_y = top + 20.0f + s;
    if (r.h < kTallTile) {
        // Short tiles put the picture on the left and the text beside it.
        s = r.h - 24.0f;
        pic_x = r.x + 12.0f + s / 2.0f;
        col_x = r.x + s + 18.0f;
        col_w = r.w - s - 24.0f;
        col_y = top + r.h / 2.0f - 44.0f;
    }
    toy_picture(kind, pic_x, top + 12.0f + 0.95f * s, s);
    draw_text_in_box(app::res::font_label, kKindNames[kind], col_x, col_y, col_w, 40.0f, 2);
    if (unlocked) {
        draw_icon(kIconTick, 0, col_x + col_w / 2.0f, col_y + 64.0f, 40.0f);
    } else {
        draw_cost(app::res::font_label, app::cfg::unlock_cost[kind], col_x, col_y + 44.0f, col_w, 40.0f, 2);
        draw_disc(r.x + 34.0f, top + r.h - 34.0f, 48.0f, 10);
        draw_icon(kIconLock, 0, r.x + 34.0f, top + r.h - 35.0f, 30.0f);
    }
    return 0;
}

int32_t toy_grid(int32_t draw, int32_t selected_kind) {
    const UiRect area = ui_rect();
    int32_t clicked = -1;
    ui_push_column(16.0f, 0);
    for (int32_t row = 0; row < 2; ++row) {
        ui_take((area.h - 16.0f) / 2.0f);
        ui_push_row(16.0f, 0);
        for (int32_t col = 0; col < 4; ++col) {
            const int32_t kind = kGridKinds[4 * row + col];
            ui_take((area.w - 48.0f) / 4.0f);
            if (toy_tile(draw, kind, kind == selected_kind ? 1 : 0) != 0) clicked = kind;
        }
        ui_pop();
    }
    ui_pop();
    return clicked;
}

void toy_sheet(int32_t draw) {
    const int32_t room = app::ui::sheet_room;
    if (room < 0 || room >= app::tower::section_count || room >= kMaxFloors) {
        // Nothing to choose for: back to the tower. Only the input pass
        // changes state; the draw pass just shows nothing.
        if (draw == 0) app::ui::sheet = kSheetNone;
        return;
    }
    sheet_frame(draw, kelvra::text("Choose this room's toy"));
    ui_rest();
    const int32_t kind = toy_grid(draw, app::tower::section_kind[room]);
    if (kind >= 0) {
        if (is_unlocked(kind) == 0) unlock_toy(kind);
        if (set_room_toy(room, kind) != 0) app::ui::sheet = kSheetNone;
    }
    sheet_end(draw);
}
