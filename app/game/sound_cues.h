// The tick's sounds as state: what the game looked like when the tick began
// is compared with how it ends, and every change worth hearing becomes one
// cue in app.sound.cues; the continuous sounds (a wheel turning, a gerbil in
// the sand) become levels in app.sound.loops, weighted by how much of the
// toy is on the canvas. The host reads both after the tick.
#pragma once

#include <cstdint>

// What the cues are found from, taken as the tick begins.
struct SoundWatch {
    int32_t goal;
    int32_t sheet;
    int32_t selected;
    int32_t speed;
    int32_t floors;
    int32_t gerbils;
    int32_t unlocked;
    int32_t music_off;
    int32_t muted;
    int32_t bubble_live[16];
    int32_t bubble_fly[16];
    int32_t bubble_tapped[16];
    int32_t toy_kind[12];
    int32_t toy_state[12];
};

// Empties the cue list and takes the state the cues are found from.
SoundWatch sound_watch();
// Writes the cues of every change since `before`, then the loop levels.
void sound_cues_write(const SoundWatch& before);
