// The title sheet: the game's name, six tips and the button that starts
// play. A new game opens with it; the help button shows it again.
#include "guest_math.h"
#include "state_slots.h"
#include "ui/hud.h"
#include "ui/sound_keys.h"
#include "ui/ui_draw.h"
#include "ui/ui_kit.h"

namespace {

struct Tip {
    int32_t icon;
    uint32_t text;
};

constexpr Tip kTips[6] = {
    {0, kelvra::text("Gerbils earn hearts when they enjoy a toy. Tap the bubbles!")},
    {15, kelvra::text("Spend hearts to build floors, unlock toys and adopt gerbils.")},
    {12, kelvra::text("Tap a room's sign to swap its toy for another.")},
    {11, kelvra::text("Tap a gerbil to follow it. Drag or scroll to look around, pinch to zoom.")},
    {10, kelvra::text("Finish goals for bonus hearts. Can you fill the tower?")},
    {5, kelvra::text("Keys: arrows look around, + and - zoom, Space speeds up, B builds.")},
};

constexpr float kTipHeight = 64.0f;

}  // namespace

void title_sheet(int32_t draw) {
    sheet_frame(draw, kelvra::text("Tobrel Raroz"));
    for (const Tip& tip : kTips) {
        ui_take(kTipHeight);
        if (draw == 0) continue;
        const UiRect r = ui_rect();
        draw_disc(r.x + 32.0f, r.y + 32.0f, 62.0f, 16);
        draw_icon(tip.icon, 0, r.x + 32.0f, r.y + 32.0f, 42.0f);
        draw_text_mid(app::res::font_body, tip.text, r.x + 84.0f, r.y, r.h, 2);
    }
    ui_rest();
    const UiRect rest = ui_rect();
    ui_place(400.0f, math_min(96.0f, rest.h), 1, 2);
    if (ui_text_button(draw, kLayerSheet, kIdPlay, kelvra::text("Let's play!"), 5, 1) != 0) {
        app::ui::sheet = kSheetNone;
    }
    music_button(draw, rest);
    sheet_end(draw);
}
