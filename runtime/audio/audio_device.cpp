/*
 * Opens the default playback device with a stream whose callback pulls frames from the mixer, and
 * closes or reopens it as devices come and go. The first open resets the controls, starts the
 * subsystem and loads the sounds before the stream runs, because the audio thread reads all of
 * these from then on. Flags in the context record which steps are done, so a later attempt repeats
 * only what is missing.
 */
#include "audio_device.h"

#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio_bank.h"
#include "audio_context.h"
#include "audio_mix.h"

namespace {

constexpr int32_t kCallbackFrames = 512;

// Only the exact value "0" switches sound off; unset, empty or anything else leaves it on.
bool audio_switched_off() {
    const char* v = std::getenv("KELVRA_AUDIO");
    return v != nullptr && std::strcmp(v, "0") == 0;
}

// Runs on SDL's audio thread whenever the device wants more: the mixer
// makes exactly what is asked for.
void SDLCALL feed(void* userdata, SDL_AudioStream* stream, int additional_amount, int /*total_amount*/) {
    AudioContext& a = *static_cast<AudioContext*>(userdata);
    float block[kCallbackFrames * kAudioChannels];
    // A stereo float frame is eight bytes, so 3840 bytes ask for 480 frames. Larger requests go
    // through the stack buffer in pieces: 1200 frames become 512, 512 and 176.
    int frames = additional_amount / static_cast<int>(sizeof(float) * kAudioChannels);
    while (frames > 0) {
        const int n = frames < kCallbackFrames ? frames : kCallbackFrames;
        audio_mix_render(a.mixer, a.controls, a.sounds, block, n);
        SDL_PutAudioStreamData(stream, block, n * static_cast<int>(sizeof(float)) * kAudioChannels);
        frames -= n;
    }
}

bool start_subsystem(AudioContext& a, bool quiet) {
    if (a.subsystem) return true;
    char frames[16];
    std::snprintf(frames, sizeof frames, "%d", kAudioDeviceFrames);
    // SDL applies this hint when a device is opened, so it has to be set before that.
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_SAMPLE_FRAMES, frames);
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
        if (!quiet) SDL_Log("Kelvra audio unavailable: %s", SDL_GetError());
        return false;
    }
    a.subsystem = true;
    return true;
}

// Opens the default playback device with the mixer's stream; quiet when
// looking again for a device that was missing.
bool open_device(AudioContext& a, bool quiet) {
    if (!start_subsystem(a, quiet)) return false;
    const SDL_AudioSpec spec{SDL_AUDIO_F32, kAudioChannels, kAudioRate};
    SDL_AudioStream* stream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, feed, &a);
    if (stream == nullptr) {
        if (!quiet) SDL_Log("Kelvra audio unavailable: %s", SDL_GetError());
        return false;
    }
    a.stream = stream;
    a.device = SDL_GetAudioStreamDevice(stream);
    // The tune and the loops resume where they were; effects do not.
    for (AudioVoice& v : a.mixer.voices) v.sound = 0;
    // The stream is still paused, so the mixer can be changed here without a lock. Starting from 0
    // makes the output fade in.
    a.mixer.master = 0.0f;
    SDL_AudioSpec got{};
    int got_frames = 0;
    SDL_GetAudioDeviceFormat(a.device, &got, &got_frames);
    const char* driver = SDL_GetCurrentAudioDriver();
    int32_t loaded = 0;
    for (const AudioSound& s : a.sounds) loaded += s.frames > 0 ? 1 : 0;
    SDL_Log("Kelvra audio device: driver=%s rate=%d channels=%d frames=%d sounds=%d", driver != nullptr ? driver : "?",
            got.freq, got.channels, got_frames, loaded);
    // From here on the callback may run at any moment, and the mixer belongs to the audio thread.
    SDL_ResumeAudioStreamDevice(stream);
    a.open = true;
    return true;
}

void close_device(AudioContext& a) {
    if (a.stream != nullptr) SDL_DestroyAudioStream(a.stream);  // stops the callback, closes the device
    a.stream = nullptr;
    a.device = 0;
    a.open = false;
}

}  // namespace

bool audio_device_open() {
    AudioContext& a = audio_ctx();
    if (a.open) return true;
    const uint64_t now = SDL_GetTicks();
    const bool first = !a.tried;
    if (first) {
        a.tried = true;
        // Returning here leaves retry_at_ms at 0. With `tried` set, later calls then stop at the
        // check below, until audio_device_close clears the flag.
        if (audio_switched_off()) {
            SDL_Log("Kelvra audio unavailable: %s", "switched off by KELVRA_AUDIO=0");
            return false;
        }
        audio_reset(a);
    } else if (a.retry_at_ms == 0 || now < a.retry_at_ms) {
        return false;
    }
    // Set before the attempt, so that a failure at any later step waits its turn: a try at 25000
    // ms allows the next at 35000.
    a.retry_at_ms = now + kAudioRetryMs;
    if (!start_subsystem(a, !first)) return false;
    if (!a.loaded) {
        audio_bank_load();
        a.loaded = true;
    }
    return open_device(a, !first);
}

void audio_device_event(const SDL_Event& event) {
    AudioContext& a = audio_ctx();
    // Devices announced before the first open has loaded the sounds are ignored; that open looks
    // for a device itself.
    if (!a.loaded) return;
    if (event.type == SDL_EVENT_AUDIO_DEVICE_REMOVED && a.open && event.adevice.which == a.device) {
        close_device(a);
        SDL_Log("Kelvra audio device lost: %s", "silent until a playback device appears");
        a.retry_at_ms = SDL_GetTicks() + kAudioRetryMs;
    } else if (event.type == SDL_EVENT_AUDIO_DEVICE_ADDED && !event.adevice.recording && !a.open) {
        // This opens the default device, whichever one the event names. If it fails, the timed
        // retry in audio_device_open still applies.
        open_device(a, true);
    }
}

// The stream goes first, since its callback reads the sounds and the mixer that are freed and
// reset below. Clearing the flags lets a later audio_device_open start from the beginning.
void audio_device_close() {
    AudioContext& a = audio_ctx();
    close_device(a);
    if (a.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_bank_release();
    audio_reset(a);
    a.loaded = false;
    a.tried = false;
    a.subsystem = false;
    a.retry_at_ms = 0;
}
