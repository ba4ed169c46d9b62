// The four feet of a gerbil: planting, swinging and deciding when and where
// each steps, with reference to the leg joints of the freshly posed rig.
// Feet 0 and 1 are the hind pair, 2 and 3 the fore pair; x is in the
// gerbil's facing frame, y in world coordinates.
#include "sim/sim_internal.h"

namespace {

// Leg root and knee bones of each foot.
constexpr int32_t kRootBone[4] = {8, 11, 14, 16};
constexpr int32_t kKneeBone[4] = {9, 12, 15, 17};

bool is_hind(int32_t f) { return f < 2; }

// The foot's anchor: its leg root joint's frame x, 3 s behind it for a hind foot.
float anchor_x(int32_t f) {
    const float jx = bones::world_x[kRootBone[f]];
    return is_hind(f) ? jx - 3.0f * cfg::scale : jx;
}

// Tells how badly a planted foot wants to step: above 0 it should, and pair_step takes the larger
// of two. Standing, it is the distance from the anchor beyond 2.5 s, so at scale 2 a foot 7 away
// gives 2 and one 3 away gives -2. Moving, it is how far the foot lags beyond the allowed trail.
float step_need(int32_t g, int32_t f) {
    const int32_t i = g * 4 + f;
    const float s = cfg::scale;
    const float x = foot_pos_x(i);
    const float delta = x - anchor_x(f);
    const float speed = sim::speed[g];
    if (speed <= 0.1f) return math_abs(delta) - 2.5f * s;
    const float jx = bones::world_x[kRootBone[f]];
    const float jy = bones::world_y[kRootBone[f]];
    const float v = (foot_pos_y(i) - ankle_height(f)) - jy;
    const float reach = leg_reach(f);
    const float r92 = 0.92f * reach;
    // How far the foot may be from the leg root horizontally at 92 percent of the leg's length:
    // with r92 10 and v 6 it is 8. The clamp avoids the root of a negative number when v alone
    // exceeds r92.
    const float h = math_sqrt(math_clamp(r92 * r92 - v * v, 0.0f, 100000.0f));
    // The distance the body covers during a swing is taken off, so the foot lifts before it is out
    // of reach.
    const float trail = math_clamp(h - speed * swing_ticks(g), 0.0f, stride_length(g) * 0.5f);
    const float dx = x - jx;
    const bool over = math_sqrt(dx * dx + v * v) > r92 || sim::gap[i] > 1.5f;
    float need = 0.0f - delta - trail;
    // An overstretched foot must end with a need above 0, or pair_step would leave it down. The
    // floor is higher for a foot behind the anchor, at least 0.01, than for one ahead, 0.005.
    if (over && delta <= 0.0f && need < 0.01f) need = 0.0f - delta + 0.01f;
    if (over && delta > 0.0f && need < 0.005f) need = 0.005f;
    return need;
}

float step_target(int32_t g, int32_t f) {
    const float a = anchor_x(f);
    const float speed = sim::speed[g];
    if (speed <= 0.1f) return a;
    const float dur = swing_ticks(g);
    const float x = a + speed * dur + stride_length(g) * (is_hind(f) ? 0.35f : 0.2f);
    const float jx = bones::world_x[kRootBone[f]];
    const float jy = bones::world_y[kRootBone[f]];
    const float v = ground_y(g, x) - ankle_height(f) - jy;
    const float r90 = 0.9f * leg_reach(f);
    const float h = math_sqrt(math_clamp(r90 * r90 - v * v, 0.0f, 100000.0f));
    // The body moves on during the swing, so the limit is measured from where the leg root will be
    // at landing.
    return math_min(x, jx + speed * dur + 0.8f * h);
}

// Looks one tick ahead for a trailing foot: the body moves on by its speed, so the foot falls that
// much further behind. A foot level with or ahead of its leg root does not count.
bool overreaching(int32_t g, int32_t f) {
    const int32_t i = g * 4 + f;
    const float dx = foot_pos_x(i) - bones::world_x[kRootBone[f]];
    if (dx >= 0.0f) return false;
    const float dx2 = dx - sim::speed[g];
    const float v = foot_pos_y(i) - ankle_height(f) - bones::world_y[kRootBone[f]];
    return math_sqrt(dx2 * dx2 + v * v) > 0.94f * leg_reach(f);
}

void pair_step(int32_t g, int32_t fa, int32_t fb) {
    const int32_t ia = g * 4 + fa;
    const int32_t ib = g * 4 + fb;
    const bool pa = foot_planted(ia);
    const bool pb = foot_planted(ib);
    const float s = cfg::scale;
    const bool hind = is_hind(fa);
    const bool bounding = gait_blend(g) > cfg::bound_mix;
    if (!pa && !pb) return;
    if (pa && pb) {
        const float na = step_need(g, fa);
        const float nb = step_need(g, fb);
        const int32_t f = nb > na ? fb : fa;
        const float need = nb > na ? nb : na;
        if (need <= 0.0f) return;
        start_swing(g, f, step_target(g, f));
        if (hind && bounding) {
            const int32_t partner = f == fa ? fb : fa;
            start_swing(g, partner, step_target(g, partner) - 3.0f * s);
        }
        return;
    }
    const int32_t air = pa ? fb : fa;
    const int32_t grounded = pa ? fa : fb;
    const int32_t ai = g * 4 + air;
    const int32_t gi = g * 4 + grounded;
    const float p = sim::swing[ai];
    const float q = sim::swing_rate[ai];
    // Ticks left until the airborne foot lands: at progress 0.4 and rate 0.1 that is 6. Giving the
    // other foot the rate 1 / rest makes both land together, and it must be set after start_swing,
    // which writes a rate of its own.
    const float rest = (1.0f - p) / q;
    if (hind && bounding) {
        if (step_need(g, grounded) > 0.0f && p < 0.6f) {
            start_swing(g, grounded, sim::to_x[ai] - 3.0f * s);
            sim::swing_rate[gi] = 1.0f / rest;
        }
        return;
    }
    // Here one foot normally stays down until the other lands, and lifts early only if its leg is
    // about to overstretch. The hind feet then land together, the fore feet one tick apart.
    if (!(sim::speed[g] > 0.1f) || !overreaching(g, grounded)) return;
    if (hind) {
        start_swing(g, grounded, sim::to_x[ai] - 3.0f * s);
        sim::swing_rate[gi] = 1.0f / rest;
    } else {
        start_swing(g, grounded, step_target(g, grounded));
        sim::swing_rate[gi] = 1.0f / (rest + 1.0f);
        sim::suspended[g] = 1;
    }
}

}  // namespace

