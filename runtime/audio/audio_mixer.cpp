#include "audio_mixer.h"

#include <cmath>

#include "audio_context.h"

namespace {

constexpr int32_t kChunkFrames = 256;
// How far ahead the continuous sounds and the tune are queued: enough to
// outlast a slow frame, short enough that a change of level is heard soon.
constexpr int32_t kLoopAheadFrames = kAudioRate / 25;  // 40 ms
constexpr int32_t kTuneAheadFrames = kAudioRate / 6;   // 167 ms
constexpr float kTuneLevel = 0.45f;
constexpr float kWheelLevel = 0.7f;
constexpr float kSandLevel = 0.8f;
// Largest change of a ring's level within one chunk (5.3 ms): a fade of
// about 90 ms from silence to full.
constexpr float kRingStep = 0.06f;
// Device gain steps per tick: a mute in about 80 ms, the fade on minimising
// in about 300 ms.
constexpr float kMuteStep = 0.2f;
// The device gain when audible: headroom for the tune and several effects
// at once without clipping.
constexpr float kMasterLevel = 0.8f;
constexpr float kMinimiseStep = 0.055f;

struct Balance {
    float left;
    float right;
};

Balance balance(float pan, float gain) {
    const float p = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
    return Balance{gain * (p > 0.0f ? 1.0f - p : 1.0f), gain * (p < 0.0f ? 1.0f + p : 1.0f)};
}

int32_t queued_frames(SDL_AudioStream* s) {
    const int bytes = SDL_GetAudioStreamQueued(s);
    return bytes > 0 ? bytes / static_cast<int>(sizeof(float) * kAudioChannels) : 0;
}

bool voice_idle(const AudioVoice& v) {
    return SDL_GetAudioStreamQueued(v.stream) <= 0 && SDL_GetAudioStreamAvailable(v.stream) <= 0;
}

AudioVoice& free_voice(AudioContext& a) {
    AudioVoice* oldest = &a.voices[0];
    for (AudioVoice& v : a.voices) {
        if (v.started == 0 || voice_idle(v)) return v;
        if (v.started < oldest->started) oldest = &v;
    }
    return *oldest;
}

// Queues `frames` frames of the mono sound from `first`, spread to stereo.
void put_stereo(SDL_AudioStream* s, const float* mono, int32_t frames, Balance b) {
    float chunk[kChunkFrames * kAudioChannels];
    for (int32_t done = 0; done < frames;) {
        const int32_t n = frames - done < kChunkFrames ? frames - done : kChunkFrames;
        for (int32_t i = 0; i < n; ++i) {
            const float x = mono != nullptr ? mono[done + i] : 0.0f;
            chunk[2 * i] = x * b.left;
            chunk[2 * i + 1] = x * b.right;
        }
        SDL_PutAudioStreamData(s, chunk, static_cast<int>(n * kAudioChannels * sizeof(float)));
        done += n;
    }
}

// Keeps a ring queued `ahead` frames ahead, its level moving towards the
// target chunk by chunk. A silent ring with a silent target queues nothing.
void ring_top_up(AudioContext& a, AudioRing& r, int32_t ahead) {
    const AudioSound& sound = a.sounds[r.sound];
    if (r.stream == nullptr || sound.frames <= 0) return;
    if (r.level <= 0.0f && r.target <= 0.0f) return;
    float chunk[kChunkFrames * kAudioChannels];
    int32_t queued = queued_frames(r.stream);
    while (queued < ahead) {
        const float from = r.level;
        float to = r.target;
        if (to > from + kRingStep) to = from + kRingStep;
        if (to < from - kRingStep) to = from - kRingStep;
        const Balance unit = balance(r.pan, 1.0f);
        for (int32_t i = 0; i < kChunkFrames; ++i) {
            const float g = from + (to - from) * static_cast<float>(i + 1) / kChunkFrames;
            const float x = sound.samples[r.position] * g;
            chunk[2 * i] = x * unit.left;
            chunk[2 * i + 1] = x * unit.right;
            r.position = r.position + 1 < sound.frames ? r.position + 1 : 0;
        }
        SDL_PutAudioStreamData(r.stream, chunk, static_cast<int>(sizeof chunk));
        r.level = to;
        queued += kChunkFrames;
        if (r.level <= 0.0f && r.target <= 0.0f) break;
    }
}

}  // namespace

float audio_vary_ratio(int32_t vary) { return 1.0f + static_cast<float>((vary & 15) - 7) * 0.006f; }

int32_t audio_vary_delay_frames(int32_t vary) { return ((vary >> 4) & 7) * (kAudioRate / 1000); }

void audio_play(int32_t sound, float pan, float gain, int32_t vary) {
    AudioContext& a = audio_ctx();
    if (!a.open || a.master <= 0.0f || sound <= 0 || sound >= kSoundWheel) return;
    const AudioSound& s = a.sounds[sound];
    if (s.frames <= 0 || !(gain > 0.0f)) return;
    AudioVoice& v = free_voice(a);
    SDL_ClearAudioStream(v.stream);
    SDL_SetAudioStreamFrequencyRatio(v.stream, audio_vary_ratio(vary));
    // A little gain variation too: every other cue 10 % quieter.
    const float g = gain * (((vary >> 7) & 1) != 0 ? 0.9f : 1.0f);
    put_stereo(v.stream, nullptr, audio_vary_delay_frames(vary), Balance{0.0f, 0.0f});
    put_stereo(v.stream, s.samples, s.frames, balance(pan, g));
    SDL_FlushAudioStream(v.stream);
    v.started = ++a.voice_clock;
}

void audio_set_loop(int32_t loop, float level, float pan) {
    if (loop < 0 || loop >= sound_abi::kLoopCount) return;
    AudioRing& r = audio_ctx().loops[loop];
    r.sound = loop == sound_abi::kLoopWheel ? kSoundWheel : kSoundSand;
    const float full = loop == sound_abi::kLoopWheel ? kWheelLevel : kSandLevel;
    const float l = level < 0.0f ? 0.0f : level > 1.0f ? 1.0f : level;
    r.target = l * full;
    r.pan = pan;
}

void audio_set_music(bool on) {
    AudioRing& r = audio_ctx().tune;
    r.sound = kSoundTune;
    r.target = on ? kTuneLevel : 0.0f;
    r.pan = 0.0f;
}

void audio_mix_step(bool audible, bool minimised) {
    AudioContext& a = audio_ctx();
    if (!a.open) return;
    const float target = audible && !minimised ? kMasterLevel : 0.0f;
    const float step = minimised ? kMinimiseStep : kMuteStep;
    float m = a.master;
    if (m < target) m = m + step > target ? target : m + step;
    if (m > target) m = m - step < target ? target : m - step;
    if (m != a.master) {
        a.master = m;
        SDL_SetAudioDeviceGain(a.device, m);
    }
    if (a.master <= 0.0f) {
        // Silent: nothing more is queued, so nothing is mixed; what was
        // queued drains at zero gain. The tune resumes where it stopped.
        return;
    }
    for (AudioRing& r : a.loops) ring_top_up(a, r, kLoopAheadFrames);
    ring_top_up(a, a.tune, kTuneAheadFrames);
}
