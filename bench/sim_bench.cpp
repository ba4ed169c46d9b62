// Cost of one simulation step of the full colony: 6 gerbils on 8 floors.
// Three steps run per 60 Hz tick at the fastest game speed.
#include <benchmark/benchmark.h>

#include "sim/sim.h"
#include "state_slots.h"

static void BM_SimStepSixGerbilsEightFloors(benchmark::State& state) {
    cfg_defaults();
    rig_setup();
    tower_set_floors(8);
    toys_setup();
    sim_reset(6, 2026);
    for (int i = 0; i < 2000; ++i) sim_step();  // past the start, gerbils busy
    for (auto _ : state) {
        sim_step();
        for (int32_t g = 0; g < app::sim::count; ++g) app::sim::joy[g] = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimStepSixGerbilsEightFloors)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
