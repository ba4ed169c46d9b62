// Locomotion: the movement part of a gerbil step. Gait and eased speed,
// walking the route's segments, turning round, climbing tubes; then posture,
// rig posing and the feet.
#include "sim/sim_internal.h"

namespace {

// Lengths before scaling, indexed by look; body_length falls back to the first for a look outside
// 0..5.
constexpr float kBodyLength[6] = {31.016f, 30.154f, 33.043f, 29.381f, 28.912f, 29.182f};

}  // namespace

float body_length(int32_t g) {
    const int32_t look = sim::look[g];
    const float base = look >= 0 && look < 6 ? kBodyLength[look] : kBodyLength[0];
    return base * cfg::scale;
}

// The hips lie half a body behind the middle, shortened by the tilt: at a pitch of 60 degrees the
// cosine halves that distance. In move_step this still uses the pitch of the step before, since
// posture_step runs later.
float hip_x(int32_t g) {
    return sim::facing[g] * sim::cx[g] - body_length(g) * 0.5f * math_cos(sim::pitch[g]);
}

// One movement step; returns 1 when the route has come to its end and 0 otherwise. Support edges
// are refreshed first because everything that asks for the ground below depends on them.
int32_t move_step(int32_t g) {
    const int32_t m = sim::mode[g];
    support_edges(g);
    int32_t r = 0;
    switch (m) {
        case kModeWalk:
            speed_step(g);
            r = walk_step(g);
            break;
        case kModeTurn:
            sim::want_speed[g] = 0.0f;
            speed_step(g);
            turn_step(g);
            break;
        case kModeClimb:
            climb_step(g);
            pose_rig(g);
            return sim::mode[g] == kModeIdle ? 1 : 0;
        case kModeNap:
            return 0;
        default:
            speed_step(g);
            break;
    }
    // walk_step has just met a tube; posture and feet are left alone, and climb_step takes over on
    // the next step.
    if (sim::mode[g] == kModeClimb) return 0;
    // A running belt overrides the eased speed, so the gait matches the distance the planted feet
    // are carried back below.
    if (sim::belt[g] != 0.0f) sim::speed[g] = sim::belt[g];
    sim::gx[g] = hip_x(g);
    posture_step(g);
    pose_rig(g);
    // Measured after posing, and used by speed_step on the next step to slow a stretched gerbil.
    sim::strain[g] = update_gaps(g);
    // On the wheel the tread carries the planted feet backwards.
    if (sim::belt[g] != 0.0f) {
        for (int32_t f = 0; f < 4; ++f) {
            const int32_t i = g * 4 + f;
            if (!foot_planted(i)) continue;
            sim::foot_x[i] = sim::foot_x[i] - sim::belt[g];
            // The height is read again at the new x, since the wheel's floor curves.
            sim::foot_y[i] = ground_y(g, sim::foot_x[i]);
        }
    }
    feet_step(g);
    return r;
}

// Counts down the current gait and picks the next: a dash follows each creep or sniff, and after a
// dash comes a creep in 3 draws of 10, else a sniff. Sniffing leaves the speed at 0. The caps
// below only ever lower the result.
float gait_speed(int32_t g) {
    sim::gait_timer[g] -= 1;
    if (sim::gait_timer[g] <= 0) {
        if (sim::gait[g] != kGaitDash) {
            sim::gait[g] = kGaitDash;
            sim::gait_timer[g] = rng_range(cfg::dash_min, cfg::dash_max);
        } else if (rng_draw(10) < 3) {
            sim::gait[g] = kGaitCreep;
            sim::gait_timer[g] = rng_range(cfg::creep_min, cfg::creep_max);
        } else {
            sim::gait[g] = kGaitSniff;
            sim::gait_timer[g] = rng_range(cfg::sniff_min, cfg::sniff_max);
        }
    }
    float v = 0.0f;
    if (sim::gait[g] == kGaitDash) v = cfg::dash_speed;
    if (sim::gait[g] == kGaitCreep) v = cfg::walk_speed;
    if (edges::kind[route_edge(g)] == kEdgeRamp) v = math_min(v, 1.6f);
    const int32_t goal = sim::goal_toy[g];
    if (goal >= 0 && items::kind[goal] == kSeesaw &&
        math_abs(sim::cx[g] - items::x[goal]) < cfg::plank_half + 160.0f) {
        v = math_min(v, cfg::walk_speed);
    }
    if (sim::riding[g] >= 0) v = math_min(v, cfg::plank_speed);
    return v;
}

void speed_step(int32_t g) {
    // Strain slows the target but cannot stop it: strain 1 gives 0.6, and from about 2.1 on the
    // floor of 0.15 holds.
    const float f = math_clamp(1.0f - sim::strain[g] * 0.4f, 0.15f, 1.0f);
    const float target = sim::want_speed[g] * f;
    const float rate = sim::speed[g] > target ? cfg::brake : cfg::accel;
    sim::speed[g] = sim::speed[g] + (target - sim::speed[g]) * rate;
    // Easing only approaches zero, so a small remainder is cut off once a stop is wanted.
    if (sim::speed[g] < 0.02f && sim::want_speed[g] == 0.0f) sim::speed[g] = 0.0f;
}

