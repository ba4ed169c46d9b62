/*
 * Holds the process's single audio context and resets its controls and mixer, leaving the sounds,
 * stream and device flags alone. The mixer is plain data, so a reset must not overlap a running
 * callback.
 */
#include "audio_context.h"

namespace {
AudioContext g_audio;
}

AudioContext& audio_ctx() { return g_audio; }

void audio_reset(AudioContext& a) {
    AudioControls& c = a.controls;
    for (int32_t k = 0; k < sound_abi::kLoopCount; ++k) {
        c.loop_level[k].store(0.0f);
        c.loop_pan[k].store(0.0f);
    }
    c.tune_level.store(0.0f);
    c.effects_volume.store(1.0f);
    c.music_volume.store(1.0f);
    c.master_target.store(0.0f);
    c.master_slope.store(1.0f);
    c.start_write.store(0);
    c.start_read.store(0);
    a.mixer = AudioMixer{};
    a.mixer.effects_volume = 1.0f;
    a.mixer.music_volume = 1.0f;
}
