// Cost of verifying a replay against running the same ticks unverified.
//
// Setup records 100 000 ticks of a restored game (3 gerbils on 4 floors, no
// title sheet, so the colony runs) from scripted lanes, calling the guest's
// entries the way the live loop does. Then, in the same run:
//   plain:    main, then 100 000 x (scripted lanes, tick, render)
//   verified: open, main, begin, then 100 000 x (replay_input, tick,
//             replay_verify, render), ending complete
//   open:     replay_open and replay_close of the recording alone
//   parse:    cJSON's parse and delete of it alone
//   digest:   one state digest, as taken at every checkpoint
// Each reports ticks per second; the overhead of verifying over plain
// ticking is printed at the end. Storage is isolated while ticking in every
// case (as during a replay), so autosaves never touch the disk.
#include <benchmark/benchmark.h>
#include <cjson/cJSON.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "replay_context.h"
#include "replay_driver.h"
#include "replay_recorder.h"
#include "state_registry.h"
#include "state_slots.h"
#include "storage.h"

namespace {

constexpr uint64_t kTicks = 100000;
constexpr const char* kSaveCode = "100CB01H^01S4021K346034";
constexpr size_t kI32Lanes = sizeof host_i32.v / sizeof host_i32.v[0];
constexpr size_t kF32Lanes = sizeof host_f32.v / sizeof host_f32.v[0];

struct Recording {
    std::string document;
    std::string final_digest;
    int32_t sim_steps;
    std::string error;
};

// Seconds per pass, fastest repetition, in wall-clock and in CPU time (the
// steadier figure on a shared machine).
struct Results {
    double plain_seconds = 0, plain_cpu = 0;
    double verified_seconds = 0, verified_cpu = 0;
    double open_seconds = 0;
};
Results g_results;

struct Pointer {
    float x, y;
    bool down;
};

// Pointer 0 at tick t: a tap, a drag to the right, then short taps here and
// there, repeating every 1000 ticks.
Pointer pointer_at(uint64_t t) {
    const uint64_t phase = t % 1000;
    if (t == 0) return {0, 0, false};
    if (phase < 60) return {800, 400, phase >= 10 && phase < 14};
    if (phase < 400) return {1000 + static_cast<float>(phase - 60), 450, phase < 120};
    return {300 + static_cast<float>(phase % 7) * 40, 800 - static_cast<float>(phase % 5) * 30, phase % 100 < 3};
}

// What the host would put in the lanes at tick t: a 2000 x 900 window at
// scale 1, a 60 Hz clock, the pointer above and a key.
void scripted_lanes(uint64_t t, int32_t* i32, float* f32) {
    std::memset(i32, 0, kI32Lanes * sizeof(int32_t));
    std::memset(f32, 0, kF32Lanes * sizeof(float));
    const uint64_t us = t * 1000000ull / 60ull;
    i32[0] = static_cast<int32_t>(static_cast<uint32_t>(us / 1000ull));
    i32[7] = 1;
    i32[10] = static_cast<int32_t>(t);
    i32[12] = 2000;
    i32[13] = 900;
    i32[14] = 4;
    i32[16] = 60;
    i32[17] = 1;
    i32[19] = static_cast<int32_t>(static_cast<uint32_t>(us));
    for (int k = 22; k <= 25; k += 2) {
        i32[k] = 2000;
        i32[k + 1] = 900;
    }
    const float display[10] = {1, 1, 2000, 900, 0, 0, 2000, 900, 2000, 900};
    std::memcpy(&f32[48], display, sizeof display);

    const Pointer now = pointer_at(t), before = pointer_at(t - 1);
    i32[32 + 44] = t % 1000 >= 300 && t % 1000 < 340 ? 1 : 0;  // a key held for a while
    i32[545] = now.down ? 1 : 0;
    i32[546] = now.down && !before.down ? 1 : 0;
    i32[547] = !now.down && before.down ? 1 : 0;
    f32[0] = now.x;
    f32[1] = now.y;
    f32[2] = now.x - before.x;
    f32[3] = now.y - before.y;
    f32[4] = now.x / 2000.0f;
    f32[5] = now.y / 900.0f;
}

// A fresh process: zero state, an empty registry, the guest's slots
// registered and its five shared buffers zeroed.
void fresh_guest() {
    std::vector<uint8_t> zeros(static_cast<size_t>(kelvra_replay_state_snapshot_size()), 0);
    kelvra_replay_state_snapshot_restore(zeros.data(), zeros.size());
    registry_reset();
    kelvra_guest_entries.register_state();
    std::memset(host_i32.v, 0, sizeof host_i32.v);
    std::memset(host_f32.v, 0, sizeof host_f32.v);
    std::memset(gfx_cmd_i32.v, 0, sizeof gfx_cmd_i32.v);
    std::memset(gfx_cmd_f32.v, 0, sizeof gfx_cmd_f32.v);
    std::memset(gfx_cmd_u8.v, 0, sizeof gfx_cmd_u8.v);
}

// main with the saved game readable, then storage closed for the ticks.
bool restored_main() {
    storage_set_isolated(false);
    const int32_t status = kelvra_guest_entries.main();
    storage_set_isolated(true);
    return status == 0;
}

std::string live_digest() {
    std::vector<uint8_t> state(static_cast<size_t>(kelvra_replay_state_snapshot_size()));
    kelvra_replay_state_snapshot_write(state.data(), state.size());
    ReplayContext context{};
    context.layout = &kelvra_state_layout;
    char hex[65] = "";
    replay_state_digest(&context, state.data(), hex);
    replay_digest_release(&context);
    return hex;
}

// The saved game lives in a temporary home for the whole run.
bool prepare_home(std::string* home) {
    char pattern[] = "/tmp/kelvra_replay_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    *home = pattern;
    setenv("HOME", pattern, 1);
    setenv("XDG_DATA_HOME", pattern, 1);
    const std::filesystem::path dir = std::filesystem::path(pattern) / "KelvraLang" / "tobrel_tower";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    FILE* f = std::fopen((dir / "tower.ascii").c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fputs(kSaveCode, f) >= 0;
    return std::fclose(f) == 0 && written;
}

Recording record_session() {
    Recording out{};
    fresh_guest();
    if (!restored_main()) return out.error = "main failed", out;
    if (app::ui::sheet != 0 || app::sim::count != 3) return out.error = "the save code was not restored", out;
    const int32_t steps_before = app::sim::tick;
    const SnapshotInterface snapshot = kelvra_snapshot_interface();
    ReplayRecorder* recorder = replay_recorder_create(replay_build_identity(), &kelvra_state_layout, &snapshot);
    if (recorder == nullptr || !replay_recorder_start(recorder)) {
        replay_recorder_destroy(recorder);
        return out.error = "the recorder did not start", out;
    }
    for (uint64_t t = 1; t <= kTicks && out.error.empty(); ++t) {
        scripted_lanes(t, host_i32.v, host_f32.v);
        replay_recorder_input(recorder, host_i32.v, kI32Lanes, host_f32.v, kF32Lanes);
        if (kelvra_guest_entries.tick() != 0) out.error = "tick stopped";
        replay_recorder_after_tick(recorder);
        if (kelvra_guest_entries.render() != 0) out.error = "render stopped";
    }
    out.sim_steps = app::sim::tick - steps_before;
    out.final_digest = live_digest();
    char* text = out.error.empty() ? replay_recorder_document(recorder) : nullptr;
    replay_recorder_destroy(recorder);
    if (!out.error.empty()) return out;
    if (text == nullptr) return out.error = "no document", out;
    out.document = text;
    std::free(text);
    return out;
}

const Recording& recording() {
    static const Recording r = record_session();
    return r;
}

void BM_PlainTicks(benchmark::State& state) {
    const Recording& r = recording();
    if (!r.error.empty()) return state.SkipWithError(r.error.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        fresh_guest();
        state.ResumeTiming();
        if (!restored_main()) return state.SkipWithError("main failed");
        for (uint64_t t = 1; t <= kTicks; ++t) {
            scripted_lanes(t, host_i32.v, host_f32.v);
            kelvra_guest_entries.tick();
            kelvra_guest_entries.render();
        }
        state.PauseTiming();
        // The same lanes reach the same state as the recording.
        if (live_digest() != r.final_digest) return state.SkipWithError("the plain run did not reach the recorded state");
        state.ResumeTiming();
    }
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(kTicks), benchmark::Counter::kIsRate);
    state.counters["sim_steps"] = r.sim_steps;
    state.counters["file_MB"] = static_cast<double>(r.document.size()) / 1e6;
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The verified pass, with the time of each replay step beside the ticks:
// opening, main and begin, feeding lanes, verifying, closing.
void BM_VerifiedTicks(benchmark::State& state) {
    const Recording& r = recording();
    if (!r.error.empty()) return state.SkipWithError(r.error.c_str());
    const SnapshotInterface snapshot = kelvra_snapshot_interface();
    const auto* bytes = reinterpret_cast<const uint8_t*>(r.document.data());
    double open_ms = 0, begin_ms = 0, input_ms = 0, verify_ms = 0, close_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_guest();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        ReplayContext context;
        replay_reset(&context);
        if (replay_open(&context, bytes, r.document.size(), replay_build_identity(), &kelvra_state_layout) != 0) {
            return state.SkipWithError(context.receipt.diagnostic);
        }
        open_ms += ms_since(start);
        start = std::chrono::steady_clock::now();
        storage_set_isolated(true);  // as the runtime does for a replay
        kelvra_guest_entries.main();
        int32_t status = replay_begin(&context, &snapshot);
        begin_ms += ms_since(start);
        for (uint64_t t = 1; status == 0; ++t) {
            start = std::chrono::steady_clock::now();
            status = replay_input(&context, t, host_i32.v, kI32Lanes, host_f32.v, kF32Lanes);
            input_ms += ms_since(start);
            if (status != 0) break;
            kelvra_guest_entries.tick();
            start = std::chrono::steady_clock::now();
            status = replay_verify(&context, t);
            verify_ms += ms_since(start);
            kelvra_guest_entries.render();
        }
        const ReplayReceipt receipt = replay_receipt_of(&context);
        start = std::chrono::steady_clock::now();
        replay_close(&context);
        close_ms += ms_since(start);
        if (status != 1 || receipt.tick != kTicks) return state.SkipWithError(receipt.diagnostic);
    }
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(kTicks), benchmark::Counter::kIsRate);
    const double n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = open_ms / n;
    state.counters["main_begin_ms"] = begin_ms / n;
    state.counters["input_ms"] = input_ms / n;
    state.counters["verify_ms"] = verify_ms / n;
    state.counters["close_ms"] = close_ms / n;
}

