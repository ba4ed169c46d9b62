// The guest's own numeric helpers and random number generator.
//
// Replays compare the guest's state bit for bit, so nothing here comes from
// a maths library: every helper is a fixed sequence of single-precision
// operations, and the generator is a small integer recurrence on app.sim.rng.
#pragma once

#include <cstdint>

// Absolute value, sign (+1 for zero), min, max and clamp, with the exact
// comparisons the simulation relies on (which argument wins a tie).
float math_abs(float x);
float math_sign(float x);
float math_min(float a, float b);
float math_max(float a, float b);
float math_clamp(float x, float lo, float hi);

// Integer min and max.
int32_t math_min_i(int32_t a, int32_t b);
int32_t math_max_i(int32_t a, int32_t b);

// Newton square root: 0 for x <= 0, otherwise 14 iterations.
float math_sqrt(float x);

// An angle in degrees brought into -180 ..< 180.
float math_wrap180(float a);

// Polynomial sine and cosine of an angle in degrees.
float math_sin(float degrees);
float math_cos(float degrees);

// Arc tangent of y/x in degrees, with quadrant handling; 0 at the origin.
float math_atan2(float y, float x);

// The generator on app.sim.rng. rng_draw advances the state once and returns
// 0 .. n-1 (0 for n = -1); rng_range returns lo .. hi inclusive; rng_float
// returns lo + (hi - lo) * k / 1000 for a drawn k in 0 .. 999.
int32_t rng_draw(int32_t n);
int32_t rng_range(int32_t lo, int32_t hi);
float rng_float(float lo, float hi);
