/*
 * Carries the guest's sound state to the mixer after a tick, looking each value up by the hash of
 * its name. Loop levels, music and volumes are handed over first, then the cues are copied into a
 * local array and played one by one. While no device is open nothing is read, so the cues of those
 * ticks are dropped.
 */
#include "audio_cues.h"

#include "audio_context.h"
#include "audio_device.h"
#include "audio_mixer.h"

namespace {

constexpr uint32_t kCount = name_hash("app.sound.count");
constexpr uint32_t kCues = name_hash("app.sound.cues");
constexpr uint32_t kLoops = name_hash("app.sound.loops");
constexpr uint32_t kMuted = name_hash("app.sound.muted");
constexpr uint32_t kMusicOff = name_hash("app.sound.music_off");
constexpr uint32_t kEffectsVolume = name_hash("app.sound.effects_volume");
constexpr uint32_t kMusicVolume = name_hash("app.sound.music_volume");

float read_f32_field(uint32_t collection, const char* field, int32_t i) {
    return read_f32_element(collection, name_hash(field), i);
}

}  // namespace

int32_t audio_read_cues(SoundCue* out, int32_t capacity) {
    int32_t n = read_i32_scalar(kCount);
    // The count is the guest's own, so it is held to the guest's array and to the caller's: -3
    // gives 0, and 9 with a capacity of 4 gives at most 4.
    if (n < 0) n = 0;
    if (n > sound_abi::kCueCapacity) n = sound_abi::kCueCapacity;
    if (n > capacity) n = capacity;
    for (int32_t i = 0; i < n; ++i) {
        out[i].kind = read_int_element(kCues, name_hash("kind"), i);
        out[i].pan = read_f32_field(kCues, "pan", i);
        out[i].gain = read_f32_field(kCues, "gain", i);
        out[i].vary = read_int_element(kCues, name_hash("vary"), i);
    }
    return n;
}

void audio_after_tick(bool minimised) {
    if (!audio_device_open()) return;
    const bool muted = read_i32_scalar(kMuted) != 0;
    const bool music_off = read_i32_scalar(kMusicOff) != 0;
    for (int32_t k = 0; k < sound_abi::kLoopCount; ++k) {
        audio_set_loop(k, read_f32_field(kLoops, "level", k), read_f32_field(kLoops, "pan", k));
    }
    audio_set_music(!music_off);
    audio_set_volumes(read_i32_scalar(kEffectsVolume), read_i32_scalar(kMusicVolume));
    audio_mix_step(!muted, minimised);
    SoundCue cues[sound_abi::kCueCapacity];
    const int32_t n = audio_read_cues(cues, sound_abi::kCueCapacity);
    for (int32_t i = 0; i < n; ++i) {
        // Kinds double as sound indices, and kCueKindCount is also kSoundWheel. Without the upper
        // bound a cue could start a loop or the tune as an effect.
        if (cues[i].kind > sound_abi::kCueNone && cues[i].kind < sound_abi::kCueKindCount) {
            audio_play(cues[i].kind, cues[i].pan, cues[i].gain, cues[i].vary);
        }
    }
}
