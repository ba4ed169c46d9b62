// Numeric helpers: every operation in single precision, in a fixed order, so
// that every build computes the same bits.
#include "guest_math.h"

#include <bit>

#include "guest_slots.h"

namespace {

// Degrees to radians and the sine polynomial's coefficients, as exact binary32
// values.
constexpr float kRadPerDeg = 0.017453292f;
constexpr float kSin11 = 2.505e-8f;
constexpr float kSin9 = 2.7557e-6f;
constexpr float kSin7 = -1.984127e-4f;
constexpr float kSin5 = 0.008333333f;
constexpr float kSin3 = -0.16666667f;
static_assert(std::bit_cast<uint32_t>(kRadPerDeg) == 0x3C8EFA35u);
static_assert(std::bit_cast<uint32_t>(kSin9) == 0x3638EE91u);
static_assert(std::bit_cast<uint32_t>(kSin11) == 0x32D72D88u);
static_assert(std::bit_cast<uint32_t>(kSin7) == 0xB9500D01u);
static_assert(std::bit_cast<uint32_t>(kSin5) == 0x3C088888u);
static_assert(std::bit_cast<uint32_t>(kSin3) == 0xBE2AAAABu);

// Arc tangent of z in radians for 0 <= z <= 1.
float atan_unit(float z) {
    const float s = z * z;
    return z * (0.999866f + s * (s * (0.180141f + s * (s * 0.0208351f - 0.085133f)) - 0.3302995f));
}

}  // namespace

float math_abs(float x) { return x < 0.0f ? 0.0f - x : x; }

float math_sign(float x) { return x < 0.0f ? -1.0f : 1.0f; }

float math_min(float a, float b) { return b > a ? a : b; }

float math_max(float a, float b) { return a > b ? a : b; }

float math_clamp(float x, float lo, float hi) {
    if (lo > x) return lo;
    if (x > hi) return hi;
    return x;
}

int32_t math_min_i(int32_t a, int32_t b) { return b > a ? a : b; }

int32_t math_max_i(int32_t a, int32_t b) { return a > b ? a : b; }

float math_sqrt(float a) {
    if (a <= 0.0f) return 0.0f;
    float b = a < 1.0f ? 1.0f : a;
    for (int i = 0; i < 14; ++i) b = 0.5f * (b + a / b);
    return b;
}

float math_wrap180(float a) {
    const int32_t q = kelvra::to_i32(a / 360.0f);
    a = a - static_cast<float>(q) * 360.0f;
    if (a >= 180.0f) a = a - 360.0f;
    if (a < -180.0f) a = a + 360.0f;
    return a;
}

float math_sin(float d) {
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

float math_cos(float d) { return math_sin(math_wrap180(d) + 90.0f); }

float math_atan2(float y, float x) {
    const float ax = math_abs(x);
    const float ay = math_abs(y);
    if (ax < 1e-6f && ay < 1e-6f) return 0.0f;
    float g;
    if (ax >= ay) {
        g = atan_unit(ay / ax);
    } else {
        g = 1.5707963f - atan_unit(ax / ay);
    }
    if (x < 0.0f) g = 3.1415927f - g;
    if (y < 0.0f) g = 0.0f - g;
    return g * 57.29578f;
}
