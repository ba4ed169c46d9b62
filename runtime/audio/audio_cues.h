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

// After each tick: hands the mixer the tick's cues, the levels of the
// continuous sounds, music on or off, the player's volumes and whether to
// be heard (faded out while muted or minimised). Opens the device the first
// time it is called (after the first frame is out, so that the start's
// loading is not heard as a stall of the tune), and looks for one again
// now and then while there is none.
void audio_after_tick(bool minimised);
