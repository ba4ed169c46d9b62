#include "audio_device.h"

#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_log.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio_bank.h"
#include "audio_context.h"

namespace {

bool audio_switched_off() {
    const char* v = std::getenv("KELVRA_AUDIO");
    return v != nullptr && std::strcmp(v, "0") == 0;
}

bool make_streams(AudioContext& a) {
    const SDL_AudioSpec spec{SDL_AUDIO_F32, kAudioChannels, kAudioRate};
    SDL_AudioStream* all[kAudioVoices + sound_abi::kLoopCount + 1];
    int n = 0;
    for (AudioVoice& v : a.voices) all[n++] = v.stream = SDL_CreateAudioStream(&spec, &spec);
    for (AudioRing& r : a.loops) all[n++] = r.stream = SDL_CreateAudioStream(&spec, &spec);
    all[n++] = a.tune.stream = SDL_CreateAudioStream(&spec, &spec);
    for (int i = 0; i < n; ++i) {
        if (all[i] == nullptr) return false;
    }
    return SDL_BindAudioStreams(a.device, all, n);
}

void destroy_streams(AudioContext& a) {
    for (AudioVoice& v : a.voices) SDL_DestroyAudioStream(v.stream);
    for (AudioRing& r : a.loops) SDL_DestroyAudioStream(r.stream);
    SDL_DestroyAudioStream(a.tune.stream);
}

}  // namespace

bool audio_device_open() {
    AudioContext& a = audio_ctx();
    if (a.tried) return a.open;
    a.tried = true;
    if (audio_switched_off()) {
        SDL_Log("Kelvra audio unavailable: %s", "switched off by KELVRA_AUDIO=0");
        return false;
    }
    char frames[16];
    std::snprintf(frames, sizeof frames, "%d", kAudioDeviceFrames);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_SAMPLE_FRAMES, frames);
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
        SDL_Log("Kelvra audio unavailable: %s", SDL_GetError());
        return false;
    }
    const SDL_AudioSpec spec{SDL_AUDIO_F32, kAudioChannels, kAudioRate};
    a.device = SDL_OpenAudioDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec);
    if (a.device == 0) {
        SDL_Log("Kelvra audio unavailable: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (!make_streams(a)) {
        SDL_Log("Kelvra audio unavailable: %s", SDL_GetError());
        destroy_streams(a);
        SDL_CloseAudioDevice(a.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        a.device = 0;
        return false;
    }
    // Silent until the first tick's fade-in (or for good, when muted).
    SDL_SetAudioDeviceGain(a.device, 0.0f);
    const int32_t loaded = audio_bank_load();
    SDL_AudioSpec got{};
    int got_frames = 0;
    SDL_GetAudioDeviceFormat(a.device, &got, &got_frames);
    const char* driver = SDL_GetCurrentAudioDriver();
    SDL_Log("Kelvra audio device: driver=%s rate=%d channels=%d frames=%d sounds=%d", driver != nullptr ? driver : "?",
            got.freq, got.channels, got_frames, loaded);
    a.open = true;
    return true;
}

void audio_device_close() {
    AudioContext& a = audio_ctx();
    if (a.open) {
        destroy_streams(a);
        SDL_CloseAudioDevice(a.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_bank_release();
    }
    a = AudioContext{};
}
