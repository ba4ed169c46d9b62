/*
 * Checks the bone rig that draws a gerbil: building it, solving it, bending its legs and posing it
 * from the simulation. Each bone has a local transform relative to its parent, and rig_solve turns
 * these into world positions from a given root. leg_solve picks the two joint angles that bring a
 * leg's end to a target, and pose_rig combines all this for one gerbil. The rig is one shared set
 * of global arrays, so the later tests compare it, and the simulation state, bit for bit to show
 * that posing one gerbil leaves nothing behind for the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sim_fixture.h"

namespace {

namespace bones = rig::bones;
namespace sim = app::sim;

using Rig = simtest::SimTest;

double dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

}  // namespace

// A parent always has a lower index than its child, which lets a single pass in index order solve
// the rig. Bone 0 is the root, with parent -1.
TEST_F(Rig, SetupAddsEighteenBonesWithTheirParentsAndRestAngles) {
    ASSERT_EQ(rig::count, 18);
    const int32_t parents[18] = {-1, 0, 1, 2, 2, 0, 5, 6, 0, 8, 9, 0, 11, 12, 1, 14, 1, 16};
    const float angles[18] = {0, 0, 0, 0, 0, -172, 9, 9, 60, 110, 0, 60, 110, 0, 140, -100, 140, -100};
    for (int32_t b = 0; b < 18; ++b) {
        EXPECT_EQ(bones::parent[b], parents[b]) << b;
        EXPECT_EQ(bones::rest_angle[b], angles[b]) << b;
        EXPECT_EQ(bones::local_angle[b], angles[b]) << b;
    }
    EXPECT_EQ(bones::rest_x[1], 30.0f);
}

TEST_F(Rig, BadBonesAreRefused) {
    // The new bone would itself be number 18, so its parent may be 17 at most.
    EXPECT_EQ(rig_add_bone(18, 0, 0, 0), -1);  // parent not yet there
    EXPECT_EQ(rig_add_bone(-2, 0, 0, 0), -1);
    EXPECT_EQ(rig_add_bone(17, 1, 2, 190), 18);
    EXPECT_EQ(bones::rest_angle[18], -170.0f);  // wrapped
    while (rig::count < 24) ASSERT_GE(rig_add_bone(0, 0, 0, 0), 0);
    EXPECT_EQ(rig_add_bone(0, 0, 0, 0), -1);  // full
    // With 24 bones the last index is 23. A refused call returns 0, an accepted one 1.
    EXPECT_EQ(rig_set_local(24, 0, 0, 0), 0);
    EXPECT_EQ(rig_set_local(-1, 0, 0, 0), 0);
    EXPECT_EQ(rig_set_local(3, 1, 2, 370), 1);
    EXPECT_EQ(bones::local_angle[3], 10.0f);

    // A parent that does not precede its child: nothing is solved.
    rig_setup();
    // This solve gives bone 5 a known place. Had the refused solve below gone through with its
    // root at 100, the bone would have moved along by 100.
    rig_solve(0, 0, 0);
    const float wx = bones::world_x[5];
    bones::parent[4] = 4;
    EXPECT_EQ(rig_solve(100, 100, 0), 0);
    EXPECT_EQ(bones::world_x[5], wx);
}

TEST_F(Rig, ForwardKinematicsChainsTheLocalTransforms) {
    rig::count = 0;
    ASSERT_EQ(rig_add_bone(-1, 0, 0, 0), 0);
    ASSERT_EQ(rig_add_bone(0, 5, 0, 30), 1);
    ASSERT_EQ(rig_add_bone(1, 2, 1, 0), 2);
    // The root's 90 degrees turn bone 1's offset (5, 0) into (0, 5), which puts it at (10, 25),
    // and its own 30 degrees make 120. Bone 2 then lands near (8.13, 26.23).
    ASSERT_EQ(rig_solve(10, 20, 90), 1);
    EXPECT_NEAR(bones::world_x[1], 10.0, 1e-5);
    EXPECT_NEAR(bones::world_y[1], 25.0, 1e-5);
    EXPECT_NEAR(bones::world_angle[1], 120.0, 1e-5);
    // (2, 1) turned by 120 degrees from (10, 25).
    const double a = 120.0 * 3.14159265358979 / 180.0;
    EXPECT_NEAR(bones::world_x[2], 10.0 + 2 * std::cos(a) - 1 * std::sin(a), 1e-4);
    EXPECT_NEAR(bones::world_y[2], 25.0 + 2 * std::sin(a) + 1 * std::cos(a), 1e-4);
}

TEST_F(Rig, AnEmptyRigIsLeftUntouched) {
    tower_set_floors(1);
    toys_setup();
    sim_reset(1, 2026);
    rig::count = 0;
    // The marks fill all 24 slots, not just the 18 in normal use, so a write to any of them shows.
    for (int32_t b = 0; b < 24; ++b) {
        bones::local_x[b] = 7.0f;
        bones::world_x[b] = 9.0f;
        bones::local_angle[b] = 11.0f;
    }
    // No bones is a valid rig: the solve succeeds and has nothing to do.
    EXPECT_EQ(rig_solve(1, 2, 3), 1);
    pose_rig(0);
    for (int32_t b = 0; b < 24; ++b) {
        ASSERT_EQ(bones::local_x[b], 7.0f);
        ASSERT_EQ(bones::world_x[b], 9.0f);
        ASSERT_EQ(bones::local_angle[b], 11.0f);
    }
}

TEST_F(Rig, LegStretchesToItsReachAndFoldsToItsShortestLength) {
    const float upper = 12.0f;
    const float lower = 11.25f;
    rig_set_local(9, upper, 0.0f, 110.0f);  // the knee at the end of the upper leg
    rig_solve(0, 0, 0);
    struct Case {
        float tx, ty;
        double length;
    };
    // Bone 8's origin hangs on its parent, not on its own angle, so the hip stays put while the
    // leg bends.
    const float rx = bones::world_x[8];
    const float ry = bones::world_y[8];
    // The reach is 12 + 11.25 = 23.25, held 0.01 short, and the shortest length is 0.75 + 0.5 =
    // 1.25. The last target is a 12, 16, 20 triangle.
    const Case cases[] = {
        {rx + 100.0f, ry + 60.0f, upper + lower - 0.01},            // beyond reach: stretched
        {rx + 0.2f, ry + 0.1f, std::fabs(upper - lower) + 0.5},     // too close: folded
        {rx + 12.0f, ry + 16.0f, 20.0},                             // within reach: exact
    };
    for (const Case& c : cases) {
        // Limits of -180 to 180 leave both joints free, so only the leg's lengths restrict the
        // result.
        leg_solve(8, 9, upper, lower, c.tx, c.ty, 1.0f, -180.0f, 180.0f, -180.0f, 180.0f);
        rig_solve(0, 0, 0);
        const double ka = bones::world_angle[9] * 3.14159265358979 / 180.0;
        // The end of the lower leg is worked out from the knee's place and world angle.
        const double ex = bones::world_x[9] + lower * std::cos(ka);
        const double ey = bones::world_y[9] + lower * std::sin(ka);
        // The tolerance of 0.002 is finer than the 0.01 margin, so a leg stretched to its full
        // 23.25 would fail.
        EXPECT_NEAR(dist(ex, ey, rx, ry), c.length, 2e-3) << c.tx;
        EXPECT_NEAR(dist(bones::world_x[9], bones::world_y[9], rx, ry), upper, 1e-3);
        const double want_dir = std::atan2(c.ty - ry, c.tx - rx);
        EXPECT_NEAR(std::atan2(ey - ry, ex - rx), want_dir, 1e-3) << c.tx;
    }
}

TEST_F(Rig, JointLimitsHoldTheSolvedAngles) {
    rig_set_local(9, 12.0f, 0.0f, 110.0f);
    rig_solve(0, 0, 0);
    const float rx = bones::world_x[8];
    const float ry = bones::world_y[8];
    // A target straight behind and above would need the thigh far outside 0..90.
    leg_solve(8, 9, 12.0f, 11.25f, rx - 10.0f, ry - 10.0f, 1.0f, 0.0f, 90.0f, 15.0f, 165.0f);
    EXPECT_GE(bones::local_angle[8], 0.0f);
    EXPECT_LE(bones::local_angle[8], 90.0f);
    EXPECT_GE(bones::local_angle[9], 15.0f);
    EXPECT_LE(bones::local_angle[9], 165.0f);
}

TEST_F(Rig, RearingUpPitchesBeyondTheNormalLimitAndHoldsThePaws) {
    tower_set_floors(1);
    toys_setup();
    sim_reset(1, 2026);
    sim::pose_override[0] = 4;
    sim::hold_fore[0] = 1;
    // The pitch eases towards its goal, and sixty steps bring it within 0.01 of -56. posture_step
    // goes first, so each pose uses the pitch of its own step.
    for (int i = 0; i < 60; ++i) {
        posture_step(0);
        pose_rig(0);
    }
    EXPECT_LT(sim::pitch[0], -32.0f);
    EXPECT_NEAR(sim::pitch[0], -56.0f, 0.01f);
    // The near fore paw is held at (4 s, 9 s) in the shoulder girdle's frame.
    const float s = 1.5f;
    const double ga = bones::world_angle[1] * 3.14159265358979 / 180.0;
    // The girdle's world angle turns the held point (6, 13.5) into world space, so the point
    // follows the body as it rears.
    const double hx = bones::world_x[1] + 4 * s * std::cos(ga) - 9 * s * std::sin(ga);
    const double hy = bones::world_y[1] + 4 * s * std::sin(ga) + 9 * s * std::cos(ga);
    const double ea = bones::world_angle[15] * 3.14159265358979 / 180.0;
    const double px = bones::world_x[15] + 7.5 * s * std::cos(ea);
    const double py = bones::world_y[15] + 7.5 * s * std::sin(ea);
    const double to_held = dist(px, py, hx, hy);
    const double to_foot = dist(px, py, sim::foot_x[2], sim::foot_y[2] - 3 * s);
    // Nearer to the held point than to the spot above the planted foot: the paw has left the
    // ground.
    EXPECT_LT(to_held, to_foot);
}

TEST_F(Rig, ClimbingPosesTheLegsByTheCycle) {
    tower_set_floors(3);
    toys_setup();
    sim_reset(1, 2026);
    sim::mode[0] = 3;
    // At a quarter cycle the two hind legs stand at opposite extremes, 80 and 30, so mixing them
    // up would show.
    app::sim::tick = 3;  // t = 90
    pose_rig(0);
    EXPECT_NEAR(bones::local_angle[8], 80.0f, 1e-4);   // 55 + 25 sin 90
    EXPECT_NEAR(bones::local_angle[11], 30.0f, 1e-4);  // 55 + 25 sin 270
    EXPECT_EQ(bones::local_angle[9], 120.0f);
    EXPECT_EQ(bones::local_angle[10], -150.0f);
    EXPECT_NEAR(bones::local_angle[14], 120.0f, 1e-4);  // 120 + 30 sin 180
    EXPECT_EQ(bones::local_angle[15], -70.0f);
}

namespace {

// Compares bytes, not float values: == would take 0 and -0 for equal, and a NaN would differ even
// from itself.
struct RigBits {
    std::vector<float> values;
    bool operator==(const RigBits& o) const {
        return values.size() == o.values.size() &&
               std::memcmp(values.data(), o.values.data(), values.size() * sizeof(float)) == 0;
    }
};

RigBits rig_bits() {
    RigBits r;
    for (int32_t b = 0; b < 18; ++b) {
        for (float v : {bones::local_x[b], bones::local_y[b], bones::local_angle[b], bones::world_x[b],
                        bones::world_y[b], bones::world_angle[b]}) {
            r.values.push_back(v);
        }
    }
    return r;
}

// The buffer is sized by asking the library first, since the write fills exactly the space it is
// given.
std::vector<uint8_t> state_bytes() {
    std::vector<uint8_t> bytes(static_cast<size_t>(kelvra_replay_state_snapshot_size()));
    kelvra_replay_state_snapshot_write(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

// A pose is a function of the gerbil's slots and the step alone: posing
// another gerbil in between leaves no trace in the rig.
TEST_F(Rig, APoseDoesNotDependOnTheGerbilPosedBefore) {
    simtest::make_world(8, 6);
    int32_t compared = 0;
    for (int32_t step = 0; step < 600; ++step) {
        sim_step();
        if (step % 3 != 0) continue;
        for (int32_t a = 0; a < 6; ++a) {
            // A gerbil in mode 5 is napping in its hut and is not posed, so there is no pose of
            // its own to compare.
            if (sim::mode[a] == 5) continue;
            pose_rig(a);
            const RigBits once = rig_bits();
            for (int32_t b = 0; b < 6; ++b) {
                if (b == a) continue;
                // Gerbil b overwrites the rig, then a is posed again. Any slot that pose_rig reads
                // but does not set would carry b's value into the result.
                pose_rig(b);
                pose_rig(a);
                ASSERT_TRUE(rig_bits() == once) << "step " << step << ": gerbil " << a << " after " << b;
                ++compared;
            }
        }
    }
    // 200 of the steps are checked, with up to 6 * 5 = 30 pairs each, 6000 in all. The bound makes
    // sure that naps did not skip most of them.
    EXPECT_GT(compared, 4000);
}

// Posing the gerbils between simulation steps, in orders that change from
// step to step, leaves the simulation bit for bit where it was.
TEST_F(Rig, PosingGerbilsBetweenStepsInAnyOrderChangesNothing) {
    simtest::make_world(8, 6);
    const std::vector<uint8_t> start = state_bytes();
    constexpr int32_t kSteps = 5000;
    for (int32_t step = 0; step < kSteps; ++step) sim_step();
    const std::vector<uint8_t> plain = state_bytes();

    // Both runs must start from the same bytes, or a difference at the end would prove nothing. A
    // full restore returns the number of bytes it read.
    ASSERT_EQ(kelvra_replay_state_snapshot_restore(start.data(), start.size()), static_cast<int32_t>(start.size()));
    // The last order poses gerbils 3 and 1 twice and leaves out 2 and 5, so repeated and missing
    // poses are covered too.
    const int32_t orders[4][6] = {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {2, 5, 0, 3, 1, 4}, {3, 3, 1, 1, 0, 4}};
    for (int32_t step = 0; step < kSteps; ++step) {
        if (step > 0) {
            for (int32_t g : orders[step % 4]) pose_rig(g);
        }
        sim_step();
    }
    // Some gerbil is posed in the last step, so both runs end with the rig
    // holding that step's pose.
    bool posed = false;
    for (int32_t g = 0; g < 6; ++g) posed = posed || sim::mode[g] != 5;
    ASSERT_TRUE(posed);
    const std::vector<uint8_t> posed_run = state_bytes();
    ASSERT_EQ(posed_run.size(), plain.size());
    // The size itself stands for no difference, as no byte has that index.
    size_t first_difference = plain.size();
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] != posed_run[i]) {
            first_difference = i;
            break;
        }
    }
    EXPECT_EQ(first_difference, plain.size()) << "the states differ from byte " << first_difference;
}

// A pose re-places only the limbs it turned after the first solve; solving
// the whole rig again from the posed local transforms must then change no bit.
TEST_F(Rig, AFullSolveAfterAPoseChangesNothing) {
    simtest::make_world(8, 6);
    int32_t compared = 0;
    for (int32_t step = 0; step < 900; ++step) {
        sim_step();
        for (int32_t g = 0; g < 6; ++g) {
            if (sim::mode[g] == 5) continue;
            pose_rig(g);
            const RigBits posed = rig_bits();
            // The root must be the one the pose used, that is the gerbil's own hip place and
            // pitch, or every bone would shift.
            ASSERT_EQ(rig_solve(sim::gx[g], sim::hip_y[g], sim::pitch[g]), 1);
            ASSERT_TRUE(rig_bits() == posed) << "step " << step << ": gerbil " << g;
            ++compared;
        }
    }
    // At most 900 * 6 = 5400 poses can be compared, so this fails if too many were skipped for
    // naps.
    EXPECT_GT(compared, 4000);
}