int32_t walk_step(int32_t g) {
    if (sim::route_k[g] >= sim::route_n[g] || sim::route_done[g] == 1) {
        sim::mode[g] = kModeIdle;
        return 1;
    }
    const int32_t k = sim::route_k[g];
    const int32_t i = g * kRouteCap + k;
    const int32_t e = sim::route_e[i];
    const float t0 = sim::route_t0[i];
    const float t1 = sim::route_t1[i];
    const int32_t d = route_dir(g, k);
    // The turn comes before any movement, and route_t stays put, so the segment goes on from the
    // same point afterwards. A direction of 0 needs no turn.
    if (edge_walkable(e) != 0 && d != 0 && static_cast<float>(d) != sim::facing[g]) {
        sim::mode[g] = kModeTurn;
        sim::mode_timer[g] = cfg::turn_ticks;
        sim::turn_to[g] = static_cast<float>(d);
        sim::speed[g] = 0.0f;
        return 0;
    }
    if (edges::kind[e] == kEdgeTube) {
        sim::mode[g] = kModeClimb;
        sim::speed[g] = 0.0f;
        return 0;
    }
    // Moving along x at `speed`, whatever the slope.
    const float lx = math_max(math_abs(edges::x1[e] - edges::x0[e]), 0.001f);
    const float r = math_sign(t1 - t0);
    // route_t is a fraction of the edge: at speed 4 on an edge 200 wide in x, each step adds 0.02.
    const float m = sim::route_t[g] + r * (sim::speed[g] / lx);
    // The last test ends a segment whose two parameters coincide, which has no direction to
    // advance in.
    const bool finished = (r > 0.0f && m >= t1) || (r < 0.0f && t1 >= m) || math_abs(t1 - t0) < 0.0001f;
    sim::route_t[g] = finished ? t1 : m;
    sim::cx[g] = edge_x_at(e, sim::route_t[g]);
    sim::cy[g] = edge_y_at(e, sim::route_t[g]);
    return finished ? next_segment(g) : 0;
}

int32_t next_segment(int32_t g) {
    sim::route_k[g] += 1;
    if (sim::route_k[g] >= sim::route_n[g]) {
        // The index goes back to the last segment, so it still names a valid edge after the route
        // is done.
        sim::route_k[g] = sim::route_n[g] - 1;
        sim::route_done[g] = 1;
        sim::mode[g] = kModeIdle;
        return 1;
    }
    sim::route_t[g] = sim::route_t0[g * kRouteCap + sim::route_k[g]];
    support_edges(g);
    return 0;
}

void turn_step(int32_t g) {
    const int32_t q = sim::mode_timer[g];
    sim::mode_timer[g] = q - 1;
    // The flip falls halfway: with 12 ticks the timer reads 7 on the sixth step.
    if (q == cfg::turn_ticks / 2 + 1) flip_facing(g);
    if (sim::mode_timer[g] <= 0) sim::mode[g] = sim::route_done[g] == 1 ? kModeIdle : kModeWalk;
}

// Foot positions are kept in the mirrored frame, so negating them along with facing leaves their
// world points unchanged; settle_pose then plants the feet anew for the new facing.
void flip_facing(int32_t g) {
    sim::facing[g] = 0.0f - sim::facing[g];
    for (int32_t f = 0; f < 4; ++f) {
        const int32_t i = g * 4 + f;
        sim::foot_x[i] = 0.0f - sim::foot_x[i];
        sim::from_x[i] = 0.0f - sim::from_x[i];
        sim::to_x[i] = 0.0f - sim::to_x[i];
    }
    settle_pose(g);
}

// Returns 1 when this segment is finished, which need not be the end of the route; move_step looks
// at the mode instead.
int32_t climb_step(int32_t g) {
    const int32_t i = g * kRouteCap + sim::route_k[g];
    const int32_t e = sim::route_e[i];
    const float t0 = sim::route_t0[i];
    const float t1 = sim::route_t1[i];
    const float r = math_sign(t1 - t0);
    // Here the speed counts along the edge's length, not along x as in walk_step, because a tube
    // may have almost no width in x.
    float c = sim::route_t[g] + cfg::climb_speed * r / edge_len(e);
    const bool finished = (r > 0.0f && t1 <= c) || (r < 0.0f && t1 >= c);
    if (finished) c = t1;
    sim::route_t[g] = c;
    sim::cx[g] = edge_x_at(e, c);
    sim::cy[g] = edge_y_at(e, c);

    const float s = cfg::scale;
    // y grows downwards, so a negative product means climbing: from y0 = 300 to y1 = 100 with t
    // rising it is -200, and the nose points up at -82.
    sim::pitch[g] = (edges::y1[e] - edges::y0[e]) * (t1 - t0) < 0.0f ? -82.0f : 75.0f;
    sim::pitch_vel[g] = 0.0f;
    const float h = body_length(g) * 0.5f;
    sim::gx[g] = sim::cx[g] * sim::facing[g] - h * math_cos(sim::pitch[g]);
    sim::hip_y[g] = sim::cy[g] - s * 18.0f - h * math_sin(sim::pitch[g]);
    sim::head_a[g] = 0.0f;
    ears_tail_step(g);

    if (finished) {
        const int32_t ended = next_segment(g);
        sim::mode[g] = ended == 1 ? kModeIdle : kModeWalk;
        const int32_t d = route_dir(g, sim::route_k[g]);
        // Facing is set directly, so walk_step finds it already right and starts no turn; it must
        // precede settle_pose, which mirrors by it.
        if (d != 0) sim::facing[g] = static_cast<float>(d);
        // next_segment refreshes the support edges only when the route goes on; this call covers
        // its end as well.
        support_edges(g);
        settle_pose(g);
    }
    return finished ? 1 : 0;
}
