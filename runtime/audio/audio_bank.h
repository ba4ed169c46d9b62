// The game's sounds, read from assets/sounds/*.wav (mono, at the mixer's
// rate) as floats.
#pragma once

#include <cstdint>

// File name (without folder and ending) of sound index i.
const char* audio_sound_name(int32_t i);
// Loads every sound into the context; a sound that cannot be read stays
// empty and is logged. Returns the number loaded.
int32_t audio_bank_load();
void audio_bank_release();
