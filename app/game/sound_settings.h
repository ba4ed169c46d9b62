// The player's sound settings, kept as a stored text of their own
// ("muted=0 music=1" under the key "sound" beside the saved game), loaded by
// main and written whenever they change.
#pragma once

#include <cstdint>

// Sound and music on unless a valid stored text says otherwise.
void sound_settings_load();
// Writes the current settings; 1 when stored.
int32_t sound_settings_save();
