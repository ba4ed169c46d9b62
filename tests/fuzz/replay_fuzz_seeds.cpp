// Records the replay fuzzer's valid seeds against the small fuzzing build:
//
//   kelvra_replay_fuzz_seeds DIRECTORY
//
// Each recording starts from the build's start state and runs its ticks with
// lanes that change on a schedule of its own (some every tick, some after
// long quiet stretches, so segments with gaps occur), then is opened and
// driven to completion against the same build before it is written, so the
// fuzzer starts only from files that reach every step.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "replay_fuzz_build.h"
#include "replay_fuzz_drive.h"
#include "replay_recorder.h"

namespace {

struct Recording {
    const char* name;
    uint64_t ticks;
    uint64_t change_every;  // the lanes change on ticks divisible by this
};

constexpr Recording kRecordings[] = {
    {"quiet_1", 1, 1000}, {"busy_3", 3, 1}, {"busy_20", 20, 1}, {"sparse_40", 40, 9},
    {"gaps_300", 300, 97}, {"sparse_600", 600, 37},
};

[[noreturn]] void fail_seed(const char* what, const ReplayReceipt& receipt) {
    std::fprintf(stderr, "replay fuzz seeds: %s (status=%d code=%s diagnostic=%s)\n", what,
                 static_cast<int>(receipt.status), receipt.code, receipt.diagnostic);
    std::exit(1);
}

void lanes_for(uint64_t tick, uint64_t every, int32_t* i32, float* f32) {
    std::memset(i32, 0, kFuzzI32Lanes * sizeof *i32);
    std::memset(f32, 0, kFuzzF32Lanes * sizeof *f32);
    const uint64_t phase = tick / every;  // constant between changes
    if (phase == 0) return;
    const int32_t k = static_cast<int32_t>(phase);
    i32[1] = 40 * k - 300;  // observed lanes: 1, 3 and 6 of i32, 0 and 2 of f32
    i32[3] = k % 5;
    i32[6] = k % 2;
    f32[0] = 1.0f + 0.25f * static_cast<float>(k % 4);
    f32[2] = k % 3 == 0 ? 0.0f : -0.5f * static_cast<float>(k);
}

char* record(const Recording& r) {
    const SnapshotInterface snapshot = fuzz_build_snapshot();
    ReplayRecorder* recorder = replay_recorder_create(fuzz_build_identity(), fuzz_build_layout(), &snapshot);
    if (recorder == nullptr) return nullptr;
    fuzz_build_start_state();
    if (!replay_recorder_start(recorder)) {
        replay_recorder_destroy(recorder);
        return nullptr;
    }
    int32_t i32[kFuzzI32Lanes];
    float f32[kFuzzF32Lanes];
    for (uint64_t t = 1; t <= r.ticks; ++t) {
        lanes_for(t, r.change_every, i32, f32);
        replay_recorder_input(recorder, i32, kFuzzI32Lanes, f32, kFuzzF32Lanes);
        fuzz_build_tick(i32, f32);
        if (!replay_recorder_after_tick(recorder)) {
            replay_recorder_destroy(recorder);
            return nullptr;
        }
    }
    char* text = replay_recorder_document(recorder);
    replay_recorder_destroy(recorder);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    for (const Recording& r : kRecordings) {
        char* text = record(r);
        if (text == nullptr) {
            std::fprintf(stderr, "replay fuzz seeds: recording %s failed\n", r.name);
            return 1;
        }
        const size_t length = std::strlen(text);
        ReplayContext context;
        replay_reset(&context);
        fuzz_build_start_state();
        if (replay_open(&context, reinterpret_cast<const uint8_t*>(text), length, fuzz_build_identity(),
                        fuzz_build_layout()) != 0) {
            fail_seed("a recording did not open", context.receipt);
        }
        if (replay_fuzz_drive(&context, r.ticks, fail_seed) != 1) {
            fail_seed("a recording did not verify complete", context.receipt);
        }
        replay_close(&context);
        const std::string path = std::string(argv[1]) + "/" + r.name + ".json";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(text, 1, length, file) != length || std::fclose(file) != 0) {
            std::fprintf(stderr, "replay fuzz seeds: cannot write %s\n", path.c_str());
            return 1;
        }
        std::free(text);
    }
    return 0;
}
