// The real audio device code through SDL's disk driver, which plays in real
// time into a file: a main thread that stalls for half a second leaves no
// gap and no step in the wheel loop and the tune, and devices that go away
// and come back are followed.
#include "audio_device.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio_context.h"
#include "audio_fixture.h"
#include "audio_mixer.h"
#include "../../temp_dir.h"

namespace {

class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KELVRA_ASSET_ROOT", KELVRA_SOURCE_DIR, 1);
        unsetenv("KELVRA_AUDIO");
        output_ = dir_.path() + "/out.raw";
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
        SDL_SetHint("SDL_AUDIO_DISK_OUTPUT_FILE", output_.c_str());
        ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS));
    }
    void TearDown() override {
        audio_device_close();
        SDL_Quit();
        SDL_ResetHints();
    }
    // The main thread's part of one tick: the wheel and the tune at full level.
    static void tick() {
        audio_set_loop(sound_abi::kLoopWheel, 1.0f, 0.0f);
        audio_set_music(true);
        audio_set_volumes(100, 100);
        audio_mix_step(true, false);
    }
    static void play_ticks(int n) {
        for (int i = 0; i < n; ++i) {
            tick();
            SDL_DelayNS(16666667);
        }
    }
    std::vector<float> output() const {
        size_t size = 0;
        void* data = SDL_LoadFile(output_.c_str(), &size);
        std::vector<float> out;
        if (data != nullptr) {
            const float* f = static_cast<const float*>(data);
            out.assign(f, f + size / sizeof(float));
            SDL_free(data);
        }
        return out;
    }
    TempDir dir_{"kelvra_audio"};
    std::string output_;
};

size_t first_sound(const std::vector<float>& stereo) {
    for (size_t i = 0; 2 * i + 1 < stereo.size(); ++i) {
        if (stereo[2 * i] != 0.0f || stereo[2 * i + 1] != 0.0f) return i;
    }
    return stereo.size() / 2;
}

TEST_F(AudioDevice, AStalledMainThreadLeavesNoGapAndNoStep) {
    ASSERT_TRUE(audio_device_open());
    SDL_AudioSpec spec{};
    int frames = 0;
    ASSERT_TRUE(SDL_GetAudioDeviceFormat(audio_ctx().device, &spec, &frames));
    // The disk driver writes what it is given: 32-bit float stereo at 48 kHz.
    ASSERT_EQ(spec.format, SDL_AUDIO_F32);
    ASSERT_EQ(spec.channels, 2);
    ASSERT_EQ(spec.freq, 48000);
    play_ticks(60);
    SDL_Delay(500);  // the main thread stalls: no tick, no call at all
    play_ticks(60);
    audio_device_close();

    const std::vector<float> out = output();
    const size_t from = first_sound(out);
    const size_t to = out.size() / 2;
    // About 2.5 s were played; the sound began within the first 100 ms.
    ASSERT_GT(to, static_cast<size_t>(2 * 48000));
    EXPECT_LT(from, static_cast<size_t>(4800));
    const std::vector<float> wheel = audio_test::source("wheel_loop");
    const std::vector<float> tune = audio_test::source("tune");
    ASSERT_FALSE(wheel.empty());
    ASSERT_FALSE(tune.empty());
    // No gap: the wheel alone is never silent for long, let alone with the
    // tune; a starved stream is written as exact zeros by the driver.
    EXPECT_LE(audio_test::longest_silence(out, from, to), audio_test::longest_silence(
        [&] {
            std::vector<float> s;
            for (float x : wheel) {
                s.push_back(x);
                s.push_back(x);
            }
            return s;
        }(), 0, wheel.size()) + 1);
    // No step larger than the sources' own largest.
    const float limit = std::fmax(audio_test::largest_step(wheel, true), audio_test::largest_step(tune, true));
    EXPECT_LE(audio_test::largest_frame_step(out, from, to), limit);
}

// A device that goes away is closed with one log line and the game plays on
// silently; one that appears is opened and plays again.
TEST_F(AudioDevice, DevicesThatGoAndComeAreFollowed) {
    ASSERT_TRUE(audio_device_open());
    const SDL_AudioDeviceID device = audio_ctx().device;
    SDL_Event removed{};
    removed.type = SDL_EVENT_AUDIO_DEVICE_REMOVED;
    removed.adevice.which = device + 1000;  // another device: no matter
    audio_device_event(removed);
    EXPECT_TRUE(audio_ctx().open);
    removed.adevice.which = device;
    audio_device_event(removed);
    EXPECT_FALSE(audio_ctx().open);
    EXPECT_FALSE(audio_device_open());  // not looked for again at once
    tick();                              // the main thread carries on alone
    audio_play(sound_abi::kCuePop, 0.0f, 1.0f, 7);

    SDL_Event added{};
    added.type = SDL_EVENT_AUDIO_DEVICE_ADDED;
    added.adevice.recording = true;  // a microphone: not for playing
    audio_device_event(added);
    EXPECT_FALSE(audio_ctx().open);
    added.adevice.recording = false;
    audio_device_event(added);
    ASSERT_TRUE(audio_ctx().open);
    play_ticks(30);
    audio_device_close();
    const std::vector<float> out = output();
    // The second device played the loop (the disk driver starts the file
    // afresh for each device it opens).
    EXPECT_LT(first_sound(out), out.size() / 2);
}

// No device at the start: silent, looked for again later, and then heard.
TEST_F(AudioDevice, ADeviceMissingAtTheStartIsOpenedLater) {
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "no-such-driver");
    EXPECT_FALSE(audio_device_open());
    EXPECT_FALSE(audio_device_open());  // the next look is kAudioRetryMs away
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
    SDL_Delay(5);
    audio_ctx().retry_at_ms = SDL_GetTicks();  // as if that time had passed
    ASSERT_TRUE(audio_device_open()) << SDL_GetError();
    play_ticks(30);
    audio_device_close();
    const std::vector<float> out = output();
    EXPECT_LT(first_sound(out), out.size() / 2);
}

}  // namespace
