// The title sheet: the game's name, six tips, the sound controls and the
// button that starts play. A new game opens with it; the help button shows it again.
#include "gfx.h"
#include "guest_math.h"
#include "state_slots.h"
#include "ui/hud.h"
#include "ui/sound_keys.h"
#include "ui/ui_draw.h"
#include "ui/ui_kit.h"

namespace {

constexpr int32_t kTipCount = 6;

struct Tip {
    int32_t icon;
    uint32_t text;
};

constexpr Tip kTips[kTipCount] = {
    {0, kelvra::text("Gerbils earn hearts when they enjoy a toy. Tap the bubbles!")},
    {15, kelvra::text("Spend hearts to build floors, unlock toys and adopt gerbils.")},
    {12, kelvra::text("Tap a room's sign to swap its toy for another.")},
    {11, kelvra::text("Tap a gerbil to follow it. Drag or scroll to look around, pinch to zoom.")},
    {10, kelvra::text("Finish goals for bonus hearts. Can you fill the tower?")},
    {5, kelvra::text("Keys: arrows look around, + and - zoom, Space speeds up, B builds.")},
};

constexpr float kTipHeight = 64.0f;
// Below this a tip row takes the smaller font.
constexpr float kTipBodyFontHeight = 52.0f;
constexpr float kTipTextX = 84.0f;
constexpr float kColumnSpacing = 16.0f;
constexpr float kButtonHeight = 96.0f;
constexpr float kPlayWidth = 400.0f;
// Least room between the music button and "Let's play!".
constexpr float kButtonsGap = 24.0f;
// Between the volume sliders and the buttons below them.
constexpr float kSlidersGap = 16.0f;

}  // namespace

void title_sheet(int32_t draw) {
    sheet_frame(draw, kelvra::text("Tobrel Raroz"));
    // The tips give way when a safe area leaves the sheet short, so that the
    // sound controls and the buttons keep their size below them.
    const float bottom = kButtonHeight + kSlidersGap + kSliderRowHeight;
    const float pitch = (ui_space_left() - bottom) / static_cast<float>(kTipCount);
    const float tip_h = math_clamp(pitch - kColumnSpacing, 0.0f, kTipHeight);
    for (const Tip& tip : kTips) {
        ui_take(tip_h);
        if (draw == 0) continue;
        const UiRect r = ui_rect();
        const float d = math_min(62.0f, tip_h - 2.0f);
        draw_disc(r.x + 32.0f, r.y + r.h / 2.0f, d, 16);
        draw_icon(tip.icon, 0, r.x + 32.0f, r.y + r.h / 2.0f, d * 42.0f / 62.0f);
        // A tip too long for a narrow sheet, or in a squeezed row, takes the
        // smaller font.
        const bool fits = tip_h >= kTipBodyFontHeight &&
                          gfx_measure_text(app::res::font_body, tip.text) <= r.w - kTipTextX;
        const int32_t font = fits ? app::res::font_body : app::res::font_small;
        draw_text_mid(font, tip.text, r.x + kTipTextX, r.y, r.h, 2);
    }
    // The rest: the volume sliders above the music button and "Let's play!",
    // which is centred unless that would bring it against the music button.
    ui_rest();
    const UiRect rest = ui_rect();
    const float buttons = math_min(kButtonHeight, rest.h);
    const bool centred = (rest.w - kPlayWidth) / 2.0f >= kMusicButtonWidth + kButtonsGap;
    ui_place(kPlayWidth, buttons, centred ? 1 : 2, 2);
    if (ui_text_button(draw, kLayerSheet, kIdPlay, kelvra::text("Let's play!"), 5, 1) != 0) {
        app::ui::sheet = kSheetNone;
    }
    music_button(draw, rest);
    volume_sliders(draw, {rest.x, rest.y, rest.w, math_max(0.0f, rest.h - buttons - kSlidersGap)});
    sheet_end(draw);
}
