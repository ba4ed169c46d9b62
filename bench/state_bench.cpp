// Snapshot write and restore, and registry lookups by name hash.
#include <benchmark/benchmark.h>

#include <vector>

#include "state_registry.h"
#include "state_slots.h"

// Times copying the guest state out to a byte buffer and back, then reading single registered
// slots. The snapshot cases allocate one buffer before timing and reuse it, so allocation is not
// measured. The registry cases reset and register the slots before reading, then reset again so no
// registrations are left for the next case.
static void BM_SnapshotWrite(benchmark::State& state) {
    std::vector<uint8_t> bytes(static_cast<size_t>(kelvra_replay_state_snapshot_size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelvra_replay_state_snapshot_write(bytes.data(), bytes.size()));
        // Makes the compiler treat the buffer as read here, so it cannot drop the stores being
        // timed.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_SnapshotWrite);

static void BM_SnapshotRestore(benchmark::State& state) {
    std::vector<uint8_t> bytes(static_cast<size_t>(kelvra_replay_state_snapshot_size()));
    // Without this the buffer would hold zeros, and restoring would wipe the state instead of
    // putting back its current values.
    kelvra_replay_state_snapshot_write(bytes.data(), bytes.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelvra_replay_state_snapshot_restore(bytes.data(), bytes.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_SnapshotRestore);

// Lookups scan in registration order, so the cost depends on where the slot
// sits: the first scalar, one in the middle and the last.
static void BM_RegistryReadScalar(benchmark::State& state, const char* path) {
    registry_reset();
    kelvra_guest_entries.register_state();
    const uint32_t hash = name_hash(path);
    // One iteration makes two lookups of the same hash, so the reported time covers both reads.
    for (auto _ : state) benchmark::DoNotOptimize(read_i32_scalar(hash) + static_cast<int32_t>(read_f32_scalar(hash)));
    registry_reset();
}
BENCHMARK_CAPTURE(BM_RegistryReadScalar, first, "app.cfg.accel");
BENCHMARK_CAPTURE(BM_RegistryReadScalar, middle, "app.sim.count");
BENCHMARK_CAPTURE(BM_RegistryReadScalar, last, "ui_stack_depth");

static void BM_RegistryReadElement(benchmark::State& state) {
    registry_reset();
    kelvra_guest_entries.register_state();
    // Both names are hashed before the loop, leaving only the element read timed.
    const uint32_t pointers = name_hash("app.frame.pointers");
    const uint32_t field = name_hash("x_logical");
    for (auto _ : state) benchmark::DoNotOptimize(read_f32_element(pointers, field, 3));
    registry_reset();
}
BENCHMARK(BM_RegistryReadElement);

BENCHMARK_MAIN();
