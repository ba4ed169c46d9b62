// A long run of the full colony: 8 floors with one toy of each kind and 6
// gerbils for 200 000 steps.
#include <gtest/gtest.h>

#include <set>

#include "sim_fixture.h"

namespace sim = app::sim;

// Invariants are asserted after each step, not just at the end, so the first bad step stops the
// run before later steps bury its cause.
TEST(SimSoak, SixGerbilsOnEightFloorsStayValidAndUseEverything) {
    simtest::make_world(8, 6);
    const int32_t edge_count = app::tower::edge_count;
    int64_t joy_total = 0;
    for (int step = 0; step < 200000; ++step) {
        sim_step();
        for (int32_t g = 0; g < 6; ++g) {
            const float needs[5] = {sim::hunger[g], sim::energy[g], sim::fun[g], sim::dust[g], sim::gnaw[g]};
            // Written as a positive range test so that a NaN, for which both comparisons are
            // false, fails as well.
            for (float n : needs) ASSERT_TRUE(n >= 0.0f && n <= 100.0f) << "step " << step << " gerbil " << g;
            ASSERT_GE(sim::mode[g], 0);
            ASSERT_LE(sim::mode[g], 5);
            const int32_t n = sim::route_n[g];
            ASSERT_GE(n, 1) << "step " << step;
            ASSERT_LE(n, 24);
            ASSERT_GE(sim::route_k[g], 0);
            ASSERT_LT(sim::route_k[g], n);
            for (int32_t k = 0; k < n; ++k) {
                // Gerbil g owns 24 consecutive route slots, so segment 3 of gerbil 2 is slot 51.
                const int32_t i = g * 24 + k;
                ASSERT_GE(sim::route_e[i], 0);
                ASSERT_LT(sim::route_e[i], edge_count);
                ASSERT_TRUE(sim::route_t0[i] >= 0.0f && sim::route_t0[i] <= 1.0f);
                ASSERT_TRUE(sim::route_t1[i] >= 0.0f && sim::route_t1[i] <= 1.0f);
                if (k + 1 < n) {
                    const int32_t j = i + 1;
                    // Where one segment ends the next must begin, to within 0.01 units; a gap
                    // would mean a jump between edges.
                    ASSERT_NEAR(edge_x_at(sim::route_e[i], sim::route_t1[i]),
                                edge_x_at(sim::route_e[j], sim::route_t0[j]), 1e-2);
                    ASSERT_NEAR(edge_y_at(sim::route_e[i], sim::route_t1[i]),
                                edge_y_at(sim::route_e[j], sim::route_t0[j]), 1e-2);
                }
            }
            ASSERT_TRUE(sim::cx[g] >= 0.0f && sim::cx[g] <= 2000.0f);
            // The bubble rules of the game take the joy after each step.
            joy_total += sim::joy[g];
            // Cleared once counted, so joy left standing in the slot cannot enter the sum again on
            // the next step.
            sim::joy[g] = 0;
        }
    }
    for (int32_t kind = 0; kind < 8; ++kind) EXPECT_GT(sim::toy_uses[kind], 0) << "kind " << kind;
    for (int32_t g = 0; g < 6; ++g) {
        std::set<int32_t> floors;
        for (int32_t l = 0; l < 8; ++l) {
            // Visits are stored by level, six gerbils to a row: gerbil 3 on level 2 is entry 15.
            if (sim::level_visits[l * 6 + g] > 0) floors.insert(l);
        }
        EXPECT_GE(floors.size(), 3u) << "gerbil " << g;
    }
    EXPECT_GT(joy_total, 0);
}
