/*
 * Turns the published controls and queued effect starts into stereo frames. Each render call
 * drains the queue into voices, then works in blocks: voices and loops are summed on an effects
 * bus, the tune on a music bus, and both are scaled by their volumes and the master gain. Targets
 * are read once per block, while the gains approach them frame by frame. The mixer state has no
 * lock, so only one thread may render it at a time.
 */
#include "audio_mix.h"

namespace {

// Slopes are gain per frame: 0.09 s at 48000 Hz is 4320 frames, so a loop gains 1/4320 each frame.
constexpr float kLoopSlope = 1.0f / (kAudioLoopRampSeconds * kAudioRate);
constexpr float kTuneSlope = 1.0f / (kAudioTuneRampSeconds * kAudioRate);
constexpr float kVolumeSlope = 1.0f / (kAudioVolumeRampSeconds * kAudioRate);
constexpr float kStolenSlope = 1.0f / (kAudioStolenFadeSeconds * kAudioRate);
// 2 to the power of -32: scales the low half of a 32.32 position to a fraction of a frame.
constexpr float kFrac = 1.0f / 4294967296.0f;

// The last step lands on the target itself: from 0.5 towards 0.505 with slope 0.01 gives 0.505.
// mix_ring relies on this when it compares gains with zero.
float approach(float now, float target, float slope) {
    if (now < target) return now + slope < target ? now + slope : target;
    if (now > target) return now - slope > target ? now - slope : target;
    return now;
}

// A NaN fails the first comparison and becomes 0.
float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

bool playing(const AudioVoice& v) { return v.sound != 0 && v.fade >= 1.0f; }

// A new effect takes a free voice. With every voice playing, the one that
// started first begins to fade out where it is, and the new one takes a
// free voice beside it; with none free either, the quietest fading voice.
void start_voice(AudioMixer& m, const AudioStart& s) {
    AudioVoice* oldest = nullptr;
    int32_t busy = 0;
    for (AudioVoice& v : m.voices) {
        if (!playing(v)) continue;
        ++busy;
        if (oldest == nullptr || v.started < oldest->started) oldest = &v;
    }
    // One step below 1 marks the voice as stolen; mix_voice then lowers it each frame, reaching
    // silence after about 240 frames, or 5 ms.
    if (busy >= kAudioVoices && oldest != nullptr) oldest->fade = 1.0f - kStolenSlope;
    AudioVoice* slot = nullptr;
    // At most 6 of the 12 voices are playing at this point, so one that is free or fading is
    // always found. Reusing a fading voice cuts it off at its present level, hence the choice of
    // the quietest.
    for (AudioVoice& v : m.voices) {
        if (v.sound == 0) {
            slot = &v;
            break;
        }
        if (!playing(v) && (slot == nullptr || v.fade < slot->fade)) slot = &v;
    }
    if (slot == nullptr) return;
    *slot = AudioVoice{s.sound, 0, static_cast<uint64_t>(s.step) << 16, s.delay, s.left, s.right, 1.0f,
                       ++m.voice_clock};
}

void take_starts(AudioMixer& m, AudioControls& c, const AudioSound* sounds, bool keep) {
    // Acquire keeps the entries below this index from being read before the index itself. The
    // release store at the end gives the slots back only after they were read.
    const uint32_t write = c.start_write.load(std::memory_order_acquire);
    uint32_t read = c.start_read.load(std::memory_order_relaxed);
    // Both counters run on and wrap at 2 to the power of 32, which 64 divides, so slots stay in
    // sequence: count 70 is slot 6. Comparing with != holds across the wrap.
    for (; read != write; ++read) {
        const AudioStart& s = c.starts[read % kAudioStartQueue];
        // Starts are consumed even when `keep` is false, so effects sent during silence are not
        // heard late. An empty sound has no samples and must not get a voice.
        if (keep && s.sound > 0 && s.sound < kSoundCount && sounds[s.sound].frames > 0) start_voice(m, s);
    }
    c.start_read.store(read, std::memory_order_release);
}

// Adds the voice's next `frames` frames to the effects bus.
void mix_voice(AudioVoice& v, const AudioSound& sound, float* bus, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        if (v.delay > 0) {
            --v.delay;
            continue;
        }
        // The high half of the position is the sample index and the low half the fraction. A
        // published step of 98304 (1.5 in 16.16), shifted up by 16, visits 0, 1.5 and 3.
        const uint64_t at = v.position >> 32;
        if (at >= static_cast<uint64_t>(sound.frames)) {
            v.sound = 0;
            return;
        }
        const float a = sound.samples[at];
        // Past the last sample the blend runs towards 0, which avoids reading beyond the buffer.
        // Between samples 0.2 and 0.6 a fraction of 0.5 gives 0.4.
        const float b = at + 1 < static_cast<uint64_t>(sound.frames) ? sound.samples[at + 1] : 0.0f;
        const float x = (a + (b - a) * static_cast<float>(v.position & 0xffffffffu) * kFrac) * v.fade;
        bus[2 * i] += x * v.left;
        bus[2 * i + 1] += x * v.right;
        v.position += v.step;
        if (v.fade < 1.0f) {
            v.fade -= kStolenSlope;
            if (v.fade <= 0.0f) {
                v.sound = 0;
                return;
            }
        }
    }
}

