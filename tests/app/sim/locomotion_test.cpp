#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim_fixture.h"

namespace {

namespace sim = app::sim;

class Locomotion : public simtest::SimTest {
protected:
    // Three floors, their toys and one gerbil standing on floor 0 at x,
    // facing right, with nothing to do.
    void stand(float x = 1500.0f, float facing = 1.0f) {
        tower_set_floors(3);
        toys_setup();
        sim_reset(1, 2026);
        const int32_t e = edge_at(x, 2440.0f, 1.0f);
        place_on_edge(0, e, edge_t_at_x(e, x), facing);
    }
};

}  // namespace

TEST_F(Locomotion, TubeClimbTakes137StepsUpAndLevelsOutAtTheTop) {
    stand(1300.0f);
    ASSERT_EQ(plan_route(0, 0, 1.0f, 5, 1.0f), 1);  // (0, 1 -> 1), (8, 0 -> 1), (5, 1 -> 1)
    start_walking(0);
    EXPECT_EQ(walk_step(0), 0);  // the empty first segment is done at once
    EXPECT_EQ(sim::route_k[0], 1);
    const float facing = sim::facing[0];
    EXPECT_EQ(walk_step(0), 0);
    EXPECT_EQ(sim::mode[0], 3);  // straight into the climb, no turn
    EXPECT_EQ(sim::facing[0], facing);
    int steps = 0;
    int finished = 0;
    while (finished == 0 && steps < 1000) {
        finished = climb_step(0);
        ++steps;
        if (finished == 0) {
            ASSERT_EQ(sim::pitch[0], -82.0f);
            ASSERT_LT(sim::route_t[0], 1.0f);
        }
    }
    EXPECT_EQ(steps, 137);
    EXPECT_EQ(sim::cy[0], 2140.0f);
    EXPECT_EQ(sim::cx[0], 1300.0f);
    EXPECT_EQ(sim::route_k[0], 2);
    EXPECT_EQ(sim::mode[0], 1);
    EXPECT_EQ(sim::pitch_vel[0], 0.0f);
}

TEST_F(Locomotion, ClimbingDownPointsTheBodyDown) {
    stand(1300.0f);
    // Put the gerbil at the top of the tube and send it down to floor 0.
    ASSERT_EQ(plan_route(0, 5, 1.0f, 1, 0.5f), 1);
    ASSERT_EQ(sim::route_e[1], 8);
    ASSERT_EQ(sim::route_t0[1], 1.0f);
    sim::route_k[0] = 1;
    sim::route_t[0] = 1.0f;
    sim::mode[0] = 3;
    climb_step(0);
    EXPECT_EQ(sim::pitch[0], 75.0f);
    EXPECT_GT(sim::cy[0], 2140.0f);
}

TEST_F(Locomotion, OppositeSegmentTurnsForTenStepsFlippingAtTheFifth) {
    stand(1500.0f, 1.0f);
    ASSERT_EQ(plan_route(0, 1, sim::route_t[0], 1, 0.1f), 1);  // leftwards along edge 1
    start_walking(0);
    sim::speed[0] = 1.0f;
    ASSERT_EQ(move_step(0), 0);
    EXPECT_EQ(sim::mode[0], 2);
    EXPECT_EQ(sim::speed[0], 0.0f);
    EXPECT_EQ(sim::turn_to[0], -1.0f);
    int flipped_at = 0;
    for (int step = 1; step <= 10; ++step) {
        ASSERT_EQ(sim::mode[0], 2) << step;
        const float before = sim::facing[0];
        move_step(0);
        if (before != sim::facing[0]) flipped_at = step;
    }
    EXPECT_EQ(flipped_at, 5);
    EXPECT_EQ(sim::facing[0], -1.0f);
    EXPECT_EQ(sim::mode[0], 1);  // walks on
    const float x = sim::cx[0];
    sim::speed[0] = 1.0f;
    sim::want_speed[0] = 1.0f;
    move_step(0);
    EXPECT_LT(sim::cx[0], x);
}

