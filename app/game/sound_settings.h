// The player's sound settings, kept as a stored text of their own under the
// key "sound" beside the saved game: "muted=0 music=1 effects=100
// music_volume=100", the volumes in whole percent. Loaded by main and written
// whenever they change. A text of the earlier form, "muted=0 music=1", still
// loads, with both volumes at 100.
#pragma once

#include <cstdint>

// Volumes are whole percent; 100 is full loudness.
inline constexpr int32_t kVolumeFull = 100;

// Sound and music on at full volume unless a valid stored text says otherwise.
void sound_settings_load();
// Writes the current settings; 1 when stored.
int32_t sound_settings_save();
