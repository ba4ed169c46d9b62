// The game's part of the guest entries: what main sets up and what every
// tick runs once the host frame record has been unpacked.
#pragma once

#include <cstdint>

// Tuning table, rig, the resource set, then the saved game or a new one
// (with the title sheet), and the interface's start values.
void game_start();
// One tick: save and stop on a quit, else the interface (input pass, world
// gestures, camera, counters), the simulation steps (none while the title
// sheet is open) and the autosave countdown. 0 to go on, 1 to stop.
int32_t game_tick();
