// The host's sound: one audio device, the decoded sounds, the effect voices,
// the two continuous sounds and the tune, and the gains they fade by. All of
// it lives in one context with one release, used from the main thread only;
// SDL's own audio thread mixes the streams bound to the device.
#pragma once

#include <SDL3/SDL_audio.h>

#include <cstdint>

#include "kelvra_guest_abi.h"

inline constexpr int32_t kAudioRate = 48000;
inline constexpr int32_t kAudioChannels = 2;
// Frames per device buffer: 480 at 48 kHz is 10 ms, so a cue is heard within
// about one buffer of the tick that wrote it.
inline constexpr int32_t kAudioDeviceFrames = 480;
// Effects playing at once; a new one takes the voice that started first.
inline constexpr int32_t kAudioVoices = 6;

// The sounds, by index: the cue kinds first (index = kind, 0 unused), then
// the continuous sounds and the tune.
inline constexpr int32_t kSoundWheel = sound_abi::kCueKindCount;
inline constexpr int32_t kSoundSand = kSoundWheel + 1;
inline constexpr int32_t kSoundTune = kSoundSand + 1;
inline constexpr int32_t kSoundCount = kSoundTune + 1;

// One decoded sound: mono 32-bit float samples at kAudioRate.
struct AudioSound {
    float* samples;
    int32_t frames;
};

struct AudioVoice {
    SDL_AudioStream* stream;
    uint64_t started;  // order of starting, 0 when never used
};

// A sound that plays round and round: the tune and the continuous sounds.
// The main thread keeps a little of it queued, at the current level and pan.
struct AudioRing {
    SDL_AudioStream* stream;
    int32_t sound;
    int32_t position;  // next frame of the sound to queue
    float level;       // level of the last frame queued
    float target;      // level asked for
    float pan;
};

struct AudioContext {
    bool tried;  // the device was asked for (once per run)
    bool open;
    SDL_AudioDeviceID device;
    AudioSound sounds[kSoundCount];
    AudioVoice voices[kAudioVoices];
    uint64_t voice_clock;
    AudioRing loops[sound_abi::kLoopCount];
    AudioRing tune;
    float master;  // the device gain now
};

AudioContext& audio_ctx();
