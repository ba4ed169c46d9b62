// The round Build button in the bottom-right corner, with a bobbing heart
// badge while anything can be bought.
#include "game/rules.h"
#include "guest_math.h"
#include "state_slots.h"
#include "ui/hud.h"
#include "ui/ui_draw.h"
#include "ui/ui_kit.h"

namespace {

constexpr float kSize = 150.0f;
constexpr int32_t kIconHeart = 0;
constexpr int32_t kIconBuild = 15;

}  // namespace

// Both passes place the same rectangle before they part, so the click area matches the drawn
// button.
void build_button(int32_t draw) {
    ui_root();
    ui_place(kSize, kSize, 2, 2);
    if (draw == 0) {
        if (ui_interact_rect(kLayerHud, kIdBuild) != 0) app::ui::sheet = kSheetBuild;
        return;
    }
    const UiRect r = ui_rect();
    const float cx = r.x + kSize / 2.0f;
    const float cy = r.y + kSize / 2.0f;
    // The icon and label add the returned offset so that they move with the disc's face; the heart
    // badge does not.
    const float offset = draw_raised_disc(cx, cy, kSize, 5, 19, ui_is_hot(kLayerHud, kIdBuild));
    draw_icon(kIconBuild, 0, cx, cy - 16.0f + offset, 72.0f);
    draw_text_in_box(app::res::font_label, kelvra::text("Build"), r.x, cy + 22.0f + offset, kSize, 40.0f, 2);
    if (anything_affordable() != 0) {
        // Moves the badge at most 4 pixels up or down around a point 54 pixels right of and above
        // the button's centre, driven by the simulation tick.
        const float bob = 4.0f * math_sin(8.0f * static_cast<float>(app::sim::tick));
        const float bx = cx + 0.36f * kSize;
        const float by = cy - 0.36f * kSize + bob;
        draw_disc(bx, by, 44.0f, 4);
        draw_icon(kIconHeart, 1, bx, by, 28.0f);
    }
}
