// The sound keys: M mutes and unmutes everything, N switches the music off
// and on. Either change is stored at once. Also the tips sheet's sound
// controls: the music button and the two volume sliders.
#pragma once

// Once per tick, before the interface remembers this tick's keys.
void sound_keys();
#include <cstdint>

#include "ui/ui_kit.h"

// The music switch, also taken by the tips sheet's music button.
void toggle_music();
// The tips sheet's music button, at the bottom left of `area` (layer 3).
inline constexpr float kMusicButtonWidth = 300.0f;
// Height of the row of volume sliders.
inline constexpr float kSliderRowHeight = 56.0f;
void music_button(int32_t draw, UiRect area);
// The tips sheet's two volume sliders, effects and music, side by side from
// the left of `area` and centred in its height (layer 3). Each moves in steps of 5 % and is stored when
// it is let go.
void volume_sliders(int32_t draw, UiRect area);
