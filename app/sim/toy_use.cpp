// Using a toy: how each kind's use begins, what it does every step, when it
// ends and whether it pays joy.
#include "sim/sim_internal.h"

// Starts the use of a toy in begin_use and advances it step by step in use_step, with goal_toy
// naming the toy and act_timer carrying the progress between calls. The stationary uses run on
// that timer until finish_activity ends them. Tunnel and seesaw are walked across instead, so
// use_step only counts for them. The ball skips the using phase: each begin_use is one kick, and
// act_timer holds the kicks left.
void begin_use(int32_t g) {
    const int32_t toy = sim::goal_toy[g];
    const int32_t kind = items::kind[toy];
    const float ts = cfg::toy_scale;
    if (kind == kBall) {
        // Counts the chase once, not once per kick: the timer reads 3 at the first kick, then 2, 1
        // and 0, and the fourth kick takes it to -1.
        if (sim::act_timer[g] == 3) sim::toy_uses[kBall] += 1;
        kick_ball(g, toy);
        return;
    }
    sim::act_phase[g] = kPhaseUsing;
    sim::mode[g] = kModeUse;
    sim::toy_uses[kind] += 1;
    sim::act_timer[g] = 0;
    switch (kind) {
        case kWheel:
            sim::ground_kind[g] = kGroundWheel;
            sim::ground_a[g] = items::x[toy];
            sim::ground_b[g] = items::floor_y[toy] - 54.0f * ts;
            sim::ground_c[g] = 46.5f * ts;
            sim::cx[g] = items::x[toy];
            settle_pose(g);
            break;
        case kTunnel:
            sim::act_phase[g] = kPhaseCrossing;
            route_to_x(g, items::x[toy] + 92.0f * ts);
            break;
        case kChewBlock:
            sim::pose_override[g] = kPoseGnaw;
            break;
        case kHut:
            sim::mode[g] = kModeNap;
            // The nap length is a negative start value: -200 gives 200 steps until use_step
            // reaches 0 and ends the nap, at 0.5 energy a step.
            sim::act_timer[g] = 0 - rng_range(150, 300);
            break;
        case kSandBath:
            sim::ground_kind[g] = kGroundFlat;
            sim::ground_a[g] = items::floor_y[toy] - 32.0f * ts;
            sim::pose_override[g] = kPoseRoll;
            settle_pose(g);
            break;
        case kSeedDish:
            sim::pose_override[g] = kPoseSitUp;
            sim::hold_fore[g] = 1;
            break;
        case kSeesaw:
            sim::act_phase[g] = kPhaseCrossing;
            sim::act_timer[g] = 0;
            sim::balanced[g] = 0;
            sim::riding[g] = toy;
            route_to_x(g, items::x[toy] + cfg::plank_half - 45.0f);
            break;
        default:
            break;
    }
}

// A kick when the ball is within reach, then either the chase's end or a
// short wait before chasing it again. A chase has 4 kicks.
void kick_ball(int32_t g, int32_t toy) {
    const float dx = items::x[toy] - sim::cx[g];
    // Pushes the ball away from the gerbil. When it is out of reach nothing moves, but the kick is
    // still used up.
    if (math_abs(dx) < ball_radius() + 80.0f) ball_push(toy, math_sign(dx) * rng_float(3.0f, 5.5f));
    sim::act_timer[g] -= 1;
    if (sim::act_timer[g] < 0) {
        sim::fun[g] = need_clamp(sim::fun[g] + 35.0f);
        finish_activity(g, 1);
        return;
    }
    // Heading, not arrived: gerbil_step calls on_arrival for an idle gerbil in the arrived phase,
    // which would skip the wait.
    sim::act_phase[g] = kPhaseHeading;
    sim::mode[g] = kModeIdle;
    sim::mode_timer[g] = 25;
}

void joy_tick(int32_t g, int32_t c) {
    // Without c > 0 the start would pay too, as 0 % 150 is 0. A full wheel run pays at 150 and
    // 300.
    if (c > 0 && c % 150 == 0) {
        sim::joy[g] += 1;
        sim::joy_kind[g] = sim::act_kind[g];
    }
}

void use_step(int32_t g) {
    const int32_t toy = sim::goal_toy[g];
    const int32_t kind = items::kind[toy];
    sim::act_timer[g] += 1;
    const int32_t c = sim::act_timer[g];
    sim::want_speed[g] = 0.0f;
    switch (kind) {
        case kWheel:
            sim::belt[g] = cfg::wheel_speed;
            items::spin[toy] = cfg::wheel_speed / sim::ground_c[g] * 57.29578f;
            sim::fun[g] = need_clamp(sim::fun[g] + 0.25f);
            joy_tick(g, c);
            if (c > 320) finish_activity(g, 1);
            break;
        case kChewBlock:
            if (c % 90 == 0) {
                items::state[toy] += 1;
                sim::gnaw[g] = need_clamp(sim::gnaw[g] - 35.0f);
            }
            // Checked after the bite, so a fresh block bitten at 90, 180 and 270 ends on the
            // third. Success needs at least one bite.
            if (sim::gnaw[g] < 8.0f || toy_empty(toy) != 0 || c > 330) finish_activity(g, c >= 90 ? 1 : 0);
            break;
        case kHut:
            sim::energy[g] = need_clamp(sim::energy[g] + 0.5f);
            if (c >= 0) {
                items::state[toy] = (items::state[toy] + 1) % 4;
                finish_activity(g, 1);
            }
            break;
        case kSandBath:
            // Cycles through frames 1 to 3, 18 steps each: c = 17 gives 1, 18 gives 2, 54 gives 1
            // again.
            items::state[toy] = (c / 18) % 3 + 1;
            sim::dust[g] = need_clamp(sim::dust[g] - 0.4f);
            joy_tick(g, c);
            if (c > 240 || sim::dust[g] < 5.0f) {
                items::state[toy] = 0;
                finish_activity(g, 1);
            }
            break;
        case kSeedDish:
            if (c % 70 == 0) {
                items::state[toy] += 1;
                sim::hunger[g] = need_clamp(sim::hunger[g] - 30.0f);
            }
            if (sim::hunger[g] < 8.0f || toy_empty(toy) != 0 || c > 300) finish_activity(g, c >= 70 ? 1 : 0);
            break;
        default:
            break;
    }
}
