// What the main thread tells the mixer after each tick: effects to start,
// the levels and pans of the continuous sounds, music on or off, the
// player's volumes and whether the output should be heard. Each call only
// publishes; the mixer (audio_mix.h) picks it up on the audio thread.
#pragma once

#include <cstdint>

// Starts effect `sound` with a pan of -1..1, a gain of 0..1 and a variation
// 0..255. Ignored while the output is meant to be silent, or when the
// mixer has not taken the starts of the last several ticks.
void audio_play(int32_t sound, float pan, float gain, int32_t vary);
// The level (0..1) and pan the continuous sound `loop` should have now.
void audio_set_loop(int32_t loop, float level, float pan);
void audio_set_music(bool on);
// The player's volumes, 0..100 each (a perceived loudness: the gain is the
// square of the fraction).
void audio_set_volumes(int32_t effects_percent, int32_t music_percent);
// Whether the output should be heard: it fades out in about 80 ms when the
// player mutes and in about 300 ms when the window is minimised.
void audio_mix_step(bool audible, bool minimised);

// The playback rate factor and the leading silence (frames) of variation v.
float audio_vary_ratio(int32_t vary);
int32_t audio_vary_delay_frames(int32_t vary);
// The gain of a volume of 0..100 percent.
float audio_volume_gain(int32_t percent);
