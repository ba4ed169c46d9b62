// The host's sound: one audio device fed by a mixer of our own that runs
// where SDL asks for data (its audio thread), the decoded sounds it plays,
// and the hand-over from the main thread. The main thread only publishes
// (levels, pans, volumes, the fade target, effect starts); everything that
// makes samples lives in the mixer and is touched by the audio thread alone,
// so no stall of the main thread, however long, starves the continuous
// sounds or the tune.
#pragma once

#include <SDL3/SDL_audio.h>

#include <atomic>
#include <cstdint>

#include "kelvra_guest_abi.h"

inline constexpr int32_t kAudioRate = 48000;
inline constexpr int32_t kAudioChannels = 2;
// Frames per device buffer: 480 at 48 kHz is 10 ms, so a cue is heard within
// about one buffer of the tick that wrote it.
inline constexpr int32_t kAudioDeviceFrames = 480;
// Effects playing at once; a new one takes the voice that started first,
// which fades out on a voice of its own (kAudioFadingVoices more).
inline constexpr int32_t kAudioVoices = 6;
inline constexpr int32_t kAudioFadingVoices = kAudioVoices;
// Effect starts waiting for the mixer: a few ticks' worth of cues.
inline constexpr uint32_t kAudioStartQueue = 64;

// The sounds, by index: the cue kinds first (index = kind, 0 unused), then
// the continuous sounds and the tune.
inline constexpr int32_t kSoundWheel = sound_abi::kCueKindCount;
inline constexpr int32_t kSoundSand = kSoundWheel + 1;
inline constexpr int32_t kSoundTune = kSoundSand + 1;
inline constexpr int32_t kSoundCount = kSoundTune + 1;

// One decoded sound: mono 32-bit float samples at kAudioRate. Written before
// the mixer starts and released after it stopped; read-only in between.
struct AudioSound {
    float* samples;
    int32_t frames;
};

// An effect to start, as the main thread hands it over.
struct AudioStart {
    int32_t sound;
    float left;           // channel gains (pan and cue gain)
    float right;
    uint32_t step;        // playback rate in 16.16 frames per output frame
    int32_t delay;        // frames of silence before it
};

// What the main thread publishes and the mixer reads, without locks: the
// latest value of each control, and effect starts in a single-producer,
// single-consumer ring (the main thread writes `start_write`, the mixer
// `start_read`).
struct AudioControls {
    std::atomic<float> loop_level[sound_abi::kLoopCount];  // 0..1 of the loop's full level
    std::atomic<float> loop_pan[sound_abi::kLoopCount];
    std::atomic<float> tune_level;     // 0..1 of the tune's full level (0: music off)
    std::atomic<float> effects_volume;  // the player's volumes, as gains
    std::atomic<float> music_volume;
    std::atomic<float> master_target;  // the output gain asked for
    std::atomic<float> master_slope;   // per-frame change on the way there
    AudioStart starts[kAudioStartQueue];
    std::atomic<uint32_t> start_write;
    std::atomic<uint32_t> start_read;
};

// One effect being played by the mixer.
struct AudioVoice {
    int32_t sound;     // 0: free
    uint64_t position; // in 32.32 frames of the sound
    uint64_t step;     // 32.32 frames per output frame
    int32_t delay;
    float left;
    float right;
    float fade;        // 1 while playing; falling to 0 once it was stolen
    uint64_t started;  // order of starting
};

// A sound that plays round and round (the tune and the continuous sounds),
// with the channel gains it has now; they move towards the published ones
// frame by frame.
struct AudioRing {
    int32_t position;
    float left;
    float right;
};

// Everything the mixer owns: only the audio thread touches it while the
// device runs.
struct AudioMixer {
    AudioVoice voices[kAudioVoices + kAudioFadingVoices];
    uint64_t voice_clock;
    AudioRing loops[sound_abi::kLoopCount];
    AudioRing tune;
    float effects_volume;
    float music_volume;
    float master;  // the output gain now
};

struct AudioContext {
    bool tried;             // the device was asked for
    bool open;
    bool subsystem;         // SDL's audio subsystem is up (device events arrive)
    bool loaded;            // the sounds were read
    uint64_t retry_at_ms;   // when to look for a device again (0: on an event only)
    SDL_AudioStream* stream;  // bound to the device; its callback runs the mixer
    SDL_AudioDeviceID device; // the logical device the stream plays on
    AudioSound sounds[kSoundCount];
    AudioControls controls;
    AudioMixer mixer;
};

AudioContext& audio_ctx();
// Puts the controls and the mixer back to their start: silent, full volumes,
// nothing playing.
void audio_reset(AudioContext& a);
