// The mixer driven directly, as the audio thread drives it, over the game's
// own sounds: every fade ramps sample by sample (no step larger than the
// sources' own largest), a faded-out tune resumes where it stopped instead
// of skipping, and a stolen voice fades out over a few milliseconds.
#include "audio_mix.h"

#include <SDL3/SDL_init.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "audio_bank.h"
#include "audio_context.h"
#include "audio_fixture.h"
#include "audio_mixer.h"

namespace {

using audio_test::largest_frame_step;
using audio_test::largest_step;

class AudioMix : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KELVRA_ASSET_ROOT", KELVRA_SOURCE_DIR, 1);
        AudioContext& a = audio_ctx();
        audio_reset(a);
        ASSERT_EQ(audio_bank_load(), kSoundCount - 1);
        // No device: the test is the audio thread, and the main thread's
        // calls publish as they do with one.
        a.open = true;
    }
    void TearDown() override {
        audio_bank_release();
        AudioContext& a = audio_ctx();
        audio_reset(a);
        a.open = false;
    }
    // Renders `frames` frames onto the end of `out`, in device-sized pieces.
    static void render(std::vector<float>& out, int32_t frames) {
        AudioContext& a = audio_ctx();
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(frames) * kAudioChannels);
        for (int32_t done = 0; done < frames; done += kAudioDeviceFrames) {
            const int32_t n = frames - done < kAudioDeviceFrames ? frames - done : kAudioDeviceFrames;
            audio_mix_render(a.mixer, a.controls, a.sounds, out.data() + at + static_cast<size_t>(done) * 2, n);
        }
    }
    static int32_t ms(int32_t m) { return m * kAudioRate / 1000; }
};

// The largest step any source takes (the loops and the tune across their
// seams too): the output may not step more than the sounds do themselves.
float sources_largest_step() {
    float most = 0.0f;
    for (const char* name : {"wheel_loop", "sand_loop", "tune"}) {
        const std::vector<float> s = audio_test::source(name);
        EXPECT_FALSE(s.empty()) << name;
        most = std::fmax(most, largest_step(s, true));
    }
    return most;
}

// The frame from which the output stays exactly silent, or -1.
long silent_from(const std::vector<float>& out) {
    long last = -1;
    for (size_t i = 0; 2 * i + 1 < out.size(); ++i) {
        if (out[2 * i] != 0.0f || out[2 * i + 1] != 0.0f) last = static_cast<long>(i);
    }
    return last + 1;
}

struct FadeCase {
    const char* what;
    std::function<void()> fade_out;
    std::function<void()> back;
    float seconds;  // promised length of the fade (to silence of what fades)
    bool tune_only;  // only the tune fades; the wheel plays on
};

TEST_F(AudioMix, FadesRampWithoutStepsAndTheTuneResumesWhereItStopped) {
    const float limit = sources_largest_step();
    ASSERT_GT(limit, 0.0f);
    const FadeCase cases[] = {
        {"mute", [] { audio_mix_step(false, false); }, [] { audio_mix_step(true, false); }, 0.08f, false},
        {"minimise", [] { audio_mix_step(true, true); }, [] { audio_mix_step(true, false); }, 0.3f, false},
        {"music off", [] { audio_set_music(false); }, [] { audio_set_music(true); },
         kAudioTuneRampSeconds * kAudioTuneLevel, true},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.what);
        AudioContext& a = audio_ctx();
        audio_reset(a);
        a.open = true;
        // Wheel and tune at full level, audible; a second to settle.
        audio_set_loop(sound_abi::kLoopWheel, 1.0f, 0.0f);
        audio_set_music(true);
        audio_mix_step(true, false);
        std::vector<float> out;
        render(out, ms(1000));
        const size_t faded_at = out.size() / 2;
        c.fade_out();
        const int32_t tune_at_fade = a.mixer.tune.position;
        render(out, ms(1000));
        const int32_t tune_while_off = a.mixer.tune.position;
        render(out, ms(200));
        // The tune stood still once faded: it moved by about the fade only.
        EXPECT_EQ(a.mixer.tune.position, tune_while_off);
        const int32_t moved = tune_while_off - tune_at_fade;
        EXPECT_GE(moved, static_cast<int32_t>(c.seconds * kAudioRate) - ms(2));
        EXPECT_LE(moved, static_cast<int32_t>(c.seconds * kAudioRate) + kAudioDeviceFrames + ms(2));
        if (!c.tune_only) {
            // Everything is silent once the fade's time is over.
            std::vector<float> tail(out.begin() + static_cast<long>(faded_at) * 2, out.end());
            const long quiet = silent_from(tail);
            EXPECT_GE(quiet, static_cast<long>(c.seconds * kAudioRate) - ms(2));
            EXPECT_LE(quiet, static_cast<long>(c.seconds * kAudioRate) + ms(2));
        }
        const size_t back_at = out.size() / 2;
        c.back();
        render(out, ms(1000));
        // The tune goes on from where it stood.
        EXPECT_GT(a.mixer.tune.position, tune_while_off);
        EXPECT_LT(a.mixer.tune.position, tune_while_off + ms(1000) + 1);
        EXPECT_LE(largest_frame_step(out, 0, out.size() / 2), limit);
        EXPECT_GT(largest_frame_step(out, back_at, out.size() / 2), 0.0f);
    }
}

