// The guest's sounds, read by name after every tick: the cues of the tick,
// the levels of the continuous sounds and the player's settings.
#pragma once

#include <cstdint>

// One cue as the guest wrote it.
struct SoundCue {
    int32_t kind;
    float pan;
    float gain;
    int32_t vary;
};

// The cues of the tick just run (at most sound_abi::kCueCapacity), into
// `out`; returns their number.
int32_t audio_read_cues(SoundCue* out, int32_t capacity);

// After each tick: plays the tick's cues and updates the continuous sounds
// and the tune, fading out while the window is minimised. Opens the device
// the first time it is called (after the first frame is out, so that the
// start's loading is not heard as a stall of the tune).
void audio_after_tick(bool minimised);
