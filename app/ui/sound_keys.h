// The sound keys: M mutes and unmutes everything, N switches the music off
// and on. Either change is stored at once.
#pragma once

// Once per tick, before the interface remembers this tick's keys.
void sound_keys();
#include <cstdint>

#include "ui/ui_kit.h"

// The music switch, also taken by the tips sheet's music button.
void toggle_music();
// The tips sheet's music button, at the bottom left of `area` (layer 3).
void music_button(int32_t draw, UiRect area);
