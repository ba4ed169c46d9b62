// What plays: effects on a handful of voices (pitch, timing and a little
// gain varied by the cue), the continuous sounds and the tune kept queued a
// little ahead at the levels asked for, and the device gain faded towards
// silence when the player mutes or the window is minimised.
#pragma once

#include <cstdint>

// Starts effect `sound` with a pan of -1..1, a gain of 0..1 and a variation
// 0..255. Ignored while the sound is faded out or without a device.
void audio_play(int32_t sound, float pan, float gain, int32_t vary);
// The level (0..1) and pan the continuous sound `loop` should have now.
void audio_set_loop(int32_t loop, float level, float pan);
void audio_set_music(bool on);
// Once per tick: fades the device gain towards `audible` (1) or silence (0)
// and keeps the continuous sounds and the tune queued.
void audio_mix_step(bool audible, bool minimised);

// The playback rate factor and the leading silence (frames) of variation v.
float audio_vary_ratio(int32_t vary);
int32_t audio_vary_delay_frames(int32_t vary);