TEST_F(AudioMix, LevelAndPanChangesOfALoopRamp) {
    const float limit = sources_largest_step();
    audio_mix_step(true, false);
    audio_set_loop(sound_abi::kLoopSand, 1.0f, -1.0f);
    std::vector<float> out;
    render(out, ms(300));
    audio_set_loop(sound_abi::kLoopSand, 1.0f, 1.0f);  // hard left to hard right
    render(out, ms(300));
    audio_set_loop(sound_abi::kLoopSand, 0.0f, 1.0f);
    render(out, ms(300));
    EXPECT_LE(largest_frame_step(out, 0, out.size() / 2), limit);
    // It did move: hard left first (right silent), hard right at the end.
    EXPECT_EQ(out[2 * static_cast<size_t>(ms(250)) + 1], 0.0f);
    EXPECT_NE(out[2 * static_cast<size_t>(ms(250))], 0.0f);
    EXPECT_EQ(out[2 * static_cast<size_t>(ms(550))], 0.0f);
    EXPECT_EQ(out[out.size() - 1], 0.0f);  // faded out
}

// Seven effects on six voices: the first fades out over 5 ms instead of
// stopping dead. The mixer adds voices, so the part the stolen voice lost is
// what a run with the seventh differs from a run without it, less the
// seventh alone; a linear fade makes that loss the first chime times
// (k + 1) / 240 at the k-th frame after the steal, and all of it after.
TEST_F(AudioMix, AStolenVoiceFadesOut) {
    const int32_t vary = 7;  // rate 1, no delay, full gain
    auto run = [&](uint32_t starts) {
        AudioContext& a = audio_ctx();
        audio_reset(a);
        a.open = true;
        audio_mix_step(true, false);
        std::vector<float> out;
        render(out, ms(200));  // up to full output gain
        for (int32_t i = 0; i < 7; ++i) {
            if ((starts >> i) & 1) audio_play(sound_abi::kCueChime, 0.0f, 0.5f, vary);
            render(out, ms(10));
        }
        render(out, ms(30));
        return out;
    };
    const std::vector<float> without = run(0x3f);
    const std::vector<float> with = run(0x7f);
    const std::vector<float> seventh = run(0x40);
    const std::vector<float> first = run(0x01);
    ASSERT_EQ(with.size(), without.size());
    const size_t steal = static_cast<size_t>(ms(260));
    const size_t fade = static_cast<size_t>(kAudioStolenFadeSeconds * kAudioRate);
    ASSERT_EQ(fade, 240u);
    float loudest = 0.0f;
    for (size_t i = 0; 2 * i < with.size(); ++i) {
        const float lost = without[2 * i] + seventh[2 * i] - with[2 * i];
        const float expected = i < steal ? 0.0f
                               : i < steal + fade ? first[2 * i] * static_cast<float>(i - steal + 1) / fade
                                                  : first[2 * i];
        ASSERT_NEAR(lost, expected, 2e-5f) << "frame " << i;
        if (i >= steal && i < steal + fade) loudest = std::fmax(loudest, std::fabs(first[2 * i]));
    }
    EXPECT_GT(loudest, 0.05f);  // the chime was well audible when it was stolen
}

// Effects are whole: a start handed over is played to its end, however the
// device asks for data.
TEST_F(AudioMix, AnEffectPlaysWhole) {
    const std::vector<float> pop = audio_test::source("pop");
    audio_mix_step(true, false);
    std::vector<float> out;
    render(out, ms(200));
    audio_play(sound_abi::kCuePop, -1.0f, 1.0f, 7);  // all on the left, rate 1
    const size_t at = out.size() / 2;
    render(out, static_cast<int32_t>(pop.size()) + ms(20));
    const float gain = kAudioMasterLevel;
    for (size_t i = 0; i < pop.size(); ++i) {
        ASSERT_NEAR(out[2 * (at + i)], pop[i] * gain, 1e-5f) << "frame " << i;
        ASSERT_EQ(out[2 * (at + i) + 1], 0.0f);
    }
    for (size_t i = at + pop.size(); 2 * i < out.size(); ++i) ASSERT_EQ(out[2 * i], 0.0f);
}

// The player's volumes: a slider's new value is reached in a short ramp,
// the gain the square of the fraction.
TEST_F(AudioMix, VolumesScaleTheirBusAndRamp) {
    const float limit = sources_largest_step();
    audio_mix_step(true, false);
    audio_set_music(true);
    std::vector<float> full;
    render(full, ms(1000));
    audio_reset(audio_ctx());
    audio_ctx().open = true;
    audio_mix_step(true, false);
    audio_set_music(true);
    audio_set_volumes(100, 50);
    std::vector<float> half;
    render(half, ms(1000));
    for (size_t i = static_cast<size_t>(ms(700)); i < static_cast<size_t>(ms(1000)); ++i) {
        ASSERT_NEAR(half[2 * i], full[2 * i] * 0.25f, 1e-6f);
    }
    EXPECT_LE(largest_frame_step(half, 0, half.size() / 2), limit);
}

}  // namespace
