// The game's part of the guest entries: what main sets up and what every
// tick runs once the host frame record has been unpacked.
#pragma once

#include <cstdint>

// Tuning table, rig, then the saved game or a new one. 1 when a saved game
// was restored, 0 when a new one started.
int32_t game_start();
// One tick: save and stop on a quit; else the display metrics, the
// interface, the simulation steps (none while the title sheet is open) and
// the autosave countdown. 0 to go on, 1 to stop.
int32_t game_tick();