void BM_OpenOnly(benchmark::State& state) {
    const Recording& r = recording();
    if (!r.error.empty()) return state.SkipWithError(r.error.c_str());
    const auto* bytes = reinterpret_cast<const uint8_t*>(r.document.data());
    for (auto _ : state) {
        ReplayContext context;
        replay_reset(&context);
        const int32_t status =
            replay_open(&context, bytes, r.document.size(), replay_build_identity(), &kelvra_state_layout);
        replay_close(&context);
        if (status != 0) return state.SkipWithError("the recording was not accepted");
    }
}

// cJSON's part of opening: parsing the recording into a tree and freeing it.
void BM_ParseOnly(benchmark::State& state) {
    const Recording& r = recording();
    if (!r.error.empty()) return state.SkipWithError(r.error.c_str());
    for (auto _ : state) {
        cJSON* document = cJSON_ParseWithLength(r.document.data(), r.document.size());
        if (document == nullptr) return state.SkipWithError("the recording does not parse");
        cJSON_Delete(document);
    }
}

// One checkpoint comparison's digest of the guest state (taken every 256
// ticks and at the end).
void BM_StateDigest(benchmark::State& state) {
    std::vector<uint8_t> snapshot(static_cast<size_t>(kelvra_replay_state_snapshot_size()));
    kelvra_replay_state_snapshot_write(snapshot.data(), snapshot.size());
    ReplayContext context{};
    context.layout = &kelvra_state_layout;
    uint64_t elements = 0;
    for (uint64_t e = 0; e < kelvra_state_layout.entry_count; ++e) elements += kelvra_state_layout.entries[e].count;
    char hex[65];
    for (auto _ : state) {
        if (replay_state_digest(&context, snapshot.data(), hex) != 0) return state.SkipWithError("digest failed");
        benchmark::DoNotOptimize(hex);
    }
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["bytes"] = static_cast<double>(snapshot.size());
    replay_digest_release(&context);
}