// Adds the ring's next `frames` frames to `bus`, its channel gains moving
// towards the target. Silent and meant to stay so, it does not advance.
void mix_ring(AudioRing& r, const AudioSound& sound, AudioBalance target, float slope, float* bus, int32_t frames) {
    if (sound.frames <= 0) return;
    for (int32_t i = 0; i < frames; ++i) {
        r.left = approach(r.left, target.left, slope);
        r.right = approach(r.right, target.right, slope);
        // Both gains and both targets must be zero, so a fade-out is finished first and a fade-in
        // is never skipped. The position stays put for the next time.
        if (r.left == 0.0f && r.right == 0.0f && target.left == 0.0f && target.right == 0.0f) return;
        const float x = sound.samples[r.position];
        bus[2 * i] += x * r.left;
        bus[2 * i + 1] += x * r.right;
        r.position = r.position + 1 < sound.frames ? r.position + 1 : 0;
    }
}

// Sizes the two buses on the stack, so render_block must not be given more frames than this; 480
// frames are rendered as 256 and 224.
constexpr int32_t kBlock = 256;

void render_block(AudioMixer& m, AudioControls& c, const AudioSound* sounds, float* out, int32_t frames) {
    float effects[kBlock * kAudioChannels] = {};
    float music[kBlock * kAudioChannels] = {};
    for (AudioVoice& v : m.voices) {
        if (v.sound != 0) mix_voice(v, sounds[v.sound], effects, frames);
    }
    for (int32_t k = 0; k < sound_abi::kLoopCount; ++k) {
        const bool wheel = k == sound_abi::kLoopWheel;
        const float full = wheel ? kAudioWheelLevel : kAudioSandLevel;
        const AudioBalance b = audio_balance(c.loop_pan[k].load(std::memory_order_relaxed),
                                  clamp01(c.loop_level[k].load(std::memory_order_relaxed)) * full);
        // Loops share the effects bus, so the player's effects volume governs them; the music
        // volume reaches the tune alone.
        mix_ring(m.loops[k], sounds[wheel ? kSoundWheel : kSoundSand], b, kLoopSlope, effects, frames);
    }
    const float tune_gain = clamp01(c.tune_level.load(std::memory_order_relaxed)) * kAudioTuneLevel;
    const AudioBalance tune{tune_gain, tune_gain};
    mix_ring(m.tune, sounds[kSoundTune], tune, kTuneSlope, music, frames);

    const float effects_target = clamp01(c.effects_volume.load(std::memory_order_relaxed));
    const float music_target = clamp01(c.music_volume.load(std::memory_order_relaxed));
    const float master_target = clamp01(c.master_target.load(std::memory_order_relaxed));
    const float master_slope = c.master_slope.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < frames; ++i) {
        m.effects_volume = approach(m.effects_volume, effects_target, kVolumeSlope);
        m.music_volume = approach(m.music_volume, music_target, kVolumeSlope);
        m.master = approach(m.master, master_target, master_slope);
        for (int32_t ch = 0; ch < kAudioChannels; ++ch) {
            const int32_t j = i * kAudioChannels + ch;
            float y = m.master * (m.effects_volume * effects[j] + m.music_volume * music[j]);
            // Sounds add up without limit: a bus sum of 1.5 at a master gain of 0.8 makes 1.2,
            // which is cut to 1.
            y = y > 1.0f ? 1.0f : y < -1.0f ? -1.0f : y;
            out[j] = y;
        }
    }
}

}  // namespace

// A pan of 0.25 with gain 0.8 gives 0.6 on the left and 0.8 on the right; a centred sound has the
// full gain on both sides.
AudioBalance audio_balance(float pan, float gain) {
    const float p = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
    return AudioBalance{gain * (p > 0.0f ? 1.0f - p : 1.0f), gain * (p < 0.0f ? 1.0f + p : 1.0f)};
}

void audio_mix_render(AudioMixer& m, AudioControls& c, const AudioSound* sounds, float* out, int32_t frames) {
    // Both the present gain and its target must be zero. During a fade-out the gain is still above
    // zero, so rendering goes on until the ramp ends.
    const bool silent = m.master <= 0.0f && c.master_target.load(std::memory_order_relaxed) <= 0.0f;
    take_starts(m, c, sounds, !silent);
    if (silent) {
        for (AudioVoice& v : m.voices) v.sound = 0;
        // The caller's buffer may hold old data, so silence has to be written out.
        for (int32_t j = 0; j < frames * kAudioChannels; ++j) out[j] = 0.0f;
        return;
    }
    for (int32_t done = 0; done < frames;) {
        const int32_t n = frames - done < kBlock ? frames - done : kBlock;
        render_block(m, c, sounds, out + done * kAudioChannels, n);
        done += n;
    }
}