TEST_F(Locomotion, WantedSpeedIsCappedOnRampsAndSeesaws) {
    stand();
    sim::gait[0] = 0;  // dashing
    sim::gait_timer[0] = 100;
    EXPECT_EQ(gait_speed(0), 3.2f);
    ASSERT_EQ(plan_route(0, 7, 0.5f, 7, 0.9f), 1);  // on the ramp
    EXPECT_EQ(gait_speed(0), 1.6f);
    ASSERT_EQ(plan_route(0, 1, 0.5f, 1, 0.9f), 1);
    sim::riding[0] = 0;
    EXPECT_EQ(gait_speed(0), 2.0f);
    sim::riding[0] = -1;
    tower_set_floors(7);  // floor 6 holds the seesaw
    toys_setup();
    sim::goal_toy[0] = 6;
    sim::cx[0] = 1000.0f + 190.0f + 159.0f;
    EXPECT_EQ(gait_speed(0), 1.25f);
    sim::cx[0] = 1000.0f + 190.0f + 161.0f;
    EXPECT_EQ(gait_speed(0), 3.2f);
    sim::gait[0] = 1;  // sniffing
    EXPECT_EQ(gait_speed(0), 0.0f);
}

TEST_F(Locomotion, GaitChangesFollowTheirTimers) {
    stand();
    sim::gait[0] = 1;
    sim::gait_timer[0] = 1;
    gait_speed(0);
    EXPECT_EQ(sim::gait[0], 0);
    EXPECT_GE(sim::gait_timer[0], 30);
    EXPECT_LE(sim::gait_timer[0], 70);
    // From a dash: creep when the draw of 10 is below 3, else sniff.
    for (int i = 0; i < 40; ++i) {
        sim::gait[0] = 0;
        sim::gait_timer[0] = 1;
        const int64_t next = simtest::next_rng_state(sim::rng);
        const bool creep = (next / 3) % 10 < 3;
        gait_speed(0);
        ASSERT_EQ(sim::gait[0], creep ? 2 : 1);
        ASSERT_GE(sim::gait_timer[0], creep ? 40 : 20);
        ASSERT_LE(sim::gait_timer[0], creep ? 90 : 60);
    }
}

TEST_F(Locomotion, SpeedEasesWithAccelerationBrakeAndStrain) {
    stand();
    struct Case {
        float speed, want, strain, result;
    };
    const Case cases[] = {
        {0.0f, 3.2f, 0.0f, 3.2f * 0.18f},                // speeding up: 18 % of the error
        {0.0f, 3.2f, 1.0f, 3.2f * 0.6f * 0.18f},         // strain 1: target x 0.6
        {0.0f, 3.2f, 5.0f, 3.2f * 0.15f * 0.18f},        // strain cannot slow below 15 %
        {3.0f, 0.0f, 0.0f, 3.0f - 3.0f * 0.35f},         // slowing down: 35 %
        {0.025f, 0.0f, 0.0f, 0.0f},                      // below 0.02 with nothing wanted: stop
    };
    for (const Case& c : cases) {
        sim::speed[0] = c.speed;
        sim::want_speed[0] = c.want;
        sim::strain[0] = c.strain;
        speed_step(0);
        EXPECT_NEAR(sim::speed[0], c.result, 1e-6) << c.speed << " " << c.want << " " << c.strain;
    }
}

TEST_F(Locomotion, StandingFootStepsBackUnderItsAnchor) {
    stand();
    sim::speed[0] = 0.0f;
    pose_rig(0);
    sim::foot_x[0] += 10.0f;  // more than 2.5 s = 3.75 from its anchor
    feet_step(0);
    EXPECT_GE(sim::swing[0], 0.0f);
    EXPECT_NEAR(sim::to_x[0], rig::bones::world_x[8] - 3.0f * 1.5f, 1e-4);
    EXPECT_LT(sim::swing[1], 0.0f);
    // A foot just 3 units away stays.
    stand();
    pose_rig(0);
    sim::foot_x[1] = rig::bones::world_x[11] - 4.5f + 3.0f;
    sim::foot_x[0] = rig::bones::world_x[8] - 4.5f;
    feet_step(0);
    EXPECT_LT(sim::swing[0], 0.0f);
    EXPECT_LT(sim::swing[1], 0.0f);
}

TEST_F(Locomotion, DashingHindFeetLeaveAndLandTogether) {
    stand();
    sim::speed[0] = 3.2f;
    sim::cx[0] += 20.0f;  // the body has run ahead of its feet
    sim::gx[0] = hip_x(0);
    pose_rig(0);
    feet_step(0);
    ASSERT_GE(sim::swing[0], 0.0f);
    ASSERT_GE(sim::swing[1], 0.0f);
    int guard = 0;
    while ((sim::swing[0] >= 0.0f || sim::swing[1] >= 0.0f) && guard < 20) {
        ASSERT_EQ(sim::swing[0] >= 0.0f, sim::swing[1] >= 0.0f);
        feet_step(0);
        ++guard;
    }
    EXPECT_EQ(guard, 3);  // a swing lasts 3 steps at dash speed
}

