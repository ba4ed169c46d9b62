/*
 * Drives the toys directly, without gerbils acting on their own: the motion tests set slots by
 * hand, run toys_step and compare angle, position, phase or state with figures worked out here.
 * The room kinds of the tower decide which toys exist, so the tower is built first, then
 * toys_setup places a toy per room, then sim_reset brings in any gerbils a test needs. The factor
 * 1.3 that recurs in the figures is the scale of the toys.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sim_fixture.h"

namespace {

namespace items = app::toys::items;

class Toys : public simtest::SimTest {
protected:
    // A one-floor tower whose room holds `kind`, with `gerbils` gerbils.
    void one_room(int32_t kind, int32_t gerbils = 0) {
        tower_set_floors(1);
        // Overrides the default kind after the tower is built, which writes the defaults, and
        // before toys_setup, which makes the toy from it.
        app::tower::section_kind[0] = kind;
        toys_setup();
        sim_reset(gerbils, 2026);
    }
};

}  // namespace

TEST_F(Toys, PlacementAndMeasures) {
    tower_set_floors(8);
    toys_setup();
    ASSERT_EQ(app::toys::count, 8);
    const float ts = 1.3f;
    struct Case {
        int32_t toy;
        int32_t kind;
        float approach;
    };
    // Default rooms: 6 4 0 1 5 2 7 3.
    const Case cases[] = {{0, 6, 1000.0f - 62.0f * ts}, {1, 4, 1000.0f - 26.0f * ts - 52.0f},
                          {2, 0, 1000.0f},             {3, 1, 1000.0f - 92.0f * ts},
                          {4, 5, 1000.0f},             {5, 2, 1000.0f - 66.0f * ts},
                          {6, 7, 760.0f},              {7, 3, 1000.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(items::kind[c.toy], c.kind);
        EXPECT_EQ(items::section[c.toy], c.toy);
        EXPECT_EQ(app::tower::section_toy[c.toy], c.toy);
        EXPECT_EQ(items::variant[c.toy], (c.toy + c.kind) % 3);
        EXPECT_EQ(items::x[c.toy], 1000.0f);
        EXPECT_EQ(items::floor_y[c.toy], 2440.0f - 300.0f * static_cast<float>(c.toy));
        EXPECT_NEAR(approach_x(c.toy), c.approach, 1e-3) << c.toy;
        EXPECT_EQ(items::angle[c.toy], -9.0f);
        EXPECT_GE(items::edge[c.toy], 0);
        EXPECT_EQ(app::tower::edges::kind[items::edge[c.toy]], 0);
    }
    // Pivot: 190 sin 9 + 5 cos 9 above the floor.
    const double rad = 9.0 * 3.14159265358979 / 180.0;
    EXPECT_NEAR(items::floor_y[6] - items::pivot_y[6], 190.0 * std::sin(rad) + 5.0 * std::cos(rad), 1e-3);
    // The ball's approach never goes below 760.
    items::x[1] = 800.0f;
    // Unclamped it would be 800 - 33.8 - 52 = 714.2.
    EXPECT_EQ(approach_x(1), 760.0f);
}

TEST_F(Toys, EmptySeesawSettlesOnItsLeftEnd) {
    one_room(7);
    items::angle[0] = 6.0f;
    for (int i = 0; i < 3000; ++i) toys_step();
    EXPECT_NEAR(items::angle[0], -9.0f, 1e-3);
}

TEST_F(Toys, SeesawTiltsUnderThePlantedFeetOnIt) {
    struct Case {
        float d_each;  // plank distance of each of the 4 feet
        float target;
    };
    // Four feet at 50 sum to 200: load 50, tilt 50 x 0.14 = 7; 65 or more: the full 9.
    const Case cases[] = {{50.0f, 7.0f}, {65.0f, 9.0f}, {150.0f, 9.0f}, {-50.0f, -7.0f}, {-20.0f, -2.8f}};
    for (const Case& c : cases) {
        // A fresh room per case keeps the tilt of the last one from carrying over.
        one_room(7, 1);
        app::sim::goal_toy[0] = 0;
        for (int32_t f = 0; f < 4; ++f) {
            // Feet 0 to 3 belong to gerbil 0. A negative swing marks a foot as planted, and
            // foot_on_plank lets its distance foot_d from the pivot count towards the load.
            app::sim::swing[f] = -1.0f;
            app::sim::foot_on_plank[f] = 1;
            app::sim::foot_d[f] = c.d_each;
        }
        for (int i = 0; i < 3000; ++i) toys_step();
        EXPECT_NEAR(items::angle[0], c.target, 1e-3) << c.d_each;
        // The near check would let 9.0005 pass; this one holds the stop at 9 exactly.
        EXPECT_LE(items::angle[0], 9.0f);
    }
}

TEST_F(Toys, SeesawFeelsAWalkingBodyWhenNoFootIsOnIt) {
    one_room(7, 1);
    app::sim::goal_toy[0] = 0;
    for (int32_t f = 0; f < 4; ++f) app::sim::foot_on_plank[f] = 0;
    // With no foot on the plank the body's own distance from the pivot at 1000 is the load, but
    // only while the gerbil walks.
    app::sim::mode[0] = 1;
    app::sim::cx[0] = 1030.0f;  // load 30: tilt 4.2
    for (int i = 0; i < 3000; ++i) toys_step();
    EXPECT_NEAR(items::angle[0], 4.2f, 1e-3);
    app::sim::mode[0] = 0;  // standing bodies do not count
    for (int i = 0; i < 3000; ++i) toys_step();
    EXPECT_NEAR(items::angle[0], -9.0f, 1e-3);
}

TEST_F(Toys, PushedBallCoastsAndStops) {
    one_room(4);
    ball_push(0, 1.0f);
    EXPECT_EQ(items::vx[0], 1.0f);
    int steps = 0;
    // The step cap keeps the test from hanging should the ball never come to rest.
    while (items::vx[0] != 0.0f && steps < 1000) {
        toys_step();
        ++steps;
    }
    // Speed loses 2.5 % per step until below 0.04: about (1 - 0.04) / 0.025 units.
    EXPECT_NEAR(items::x[0] - 1000.0f, 38.4f, 0.5f);
    EXPECT_EQ(steps, 128);  // 0.975^127 > 0.04 > 0.975^128
    // It rolls by the speed left after each step's loss, so the first unit of
    // travel turns nothing.
    EXPECT_NEAR(items::phase[0], (items::x[0] - 1001.0f) / (26.0f * 1.3f) * 57.29578f, 0.05f);
    EXPECT_EQ(app::tower::edges::kind[items::edge[0]], 0);
}

TEST_F(Toys, BallBouncesOffTheEndsOfItsRange) {
    one_room(4);
    items::x[0] = 1210.0f;
    ball_push(0, 5.0f);
    ball_push(0, 5.0f);
    EXPECT_EQ(items::vx[0], 6.0f);  // pushes are capped at 6
    toys_step();  // 1216, 5.85
    EXPECT_EQ(items::x[0], 1216.0f);
    toys_step();  // 1221.85 clamps to 1220, then back at 0.6 of 5.70375
    EXPECT_EQ(items::x[0], 1220.0f);
    EXPECT_NEAR(items::vx[0], -5.85 * 0.975 * 0.6, 1e-5);
    items::x[0] = 781.0f;
    items::vx[0] = -3.0f;
    // 781 - 3 = 778 clamps to 780, and the speed turns round to 3 x 0.975 x 0.6 = 1.755.
    toys_step();
    EXPECT_EQ(items::x[0], 780.0f);
    EXPECT_NEAR(items::vx[0], 3.0 * 0.975 * 0.6, 1e-5);
}

TEST_F(Toys, WheelCoastsAndAdvancesAFramePerSixDegrees) {
    one_room(0);
    const double spin = 3.0 / (46.5 * 1.3) * 57.29578;  // what a running gerbil keeps it at
    items::spin[0] = static_cast<float>(spin);
    double phase = 0.0;
    double s = spin;
    for (int i = 0; i < 200; ++i) {
        toys_step();
        // The wheel turns by the spin it had before this step's 3 % loss, unlike the ball, whose
        // roll uses the speed after it.
        phase += s;
        s *= 0.97;
        ASSERT_NEAR(items::phase[0], phase, 1e-3);
        const double frac = phase / 6.0 - std::floor(phase / 6.0);
        // Next to a frame boundary the float phase and this double one may fall on different
        // sides, so the frame is compared only away from it.
        if (frac > 1e-3 && frac < 1.0 - 1e-3) {
            // Four frames repeat: at phase 27 the quotient is 4.5, so the frame is 4 % 4 = 0.
            ASSERT_EQ(items::state[0], static_cast<int>(std::floor(phase / 6.0)) % 4) << i;
        }
    }
    EXPECT_NEAR(spin, 2.84, 0.01);
}

TEST_F(Toys, EmptyConsumableRefillsAfterItsTimeUntaken) {
    for (int32_t kind : {6, 2}) {
        one_room(kind);
        items::state[0] = 3;
        ASSERT_EQ(toy_empty(0), 1);
        for (int i = 0; i < 300; ++i) toys_step();
        items::busy[0] = 1;  // a gerbil holds it: the count pauses
        for (int i = 0; i < 500; ++i) toys_step();
        EXPECT_EQ(items::timer[0], 300);
        items::busy[0] = 0;
        // 300 steps counted before the pause plus these 299 make 599, one short of the refill at
        // 600.
        for (int i = 0; i < 299; ++i) toys_step();
        EXPECT_EQ(toy_empty(0), 1) << kind;
        toys_step();
        EXPECT_EQ(toy_empty(0), 0) << kind;
        EXPECT_EQ(items::state[0], 0);
        EXPECT_EQ(items::timer[0], 0);
    }
    one_room(3);  // only seed dish and chew block empty
    items::state[0] = 3;
    EXPECT_EQ(toy_empty(0), 0);
}

TEST_F(Toys, HitTestCoversThePlankOrTheToyAboveTheFloor) {
    tower_set_floors(8);
    toys_setup();
    struct Case {
        float x, y;
        int32_t toy;
    };
    const float f0 = 2440.0f;  // seed dish
    const float f6 = 640.0f;   // seesaw
    // The dish's edge lies between 103 and 105 units from its centre and the seesaw's between 185
    // and 195; a narrow band below the floor line, 9 units but not 11, still counts as a hit.
    const Case cases[] = {
        {1000.0f, f0 - 50.0f, 0},   {1103.0f, f0 - 1.0f, 0},  {1105.0f, f0 - 1.0f, -1},
        {1000.0f, f0 - 169.0f, 0},  {1000.0f, f0 - 171.0f, -1}, {1000.0f, f0 + 9.0f, 0},
        {1000.0f, f0 + 11.0f, -1},  {1185.0f, f6 - 20.0f, 6},  {815.0f, f6 - 20.0f, 6},
        {1195.0f, f6 - 20.0f, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(toy_at(c.x, c.y), c.toy) << c.x << ", " << c.y;
    items::state[5] = 2;
    // Cells go in rows of four per variant: toy 5 has variant 1, so state 2 is cell 6.
    EXPECT_EQ(toy_cell(5), ((5 + 2) % 3) * 4 + 2);
}

TEST_F(Toys, SwapEndsTheUseWithoutJoyAndResetsTheToy) {
    one_room(6, 2);
    // Gerbil 0 eats, gerbil 1 has been sent to the same toy.
    app::sim::goal_toy[0] = 0;
    app::sim::act_kind[0] = 6;
    app::sim::act_phase[0] = 3;
    app::sim::mode[0] = 4;
    app::sim::hold_fore[0] = 1;
    app::sim::pose_override[0] = 1;
    items::busy[0] = 1;
    items::state[0] = 2;
    app::sim::order_toy[1] = 0;
    // The swap must release both the gerbil using the toy and the one merely sent to it, since the
    // toy they refer to changes kind under the same index.
    toy_swap(0, 4);
    // An interrupted use pays nothing, even in phase 3.
    EXPECT_EQ(app::sim::joy[0], 0);
    EXPECT_EQ(app::sim::act_kind[0], -1);
    EXPECT_EQ(app::sim::goal_toy[0], -1);
    EXPECT_EQ(app::sim::mode[0], 0);
    EXPECT_EQ(app::sim::hold_fore[0], 0);
    EXPECT_EQ(app::sim::order_toy[1], -1);
    EXPECT_EQ(app::tower::section_kind[0], 4);
    EXPECT_EQ(items::kind[0], 4);
    EXPECT_EQ(items::busy[0], 0);
    EXPECT_EQ(items::state[0], 0);
}
