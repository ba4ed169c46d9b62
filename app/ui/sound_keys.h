// The sound keys: M mutes and unmutes everything, N switches the music off
// and on. Either change is stored at once.
#pragma once

// Once per tick, before the interface remembers this tick's keys.
void sound_keys();
// The music switch, also taken by the tips sheet's music button.
void toggle_music();
