// What the game's sound costs the processor: the tune and a steady stream of
// effects (a new one every 150 ms, so three or four overlap) played for a
// number of seconds through the host's own audio modules, paced at 60 ticks
// a second as the game paces them, with the wheel loop playing too. Prints
// the process's CPU time (the main thread's hand-over, the mixer on SDL's
// audio thread and the device's writing) as a share of one core.
//
//   kelvra_audio_cost [SECONDS]   # SDL_AUDIO_DRIVER picks the device, e.g. disk
#include <SDL3/SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "audio_context.h"
#include "audio_device.h"
#include "audio_mixer.h"

namespace {

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    setenv("KELVRA_ASSET_ROOT", KELVRA_SOURCE_DIR, 0);
    if (!SDL_Init(0) || !audio_device_open()) {
        std::fprintf(stderr, "kelvra_audio_cost: no audio device\n");
        return 1;
    }
    const int32_t effects[3] = {sound_abi::kCuePop, sound_abi::kCueChime, sound_abi::kCuePurchase};
    const uint64_t period_ns = 16666667;
    const uint64_t start = SDL_GetTicksNS();
    const double cpu0 = cpu_seconds();
    uint64_t tick = 0;
    int32_t played = 0;
    while (SDL_GetTicksNS() - start < static_cast<uint64_t>(seconds * 1e9)) {
        audio_set_music(true);
        audio_set_loop(sound_abi::kLoopWheel, 1.0f, 0.0f);
        audio_set_loop(sound_abi::kLoopSand, 0.0f, 0.0f);
        audio_mix_step(true, false);
        if (tick % 9 == 0) {
            audio_play(effects[played % 3], 0.3f * static_cast<float>(played % 3 - 1), 0.8f, played * 37 % 256);
            ++played;
        }
        ++tick;
        const uint64_t next = start + tick * period_ns;
        const uint64_t now = SDL_GetTicksNS();
        if (next > now) SDL_DelayNS(next - now);
    }
    const double wall = static_cast<double>(SDL_GetTicksNS() - start) / 1e9;
    const double cpu = cpu_seconds() - cpu0;
    std::printf("audio: %.1f s, %d effects, tune and wheel on; cpu %.3f s = %.2f %% of one core\n", wall, played, cpu,
                100.0 * cpu / wall);
    audio_device_close();
    SDL_Quit();
    return 0;
}
