/*
 * Fixes the order of calls at start-up and in each tick. Start-up loads the tuning values before
 * the steps that use them and falls back to a new game when no save is restored. A tick compares
 * the state before input with the state after simulation to find its sounds.
 */
#include "game/game_loop.h"

#include "game/rules.h"
#include "game/save_code.h"
#include "game/sound_cues.h"
#include "game/sound_settings.h"
#include "sim/sim.h"
#include "state_slots.h"
#include "ui/hud.h"
#include "ui/resources.h"
#include "ui/sound_keys.h"
#include "ui/ui_update.h"

namespace {

constexpr int32_t kSeed = 2026;

}  // namespace

void game_start() {
    cfg_defaults();
    rig_setup();
    resources_load();
    sound_settings_load();
    const bool restored = game_load(kSeed) == 1;
    if (!restored) new_game(kSeed);
    ui_reset();
    // A first start shows the title sheet, with the new game behind it.
    if (!restored) app::ui::sheet = kSheetTitle;
}

int32_t game_tick() {
    if (app::frame::quit_requested != 0) {
        game_save();
        return 1;
    }
    // Must come before input is handled, or changes made by sound_keys and ui_update would already
    // be in the snapshot and give no cue.
    const SoundWatch heard = sound_watch();
    sound_keys();
    ui_update();
    if (app::ui::sheet != kSheetTitle) {
        for (int32_t step = 0; step < app::ui::speed; ++step) game_sim_step();
    }
    // Runs once per tick outside the step loop, so the speed setting does not shorten the
    // countdown.
    autosave_step();
    sound_cues_write(heard);
    return 0;
}
