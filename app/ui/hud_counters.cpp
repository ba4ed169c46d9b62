// The interface's start values and its per-tick counters: the hearts counter
// easing toward the real hearts, the counter's pulse and the goal toast.
#include "game/rules.h"
#include "state_slots.h"
#include "ui/camera.h"
#include "ui/hud.h"

void ui_reset() {
    app::ui::selected = -1;
    app::ui::follow = 0;
    app::ui::speed = 1;
    app::ui::sheet = kSheetNone;
    app::ui::sheet_room = -1;
    // A restored game shows its hearts at once and no toast for goals
    // completed earlier.
    app::ui::hearts_shown = app::game::hearts;
    app::ui::seen_goal = app::game::goal;
    app::ui::toast_t = 0;
    app::ui::hot_room = 0;
    app::ui::toast_goal = 0;
    camera_reset();
}

void hud_counters() {
    const int32_t target = app::game::hearts;
    if (app::ui::hearts_shown != target) {
        int32_t step = (target - app::ui::hearts_shown) / 6;
        if (step == 0) step = target > app::ui::hearts_shown ? 1 : -1;
        app::ui::hearts_shown += step;
    }
    if (app::ui::pulse_t > 0) app::ui::pulse_t -= 1;
    if (app::ui::toast_t > 0) app::ui::toast_t -= 1;
    if (app::ui::seen_goal < app::game::goal) {
        // Several goals completed between two ticks share one toast, which
        // carries the reward of the first of them.
        app::ui::toast_reward = goal_reward(app::ui::seen_goal);
        app::ui::seen_goal = app::game::goal;
        app::ui::toast_t = kToastTicks;
    }
}