TEST_F(Locomotion, OnTheWheelTheBodyStaysAndPlantedFeetSlideBack) {
    tower_set_floors(3);
    toys_setup();
    sim_reset(1, 2026);
    const int32_t wheel = 2;  // floor 2 holds the wheel
    const int32_t e = edge_at(1000.0f, 1840.0f, 1.0f);
    place_on_edge(0, e, edge_t_at_x(e, 1000.0f), 1.0f);
    sim::goal_toy[0] = wheel;
    begin_use(0);
    ASSERT_EQ(sim::mode[0], 4);
    ASSERT_EQ(sim::ground_kind[0], 1);
    sim::belt[0] = 3.0f;
    float before[4];
    for (int32_t f = 0; f < 4; ++f) before[f] = sim::foot_x[f];
    const float cx = sim::cx[0];
    move_step(0);
    EXPECT_EQ(sim::cx[0], cx);
    EXPECT_EQ(sim::speed[0], 3.0f);
    for (int32_t f = 0; f < 4; ++f) {
        const float x = sim::swing[f] < 0.0f ? sim::foot_x[f] : sim::from_x[f];
        EXPECT_EQ(x, before[f] - 3.0f) << f;
    }
}

TEST_F(Locomotion, FootOnThePlankRisesAndFallsWithIt) {
    tower_set_floors(7);
    toys_setup();
    sim_reset(1, 2026);
    const int32_t seesaw = 6;
    const float fy = 640.0f;
    const int32_t e = edge_at(1100.0f, fy, 1.0f);
    place_on_edge(0, e, edge_t_at_x(e, 1100.0f), 1.0f);
    sim::riding[0] = seesaw;
    sim::goal_toy[0] = seesaw;
    app::toys::items::angle[seesaw] = 5.0f;  // right end down: the plank lies above the floor near the pivot
    settle_pose(0);
    ASSERT_EQ(sim::foot_on_plank[0], 1);
    const float d = sim::foot_d[0];
    const float y1 = foot_pos_y(0);
    EXPECT_EQ(y1, plank_y(seesaw, d));
    EXPECT_LT(y1, fy);
    app::toys::items::angle[seesaw] = -5.0f;
    const float y2 = foot_pos_y(0);
    EXPECT_EQ(y2, plank_y(seesaw, d));
    EXPECT_LT(y2, y1);  // right of the pivot, a left tilt lifts the foot
    EXPECT_LT(sim::swing[0], 0.0f);
}

TEST_F(Locomotion, SupportEdgesFollowTheRouteInOneDirection) {
    stand();
    ASSERT_EQ(plan_route(0, 0, 0.5f, 10, 0.5f), 1);  // (0) (8 tube) (5 back) (12 tube) (10)
    sim::route_k[0] = 0;
    support_edges(0);
    EXPECT_EQ(sim::sup_n[0], 1);  // the tube ahead closes the run
    EXPECT_EQ(sim::sup_e[0], 0);
    sim::route_k[0] = 1;
    support_edges(0);
    EXPECT_EQ(sim::sup_n[0], 0);  // on a tube
    // (1, 1 -> 1) (7 ramp, leftwards) (6) (5) (4) (3) (3, 0 -> 0), all leftwards but the ends.
    ASSERT_EQ(plan_route(0, 1, 1.0f, 3, 0.0f), 1);
    struct Case {
        int32_t k;
        std::vector<int32_t> sup;
    };
    const Case cases[] = {
        {4, {4, 5, 3, 6}},  // the standing last segment closes the run ahead
        {2, {6, 7, 5, 4}},  // the standing first segment closes the run behind
        {0, {1, 7, 6}},     // standing still: every walkable neighbour joins
    };
    for (const Case& c : cases) {
        sim::route_k[0] = c.k;
        support_edges(0);
        std::vector<int32_t> got;
        for (int32_t i = 0; i < sim::sup_n[0]; ++i) got.push_back(sim::sup_e[i]);
        EXPECT_EQ(got, c.sup) << c.k;
    }
}
