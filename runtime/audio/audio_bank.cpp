/*
 * Fills the context's sound table from WAV files, turning each into mono floats at the mixer's
 * rate, and empties it again. Index 0 stands for no sound and is never loaded. An entry that fails
 * is left with zero frames, which the mixer takes as nothing to play, so one bad file does not
 * stop the rest.
 */
#include "audio_bank.h"

#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>

#include <cstdio>

#include "asset_paths.h"
#include "audio_context.h"

namespace {

// A name's place is its sound index, so the order must follow the cue kinds and then kSoundWheel,
// kSoundSand and kSoundTune. Too few names would still compile and leave null ones at the end.
constexpr const char* kNames[kSoundCount] = {
    nullptr, "pop", "chime", "purchase", "goal", "refill", "squeak", "sheet_open", "sheet_close", "click",
    "wheel_loop", "sand_loop", "tune",
};

bool load_one(int32_t i, AudioSound& out) {
    char guest_path[128];
    std::snprintf(guest_path, sizeof guest_path, "assets/sounds/%s.wav", kNames[i]);
    char path[1024];
    if (!asset_resolve(guest_path, path, sizeof path)) return false;
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path, &spec, &data, &length)) return false;
    const SDL_AudioSpec want{SDL_AUDIO_F32, 1, kAudioRate};
    // The sources are made at the mixer's rate, so only their sample format
    // changes here; one at another rate still plays, resampled once.
    if (spec.freq != kAudioRate || spec.channels != 1) {
        SDL_Log("Kelvra audio sound converted: name=%s rate=%d channels=%d", kNames[i], spec.freq, spec.channels);
    }
    Uint8* converted = nullptr;
    int converted_length = 0;
    // The conversion allocates a buffer of its own, so the loaded data can be freed whether it
    // succeeds or not.
    const bool ok = SDL_ConvertAudioSamples(&spec, data, static_cast<int>(length), &want, &converted, &converted_length);
    SDL_free(data);
    if (!ok) return false;
    out.samples = reinterpret_cast<float*>(converted);
    // Mono floats take four bytes a frame: 192000 bytes are 48000 frames, one second.
    out.frames = converted_length / static_cast<int>(sizeof(float));
    return out.frames > 0;
}

}  // namespace

const char* audio_sound_name(int32_t i) { return i > 0 && i < kSoundCount ? kNames[i] : ""; }

int32_t audio_bank_load() {
    int32_t loaded = 0;
    for (int32_t i = 1; i < kSoundCount; ++i) {
        AudioSound& s = audio_ctx().sounds[i];
        if (load_one(i, s)) {
            ++loaded;
        } else {
            s = AudioSound{};
            SDL_Log("Kelvra audio sound missing: name=%s (%s)", kNames[i], SDL_GetError());
        }
    }
    return loaded;
}

// SDL_free accepts null, so entries that never loaded need no check, and clearing each one makes a
// second call harmless.
void audio_bank_release() {
    for (AudioSound& s : audio_ctx().sounds) {
        SDL_free(s.samples);
        s = AudioSound{};
    }
}
