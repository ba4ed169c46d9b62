#include "game/game_loop.h"

#include "game/rules.h"
#include "game/save_code.h"
#include "sim/sim.h"
#include "state_slots.h"
#include "ui/camera.h"
#include "ui/resources.h"
#include "ui/ui_update.h"

namespace {

constexpr int32_t kSeed = 2026;
constexpr int32_t kTitleSheet = 3;

// The interface's start values; a restored game shows its hearts at once and
// no toast for goals completed earlier. The camera rests on the bottom of the
// tower at the base zoom of the current canvas.
void ui_start_values() {
    app::ui::selected = -1;
    app::ui::follow = 0;
    app::ui::speed = 1;
    app::ui::sheet = 0;
    app::ui::sheet_room = -1;
    app::ui::hearts_shown = app::game::hearts;
    app::ui::seen_goal = app::game::goal;
    app::ui::toast_t = 0;
    app::ui::hot_room = 0;
    app::ui::toast_goal = 0;
    camera_reset();
}

}  // namespace

void game_start() {
    cfg_defaults();
    rig_setup();
    resources_load();
    const bool restored = game_load(kSeed) == 1;
    if (!restored) new_game(kSeed);
    ui_start_values();
    if (!restored) app::ui::sheet = kTitleSheet;
}

int32_t game_tick() {
    if (app::frame::quit_requested != 0) {
        game_save();
        return 1;
    }
    ui_update();
    if (app::ui::sheet != kTitleSheet) {
        for (int32_t step = 0; step < app::ui::speed; ++step) game_sim_step();
    }
    autosave_step();
    return 0;
}
