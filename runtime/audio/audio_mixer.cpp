/*
 * Turns cue, loop, music and volume requests into values stored in the shared audio controls,
 * where the mixer reads them. Cues pass through a ring of start records with a write and a read
 * counter; everything else is a single atomic that the latest call overwrites. Fades are published
 * as a target level plus a slope.
 */
#include "audio_mixer.h"

#include "audio_context.h"
#include "audio_mix.h"

namespace {

constexpr float kMuteSeconds = 0.08f;
constexpr float kMinimiseSeconds = 0.3f;

}  // namespace

// The low four bits give -7..8 steps of 0.6 %, so 7 leaves the rate unchanged and the range is
// 0.958 to 1.048.
float audio_vary_ratio(int32_t vary) { return 1.0f + static_cast<float>((vary & 15) - 7) * 0.006f; }

// Bits 4 to 6 give 0 to 7 ms; a vary of 83 means 5 ms here and a ratio of 0.976 above.
int32_t audio_vary_delay_frames(int32_t vary) { return ((vary >> 4) & 7) * (kAudioRate / 1000); }

float audio_volume_gain(int32_t percent) {
    const float f = static_cast<float>(percent < 0 ? 0 : percent > 100 ? 100 : percent) / 100.0f;
    return f * f;
}

void audio_play(int32_t sound, float pan, float gain, int32_t vary) {
    AudioContext& a = audio_ctx();
    AudioControls& c = a.controls;
    // Written as a negated comparison so that a NaN gain is refused too.
    if (!a.open || sound <= 0 || sound >= kSoundWheel || !(gain > 0.0f)) return;
    if (c.master_target.load(std::memory_order_relaxed) <= 0.0f) return;
    const uint32_t write = c.start_write.load(std::memory_order_relaxed);
    // Unsigned subtraction gives the number of waiting cues even after the counter wraps; with a
    // full ring the cue is dropped.
    if (write - c.start_read.load(std::memory_order_acquire) >= kAudioStartQueue) return;
    // A little gain variation too: every other cue 10 % quieter.
    const float g = (gain > 1.0f ? 1.0f : gain) * (((vary >> 7) & 1) != 0 ? 0.9f : 1.0f);
    AudioStart& s = c.starts[write % kAudioStartQueue];
    s.sound = sound;
    const AudioBalance b = audio_balance(pan, g);
    s.left = b.left;
    s.right = b.right;
    // 16.16 fixed point, rounded: a ratio of 1 becomes 65536.
    s.step = static_cast<uint32_t>(audio_vary_ratio(vary) * 65536.0f + 0.5f);
    s.delay = audio_vary_delay_frames(vary);
    // The release store comes last, so a reader that sees the new count also sees the filled
    // record.
    c.start_write.store(write + 1, std::memory_order_release);
}

void audio_set_loop(int32_t loop, float level, float pan) {
    if (loop < 0 || loop >= sound_abi::kLoopCount) return;
    AudioControls& c = audio_ctx().controls;
    c.loop_level[loop].store(level, std::memory_order_relaxed);
    c.loop_pan[loop].store(pan, std::memory_order_relaxed);
}

void audio_set_music(bool on) { audio_ctx().controls.tune_level.store(on ? 1.0f : 0.0f, std::memory_order_relaxed); }

void audio_set_volumes(int32_t effects_percent, int32_t music_percent) {
    AudioControls& c = audio_ctx().controls;
    c.effects_volume.store(audio_volume_gain(effects_percent), std::memory_order_relaxed);
    c.music_volume.store(audio_volume_gain(music_percent), std::memory_order_relaxed);
}

void audio_mix_step(bool audible, bool minimised) {
    AudioControls& c = audio_ctx().controls;
    const float seconds = minimised ? kMinimiseSeconds : kMuteSeconds;
    // Level change per frame that covers the full range in the chosen time.
    c.master_slope.store(kAudioMasterLevel / (seconds * kAudioRate), std::memory_order_relaxed);
    c.master_target.store(audible && !minimised ? kAudioMasterLevel : 0.0f, std::memory_order_relaxed);
}