float gait_blend(int32_t g) {
    return math_clamp((sim::speed[g] - cfg::walk_speed) / (cfg::dash_speed - cfg::walk_speed), 0.0f, 1.0f);
}

float stride_length(int32_t g) {
    return (cfg::stride + (cfg::dash_stride - cfg::stride) * gait_blend(g)) * cfg::scale;
}

float swing_ticks(int32_t g) { return cfg::step_ticks + (cfg::dash_step_ticks - cfg::step_ticks) * gait_blend(g); }

// A negative swing marks a planted foot; from 0 up to 1 it is the progress through the air.
bool foot_planted(int32_t i) { return sim::swing[i] < 0.0f; }

bool foot_held(int32_t i) { return i % 4 >= 2 && sim::hold_fore[i / 4] == 1; }

// A foot planted on a plank is kept as a place along it, and its position is worked out from that
// so it follows the plank. foot_x is not updated meanwhile, so positions must be read through this
// function and foot_pos_y.
float foot_pos_x(int32_t i) {
    const int32_t g = i / 4;
    const int32_t plank = sim::riding[g];
    if (foot_planted(i) && sim::foot_on_plank[i] == 1 && plank >= 0) {
        return sim::facing[g] * plank_x(plank, sim::foot_d[i]);
    }
    return sim::foot_x[i];
}

float foot_pos_y(int32_t i) {
    const int32_t plank = sim::riding[i / 4];
    if (foot_planted(i) && sim::foot_on_plank[i] == 1 && plank >= 0) return plank_y(plank, sim::foot_d[i]);
    return sim::foot_y[i];
}

