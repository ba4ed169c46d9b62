// The toast that slides in below the top bar when a goal is completed and
// shows the hearts it paid.
#include "guest_math.h"
#include "state_slots.h"
#include "ui/hud.h"
#include "ui/ui_draw.h"
#include "ui/ui_kit.h"

namespace {

constexpr float kWidth = 620.0f;
constexpr float kHeight = 96.0f;
constexpr int32_t kIconGoal = 10;

}  // namespace

void goal_toast() {
    const int32_t t = app::ui::toast_t;
    if (t < 1) return;
    // Slides down 40 pixels during its first 12 ticks.
    const float a = math_min(1.0f, static_cast<float>(kToastTicks - t) / 12.0f);
    const float x = (app::ui::w - kWidth) / 2.0f;
    const float y = ui_safe_top() + 140.0f - 40.0f * (1.0f - a);
    draw_raised_rect(x, y, kWidth, kHeight, 48.0f, 7, 12);
    draw_disc(x + 48.0f, y + 48.0f, 80.0f, 5);
    draw_icon(kIconGoal, 1, x + 48.0f, y + 48.0f, 56.0f);
    draw_text_mid(app::res::font_head, kelvra::text("Goal complete!"), x + 102.0f, y, kHeight, 1);
    draw_cost(app::res::font_head, app::ui::toast_reward, x + 450.0f, y, 150.0f, kHeight, 1);
}
