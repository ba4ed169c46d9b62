// The colony: starting it afresh and running one simulation step (the toys,
// then every gerbil in index order, each in a fixed order of work).
#include "sim/sim_internal.h"

void sim_reset(int32_t count, int32_t seed) {
    sim::tick = 0;
    sim::rng = seed % 65535;
    sim::count = count;
    for (int32_t i = 0; i < 48; ++i) sim::level_visits[i] = 0;
    for (int32_t k = 0; k < 8; ++k) sim::toy_uses[k] = 0;
    for (int32_t g = 0; g < count; ++g) gerbil_init(g, g % tower::section_count);
}

namespace {

// The step counter's increment. A test-only build of the guest defines
// KELVRA_TEST_DESYNC to count two per step, so that a recording made with the
// game does not replay on it and the slots that differ can be checked; the
// game itself never defines it.
#ifdef KELVRA_TEST_DESYNC
constexpr int32_t kStepIncrement = 2;
#else
constexpr int32_t kStepIncrement = 1;
#endif

void gerbil_step(int32_t g) {
    needs_drift(g);
    mode_work(g);
    if (move_step(g) == 1) on_arrival(g);
    if (sim::mode[g] == kModeIdle && sim::act_phase[g] == kPhaseArrived) on_arrival(g);
    visit_step(g);
    front_step(g);
}

}  // namespace

void sim_step() {
    sim::tick += kStepIncrement;
    toys_step();
    for (int32_t g = 0; g < sim::count; ++g) gerbil_step(g);
}