float ankle_height(int32_t f) { return (is_hind(f) ? cfg::heel_off : cfg::paw_off) * cfg::scale; }

float leg_reach(int32_t f) { return (is_hind(f) ? 15.5f : 14.5f) * cfg::scale; }

void plant_foot(int32_t i, float x) {
    const int32_t g = i / 4;
    sim::foot_x[i] = x;
    sim::foot_y[i] = ground_y(g, x);
    sim::swing[i] = -1.0f;
    sim::gap[i] = 0.0f;
    const int32_t plank = sim::riding[g];
    const float wx = x * sim::facing[g];
    if (sim::ground_kind[g] == kGroundEdges && plank >= 0 && over_plank(plank, wx) != 0) {
        sim::foot_on_plank[i] = 1;
        sim::foot_d[i] = plank_d(plank, wx);
    } else {
        sim::foot_on_plank[i] = 0;
        sim::foot_d[i] = 0.0f;
    }
}

void start_swing(int32_t g, int32_t f, float target) {
    const int32_t i = g * 4 + f;
    // Read before foot_on_plank is cleared, because afterwards these would return the old foot_x
    // and foot_y.
    const float x = foot_pos_x(i);
    const float y = foot_pos_y(i);
    sim::from_x[i] = x;
    sim::from_y[i] = y;
    sim::foot_x[i] = x;
    sim::foot_y[i] = y;
    sim::foot_on_plank[i] = 0;
    sim::to_x[i] = target;
    sim::swing[i] = 0.0f;
    sim::swing_rate[i] = 1.0f / swing_ticks(g);
}

// Moves the airborne feet first and only then lets the pairs choose steps, so a foot that lands
// this tick already counts as planted.
void feet_step(int32_t g) {
    const float s = cfg::scale;
    for (int32_t f = 0; f < 4; ++f) {
        const int32_t i = g * 4 + f;
        if (foot_planted(i)) continue;
        sim::swing[i] = sim::swing[i] + sim::swing_rate[i];
        if (sim::swing[i] >= 1.0f) {
            plant_foot(i, sim::to_x[i]);
            continue;
        }
        const float u = sim::swing[i];
        // Eases the start and end of the swing: at u 0.25, w is about 0.156. The lift below is a
        // sine arch, 0 at both ends and highest at u 0.5, subtracted because y grows downwards.
        const float w = (u * u) * (3.0f - 2.0f * u);
        sim::foot_x[i] = sim::from_x[i] + w * (sim::to_x[i] - sim::from_x[i]);
        sim::foot_y[i] = sim::from_y[i] + w * (ground_y(g, sim::to_x[i]) - sim::from_y[i]) -
                         (cfg::lift * s) * math_sin(u * 180.0f);
    }
    if (foot_planted(g * 4 + 2) && foot_planted(g * 4 + 3)) sim::suspended[g] = 0;
    pair_step(g, 0, 1);
    if (sim::hold_fore[g] != 1) pair_step(g, 2, 3);
}

// Measures how far the posed leg misses its foot: the point 7.5 s beyond the knee against the
// ankle, as x error plus y error. Errors of 1 and 0.8 give 1.8, which step_need treats as
// overstretched. Returns the worst gap; airborne and held feet count as 0.
float update_gaps(int32_t g) {
    const float s = cfg::scale;
    float strain = 0.0f;
    for (int32_t f = 0; f < 4; ++f) {
        const int32_t i = g * 4 + f;
        if (!foot_planted(i) || foot_held(i)) {
            sim::gap[i] = 0.0f;
            continue;
        }
        const int32_t knee = kKneeBone[f];
        const float a = bones::world_angle[knee];
        const float ex = bones::world_x[knee] + 7.5f * s * math_cos(a);
        const float ey = bones::world_y[knee] + 7.5f * s * math_sin(a);
        sim::gap[i] = math_abs(ex - foot_pos_x(i)) + math_abs(ey - (foot_pos_y(i) - ankle_height(f)));
        if (sim::gap[i] > strain) strain = sim::gap[i];
    }
    return strain;
}