// Keeps the fastest repetition of each case for the closing summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const double n = static_cast<double>(run.iterations);
            const double seconds = run.real_accumulated_time / n, cpu = run.cpu_accumulated_time / n;
            const std::string name = run.benchmark_name();
            auto keep = [](double* slot, double v) {
                if (*slot == 0 || v < *slot) *slot = v;
            };
            if (name.rfind("BM_PlainTicks", 0) == 0) {
                keep(&g_results.plain_seconds, seconds);
                keep(&g_results.plain_cpu, cpu);
            } else if (name.rfind("BM_VerifiedTicks", 0) == 0) {
                keep(&g_results.verified_seconds, seconds);
                keep(&g_results.verified_cpu, cpu);
            } else if (name.rfind("BM_OpenOnly", 0) == 0) {
                keep(&g_results.open_seconds, seconds);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_PlainTicks)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VerifiedTicks)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenOnly)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseOnly)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StateDigest)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string home;
    if (!prepare_home(&home)) {
        std::fprintf(stderr, "kelvra_replay_bench: cannot prepare a temporary home with the saved game\n");
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    const Results& r = g_results;
    if (r.plain_seconds > 0 && r.verified_seconds > 0) {
        const double ticks = static_cast<double>(kTicks);
        const double overhead = (r.verified_seconds / r.plain_seconds - 1.0) * 100.0;
        const double cpu_overhead = (r.verified_cpu / r.plain_cpu - 1.0) * 100.0;
        std::printf("\n%.0f ticks, fastest of the repetitions (wall clock | CPU time):\n", ticks);
        std::printf("  plain     %8.0f | %8.0f ticks/s\n", ticks / r.plain_seconds, ticks / r.plain_cpu);
        std::printf("  verified  %8.0f | %8.0f ticks/s\n", ticks / r.verified_seconds, ticks / r.verified_cpu);
        if (r.open_seconds > 0) std::printf("  opening the file alone: %.0f ms\n", r.open_seconds * 1000.0);
        std::printf("  verification overhead: %.1f %% | %.1f %% (goal: at most 10 %%) -> %s\n", overhead,
                    cpu_overhead, overhead <= 10.0 && cpu_overhead <= 10.0 ? "met" : "NOT met");
    }
    return 0;
}
