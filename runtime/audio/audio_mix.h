// The mixer: effects on a handful of voices (pitch and timing varied by the
// cue), the continuous sounds and the tune played round and round, the
// player's two volumes and the output fade. It runs where SDL asks for data,
// takes whatever the main thread last published, and moves every gain frame
// by frame, so nothing steps: a mute, a minimise, music on or off, a level
// or pan change and a stolen voice all ramp.
#pragma once

#include <cstdint>

#include "audio_context.h"

// Ramps, as the time from silence to a gain of 1.
inline constexpr float kAudioLoopRampSeconds = 0.09f;
inline constexpr float kAudioTuneRampSeconds = 0.6f;
inline constexpr float kAudioVolumeRampSeconds = 0.05f;
inline constexpr float kAudioStolenFadeSeconds = 0.005f;

// Full levels of the continuous sounds and the tune, and the output gain
// when audible: headroom for the tune and several effects at once.
inline constexpr float kAudioWheelLevel = 0.7f;
inline constexpr float kAudioSandLevel = 0.8f;
inline constexpr float kAudioTuneLevel = 0.45f;
inline constexpr float kAudioMasterLevel = 0.8f;

// The left and right gains of a sound at `pan` (-1 left .. 1 right) and
// `gain`: the far side falls off, the near side keeps the gain.
struct AudioBalance {
    float left;
    float right;
};
AudioBalance audio_balance(float pan, float gain);

// Writes `frames` interleaved stereo frames to `out`, first taking the
// effect starts waiting in the controls. While the output is faded out and
// meant to stay so, nothing advances: the tune and the loops resume where
// they stopped, and what effects were left are dropped.
void audio_mix_render(AudioMixer& m, AudioControls& c, const AudioSound* sounds, float* out, int32_t frames);
