// The simulation's random number generator: a multiplicative recurrence
// modulo 65537 on app.sim.rng. Every draw advances the state exactly once,
// so the number and order of draws is part of the simulation's behaviour.
#include "guest_math.h"
#include "state_slots.h"

int32_t rng_draw(int32_t n) {
    int32_t& state = app::sim::rng;
    state = ((state + 1) * 75 - 1) % 65537;
    if (n == -1) return 0;
    // A draw from an empty range has no answer; stop rather than divide by 0.
    if (n == 0) kelvra_guest_fault("rng_draw: the range is empty (n = 0)");
    return (state / 3) % n;
}

int32_t rng_range(int32_t lo, int32_t hi) { return lo + rng_draw(hi - lo + 1); }

float rng_float(float lo, float hi) {
    const float span = hi - lo;
    const float k = static_cast<float>(rng_draw(1000));
    return lo + span * k / 1000.0f;
}
