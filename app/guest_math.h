// The guest's own numeric helpers and random number generator.
//
// Replays compare the guest's state bit for bit, so nothing here comes from
// a maths library: every helper is a fixed sequence of single-precision
// operations, and the generator is a small integer recurrence on app.sim.rng.
#pragma once

#include <bit>
#include <cstdint>

#include "guest_slots.h"

// The helpers below are defined here so the compiler can inline them into
// the simulation's inner loops; inlining changes no result, since the guest
// is compiled without contraction, reassociation or excess precision.

namespace guest_math_detail {

// Degrees to radians and the sine polynomial's coefficients, as exact binary32
// values.
inline constexpr float kRadPerDeg = 0.017453292f;
inline constexpr float kSin11 = 2.505e-8f;
inline constexpr float kSin9 = 2.7557e-6f;
inline constexpr float kSin7 = -1.984127e-4f;
inline constexpr float kSin5 = 0.008333333f;
inline constexpr float kSin3 = -0.16666667f;
static_assert(std::bit_cast<uint32_t>(kRadPerDeg) == 0x3C8EFA35u);
static_assert(std::bit_cast<uint32_t>(kSin9) == 0x3638EE91u);
static_assert(std::bit_cast<uint32_t>(kSin11) == 0x32D72D88u);
static_assert(std::bit_cast<uint32_t>(kSin7) == 0xB9500D01u);
static_assert(std::bit_cast<uint32_t>(kSin5) == 0x3C088888u);
static_assert(std::bit_cast<uint32_t>(kSin3) == 0xBE2AAAABu);

}  // namespace guest_math_detail

// Absolute value, sign (+1 for zero), min, max and clamp, with the exact
// comparisons the simulation relies on (which argument wins a tie).
inline float math_abs(float x) { return x < 0.0f ? 0.0f - x : x; }
inline float math_sign(float x) { return x < 0.0f ? -1.0f : 1.0f; }
inline float math_min(float a, float b) { return b > a ? a : b; }
inline float math_max(float a, float b) { return a > b ? a : b; }
inline float math_clamp(float x, float lo, float hi) {
    if (lo > x) return lo;
    if (x > hi) return hi;
    return x;
}

// Integer min and max.
inline int32_t math_min_i(int32_t a, int32_t b) { return b > a ? a : b; }
inline int32_t math_max_i(int32_t a, int32_t b) { return a > b ? a : b; }

// Newton square root: 0 for x <= 0, otherwise 14 iterations.
inline float math_sqrt(float a) {
    if (a <= 0.0f) return 0.0f;
    float b = a < 1.0f ? 1.0f : a;
    for (int i = 0; i < 14; ++i) {
        // Each step depends only on a and b, so once a step leaves b
        // unchanged every later one would too: stopping there gives the
        // same bits as running all 14.
        const float next = 0.5f * (b + a / b);
        if (next == b) break;
        b = next;
    }
    return b;
}

// An angle in degrees brought into -180 ..< 180.
inline float math_wrap180(float a) {
    // Already in range: the reduction below would subtract 0 × 360 and
    // change nothing (a NaN fails the test and takes the full path).
    if (a >= -180.0f && a < 180.0f) return a;
    const int32_t q = kelvra::to_i32(a / 360.0f);
    a = a - static_cast<float>(q) * 360.0f;
    if (a >= 180.0f) a = a - 360.0f;
    if (a < -180.0f) a = a + 360.0f;
    return a;
}

// Polynomial sine and cosine of an angle in degrees.
inline float math_sin(float d) {
    using namespace guest_math_detail;
    float a = math_wrap180(d);
    if (a > 90.0f) a = 180.0f - a;
    if (a < -90.0f) a = -180.0f - a;
    const float r = a * kRadPerDeg;
    const float s = r * r;
    float p = kSin9 - s * kSin11;
    p = s * p;
    p = kSin7 + p;
    p = s * p;
    p = kSin5 + p;
    p = s * p;
    p = kSin3 + p;
    p = s * p;
    p = 1.0f + p;
    return r * p;
}

inline float math_cos(float d) { return math_sin(math_wrap180(d) + 90.0f); }

// Arc tangent of y/x in degrees, with quadrant handling; 0 at the origin.
float math_atan2(float y, float x);

// The generator on app.sim.rng. rng_draw advances the state once and returns
// 0 .. n-1 (0 for n = -1); rng_range returns lo .. hi inclusive; rng_float
// returns lo + (hi - lo) * k / 1000 for a drawn k in 0 .. 999.
int32_t rng_draw(int32_t n);
int32_t rng_range(int32_t lo, int32_t hi);
float rng_float(float lo, float hi);
