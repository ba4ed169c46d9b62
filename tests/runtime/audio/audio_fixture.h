// Shared pieces of the audio tests: the game's own sounds read with SDL's
// WAV decoder, and measures of a rendered signal.
#pragma once

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_stdinc.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace audio_test {

// The mono samples of assets/sounds/<name>.wav as floats, read and converted
// by SDL alone (not through the game's bank).
inline std::vector<float> source(const char* name) {
    const std::string path = std::string(KELVRA_SOURCE_DIR) + "/assets/sounds/" + name + ".wav";
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) return {};
    const SDL_AudioSpec want{SDL_AUDIO_F32, 1, 48000};
    Uint8* out = nullptr;
    int out_length = 0;
    const bool ok = SDL_ConvertAudioSamples(&spec, data, static_cast<int>(length), &want, &out, &out_length);
    SDL_free(data);
    if (!ok) return {};
    const float* f = reinterpret_cast<const float*>(out);
    std::vector<float> samples(f, f + out_length / sizeof(float));
    SDL_free(out);
    return samples;
}

// The largest change from one sample to the next, the wrap from the last to
// the first included when the sound loops.
inline float largest_step(const std::vector<float>& s, bool loops) {
    float most = 0.0f;
    for (size_t i = 1; i < s.size(); ++i) most = std::fmax(most, std::fabs(s[i] - s[i - 1]));
    if (loops && !s.empty()) most = std::fmax(most, std::fabs(s.front() - s.back()));
    return most;
}

// The largest change between consecutive frames of one channel of an
// interleaved stereo signal, over frames [from, to).
inline float largest_frame_step(const std::vector<float>& stereo, size_t from, size_t to) {
    float most = 0.0f;
    for (size_t i = from + 1; i < to && 2 * i + 1 < stereo.size(); ++i) {
        for (size_t ch = 0; ch < 2; ++ch) {
            most = std::fmax(most, std::fabs(stereo[2 * i + ch] - stereo[2 * (i - 1) + ch]));
        }
    }
    return most;
}

// The longest run of frames in [from, to) where both channels are exactly 0.
inline size_t longest_silence(const std::vector<float>& stereo, size_t from, size_t to) {
    size_t run = 0, most = 0;
    for (size_t i = from; i < to && 2 * i + 1 < stereo.size(); ++i) {
        run = stereo[2 * i] == 0.0f && stereo[2 * i + 1] == 0.0f ? run + 1 : 0;
        if (run > most) most = run;
    }
    return most;
}

}  // namespace audio_test
