// The save code: the whole progress of a game as one short line of
// printable ASCII in app.game.code, stored under ("tobrel_tower", "tower")
// a few seconds after every change and on a quitting tick.
#pragma once

#include <cstdint>

void code_write();
int32_t code_read_field(int32_t digits, int32_t lo, int32_t hi);
int32_t code_parse(int32_t apply, int32_t seed);
int32_t code_restore(int32_t seed);
int32_t game_load(int32_t seed);
int32_t game_save();
void autosave_step();
