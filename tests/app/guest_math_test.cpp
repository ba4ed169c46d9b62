/*
 * Checks the guest's maths helpers and random numbers against fixed bit patterns, the standard
 * library and plain reference versions written here. Results that must repeat exactly are compared
 * as bits, and the polynomials within a tolerance. The random tests write app::sim::rng and
 * advance a second state beside it, so a draw that moved the state twice or not at all would show.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "guest_math.h"
#include "sim/sim_fixture.h"

namespace {

// Comparing bits tells 0.0 from -0.0, which a comparison of floats would treat as equal.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

struct Exact {
    const char* what;
    float got;
    uint32_t want_bits;
};

}  // namespace

TEST(MathHelpers, KnownValuesAreExactToTheBit) {
    // The sine of 90 and the cosine of 0 are two floats below 1, and that is the value to keep.
    // Wrapped angles lie from -180 up to but not including 180, so 540 becomes -180. The root of a
    // negative number is 0.
    const Exact cases[] = {
        {"sin(90)", math_sin(90.0f), 0x3F7FFFFEu},
        {"cos(0)", math_cos(0.0f), 0x3F7FFFFEu},
        {"sin(30)", math_sin(30.0f), bits(0.5f)},
        {"cos(90)", math_cos(90.0f), bits(0.0f)},
        {"sin(180)", math_sin(180.0f), bits(0.0f)},
        {"sin(-180)", math_sin(-180.0f), bits(0.0f)},
        {"atan2(0, 0)", math_atan2(0.0f, 0.0f), bits(0.0f)},
        {"atan2(0, -1)", math_atan2(0.0f, -1.0f), bits(180.0f)},
        {"atan2(-1, 0)", math_atan2(-1.0f, 0.0f), bits(-90.0f)},
        {"wrap180(540)", math_wrap180(540.0f), bits(-180.0f)},
        {"wrap180(-540)", math_wrap180(-540.0f), bits(-180.0f)},
        {"wrap180(179.5)", math_wrap180(179.5f), bits(179.5f)},
        {"wrap180(-180)", math_wrap180(-180.0f), bits(-180.0f)},
        {"wrap180(190)", math_wrap180(190.0f), bits(-170.0f)},
        {"sqrt(0)", math_sqrt(0.0f), bits(0.0f)},
        {"sqrt(-4)", math_sqrt(-4.0f), bits(0.0f)},
        {"sqrt(0.25)", math_sqrt(0.25f), bits(0.5f)},
        {"sqrt(4)", math_sqrt(4.0f), bits(2.0f)},
        {"sqrt(90000)", math_sqrt(90000.0f), bits(300.0f)},
    };
    for (const Exact& c : cases) EXPECT_EQ(bits(c.got), c.want_bits) << c.what << " = " << c.got;
}

TEST(MathHelpers, SmallHelpersResolveTiesAsDocumented) {
    EXPECT_EQ(math_sign(0.0f), 1.0f);
    EXPECT_EQ(math_sign(-0.5f), -1.0f);
    EXPECT_EQ(math_abs(-2.5f), 2.5f);
    // min returns b and max returns b when neither is strictly on its side:
    // visible with signed zeros.
    EXPECT_TRUE(std::signbit(math_min(0.0f, -0.0f)));
    EXPECT_FALSE(std::signbit(math_min(-0.0f, 0.0f)));
    EXPECT_TRUE(std::signbit(math_max(0.0f, -0.0f)));
    EXPECT_EQ(math_clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(math_clamp(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(math_clamp(0.25f, 0.0f, 1.0f), 0.25f);
}

TEST(MathHelpers, PolynomialsStayCloseToTheTrueFunctions) {
    const double kPi = 3.14159265358979323846;
    // Half-degree steps from -720 to 720 cover two full turns each way, so the reduction of large
    // angles is tested as well as the polynomial.
    for (int i = -1440; i <= 1440; ++i) {
        const float d = static_cast<float>(i) * 0.5f;
        const double r = static_cast<double>(d) * kPi / 180.0;
        ASSERT_NEAR(math_sin(d), std::sin(r), 2e-6) << d;
        ASSERT_NEAR(math_cos(d), std::cos(r), 2e-6) << d;
    }
    for (int i = -20; i <= 20; ++i) {
        for (int j = -20; j <= 20; ++j) {
            if (i == 0 && j == 0) continue;
            // The unequal factors spread the angles over all four quadrants and keep the points on
            // both axes.
            const float y = static_cast<float>(i) * 0.7f;
            const float x = static_cast<float>(j) * 1.3f;
            const double want = std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / kPi;
            ASSERT_NEAR(math_atan2(y, x), want, 0.01) << y << ", " << x;
        }
    }
    // The tolerance grows with the root, and the small constant keeps it usable for the tiny
    // input.
    for (float a : {1e-4f, 0.3f, 2.0f, 12345.0f}) EXPECT_NEAR(math_sqrt(a), std::sqrt(a), 1e-6 * std::sqrt(a) + 1e-7);
}

// The square root stops once a Newton step changes nothing, and the wrap
// returns an angle already in range as it is. Both must give the bits of the
// plain definitions: fourteen steps, and the full reduction.
namespace {

float sqrt_fourteen_steps(float a) {
    if (a <= 0.0f) return 0.0f;
    // Starts at or above the root for either size of input. For 4 the steps run 4, 2.5, 2.05 and
    // on towards 2.
    float b = a < 1.0f ? 1.0f : a;
    for (int i = 0; i < 14; ++i) b = 0.5f * (b + a / b);
    return b;
}

float wrap_full(float a) {
    // The cast drops the fraction, so the rest lies between -360 and 360 and one correction is
    // enough. For 540 the quotient is 1, the rest 180 and the result -180; for 190 the quotient is
    // 0 and the result -170.
    const int32_t q = static_cast<int32_t>(a / 360.0f);
    a = a - static_cast<float>(q) * 360.0f;
    if (a >= 180.0f) a = a - 360.0f;
    if (a < -180.0f) a = a + 360.0f;
    return a;
}

}  // namespace

TEST(MathHelpers, ShortcutsGiveTheBitsOfTheFullDefinitions) {
    // Mismatches are counted instead of checked one by one, since a fault could otherwise print
    // millions of messages.
    int sqrt_wrong = 0;
    int wrap_wrong = 0;
    // Every 97th float from the smallest subnormal up to about 1.7e38, both signs.
    for (uint32_t u = 1; u < 0x7F000000u; u += 97) {
        for (uint32_t sign : {0u, 0x80000000u}) {
            const float x = std::bit_cast<float>(u | sign);
            if (bits(math_sqrt(x)) != bits(sqrt_fourteen_steps(x))) ++sqrt_wrong;
            // The limit keeps the quotient in wrap_full well within an int32_t, where the cast is
            // defined.
            if (std::fabs(x) < 2.0e9f && bits(math_wrap180(x)) != bits(wrap_full(x))) ++wrap_wrong;
        }
    }
    // These are the values where the shortcut and the full reduction meet, which the strides of 97
    // may step over.
    for (float x : {0.0f, -0.0f, 180.0f, -180.0f, std::nextafter(180.0f, 0.0f), std::nextafter(-180.0f, -200.0f),
                    360.0f, -360.0f, 540.0f}) {
        if (bits(math_wrap180(x)) != bits(wrap_full(x))) ++wrap_wrong;
    }
    EXPECT_EQ(sqrt_wrong, 0);
    EXPECT_EQ(wrap_wrong, 0);
}

// A NaN is neither above nor below a bound, so it must not pass as an angle already in range; it
// has to reach the conversion to an int, which stops the program.
TEST(MathHelpersDeathTest, WrappingANaNAngleIsAFatalFault) {
    EXPECT_DEATH(math_wrap180(std::numeric_limits<float>::quiet_NaN()), "cannot be converted");
}

using RandomNumbers = simtest::SimTest;

TEST_F(RandomNumbers, SeedAndFirstDrawMatchTheWorkedExample) {
    app::sim::rng = 2026;
    // The draw is the new state divided by 3, modulo the argument: 20950 / 3 = 6983, and 6983
    // modulo 4 is 3.
    EXPECT_EQ(rng_draw(4), 3);
    EXPECT_EQ(app::sim::rng, 20950);

    // A seed that is a multiple of 65535 starts at state 0, whose next state is 74.
    tower_set_floors(1);
    toys_setup();
    sim_reset(0, 65535 * 3);
    EXPECT_EQ(app::sim::rng, 0);
    // State 74 gives 74 / 3 = 24, and 24 modulo -1 is 0, so a negative argument is not a fault.
    EXPECT_EQ(rng_draw(-1), 0);
    EXPECT_EQ(app::sim::rng, 74);
}

TEST_F(RandomNumbers, EveryDrawAdvancesTheRecurrenceOnce) {
    int64_t state = 2026;
    app::sim::rng = 2026;
    bool saw_lo = false;
    bool saw_hi = false;
    for (int i = 0; i < 5000; ++i) {
        state = simtest::next_rng_state(state);
        const int32_t v = rng_range(10, 80);
        ASSERT_EQ(app::sim::rng, state);
        // Both ends can be drawn, so the span is 80 - 10 + 1 = 71 values. The two flags confirm
        // that each end really came up.
        ASSERT_EQ(v, 10 + (state / 3) % 71);
        saw_lo = saw_lo || v == 10;
        saw_hi = saw_hi || v == 80;
    }
    EXPECT_TRUE(saw_lo);
    EXPECT_TRUE(saw_hi);
}

TEST_F(RandomNumbers, FloatsAreThousandthsOfTheSpanAndNeverTheUpperEnd) {
    int64_t state = 777;
    app::sim::rng = 777;
    for (int i = 0; i < 3000; ++i) {
        state = simtest::next_rng_state(state);
        // The factor runs from 0 to 999, so the largest result is about 0.15 + 0.7 * 0.999 =
        // 0.8493 and the upper end is not reached.
        const float k = static_cast<float>((state / 3) % 1000);
        const float v = rng_float(0.15f, 0.85f);
        // Exact equality needs the same operations in the same order as the guest, since another
        // order could round differently.
        ASSERT_EQ(v, 0.15f + (0.85f - 0.15f) * k / 1000.0f);
        ASSERT_LT(v, 0.85f);
        ASSERT_GE(v, 0.15f);
    }
}

TEST_F(RandomNumbers, EmptyRangeIsAFatalFaultNotADivisionByZero) {
    app::sim::rng = 1;
    // The empty range must be caught before the modulo, where zero would be a division by zero.
    EXPECT_DEATH(rng_draw(0), "range is empty");
}
