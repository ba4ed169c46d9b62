// Posture: hip height, body pitch and head angle eased towards targets set by
// the ground under the feet and the pose override; ears and tail on springs.
#include "sim/sim_internal.h"

namespace {

// The ground of a pair of feet: each foot's landing ground while it swings,
// else its own height; blended from the lower towards the higher one.
float pair_ground(int32_t g, int32_t fa, int32_t fb) {
    float y[2];
    const int32_t feet[2] = {fa, fb};
    for (int32_t j = 0; j < 2; ++j) {
        const int32_t i = g * 4 + feet[j];
        // A swinging foot counts with the ground where it will land, so the body starts to adjust
        // before touchdown.
        y[j] = foot_planted(i) ? foot_pos_y(i) : ground_y(g, sim::to_x[i]);
    }
    // y grows downwards, so the larger value is the lower foot. With feet at 100 and 80 and a
    // blend of 0.25 the result would be 95.
    const float lower = math_max(y[0], y[1]);
    const float higher = math_min(y[0], y[1]);
    return lower + (higher - lower) * cfg::girdle_blend;
}

// The highest hip (or shoulder) that still lets every planted, not held foot
// of the pair be reached; -100000 without such feet.
float reach_limit(int32_t g, int32_t fa, int32_t fb, float joint_x) {
    float limit = -100000.0f;
    bool any = false;
    const int32_t feet[2] = {fa, fb};
    for (int32_t j = 0; j < 2; ++j) {
        const int32_t f = feet[j];
        const int32_t i = g * 4 + f;
        if (!foot_planted(i) || foot_held(i)) continue;
        // Only 0.9 of the leg's reach is used, so a leg at this limit is still a little bent.
        const float r90 = 0.9f * leg_reach(f);
        const float dx = foot_pos_x(i) - joint_x;
        // The joint's height above the ankle is the upright side of a right triangle: with r90 =
        // 10 and dx = 6 it is 8. A foot too far off in x gives 0, which puts the joint level with
        // the ankle.
        const float v = foot_pos_y(i) - ankle_height(f) - math_sqrt(math_clamp(r90 * r90 - dx * dx, 0.0f, 100000.0f));
        // The larger y is the lower limit, so the most demanding foot of the pair decides.
        if (!any || v > limit) limit = v;
        any = true;
    }
    return limit;
}

}  // namespace

// Works out targets for hip height, pitch and head, then moves each part of the way there. Needs
// gx and the feet of this step; pose_rig draws from the results.
void posture_step(int32_t g) {
    const float s = cfg::scale;
    const float len = body_length(g);
    const float hg = pair_ground(g, 0, 1);
    const float fg = pair_ground(g, 2, 3);
    const float cp = math_cos(sim::pitch[g]);
    const float hind_limit = reach_limit(g, 0, 1, sim::gx[g] + 2.0f * s * cp);
    const float fore_limit = reach_limit(g, 2, 3, sim::gx[g] + (len - 3.0f * s) * cp);
    // The hip joint hangs 7 * scale below the pelvis, so the limit is shifted by that much. The
    // maximum takes the lower of standing height and reach; a pair without a usable foot returns a
    // hugely negative limit and so has no say.
    float f = math_max(hind_limit - 7.0f * s, hg - cfg::hip_height * s);
    const float o = math_max(fore_limit - 6.0f * s, fg - cfg::chest_height * s);
    // With both hind feet in the air the hips rise in an arc, highest when foot 0 is halfway
    // through its swing.
    if (!foot_planted(g * 4) && !foot_planted(g * 4 + 1)) {
        f = f - cfg::bound_lift * s * math_sin(180.0f * sim::swing[g * 4]);
    }
    const float u = math_clamp(math_atan2(o - f, len), 0.0f - cfg::pitch_limit, cfg::pitch_limit);
    // The offset of 37 ticks per gerbil keeps their swaying out of step.
    const float w = static_cast<float>(sim::tick + 37 * g);
    float a;
    float b;
    const int32_t pose = sim::pose_override[g];
    if (pose == kPoseSitUp) {
        a = -48.0f;
        f = hg - 15.0f * s;
        b = 30.0f + 6.0f * math_sin(40.0f * w);
    } else if (pose == kPoseRearUp) {
        a = -56.0f;
        f = hg - 14.0f * s;
        b = 35.0f + 8.0f * math_sin(3.0f * w);
    } else if (pose == kPoseGnaw) {
        a = u + 6.0f;
        b = 22.0f + 9.0f * math_sin(28.0f * w);
    } else if (pose == kPoseRoll) {
        a = u + 14.0f * math_sin(16.0f * w);
        f = f + 3.0f * s;
        b = 12.0f * math_sin(22.0f * w);
    } else {
        a = u;
        const float idle = sim::speed[g] < 0.2f ? 7.0f * math_sin(9.0f * w) : 0.0f;
        // The head angle is relative to the body, so this takes back 0.7 of the tilt: a pitch of
        // 20 gives -14 and leaves the head 6 degrees off level. The slow nod is added only when
        // almost standing.
        b = 0.0f - a * 0.7f + idle;
    }
    sim::hip_y[g] = sim::hip_y[g] + (f - sim::hip_y[g]) * 0.3f;
    // The upright poses aim at -48 and -56 degrees, so they get a wider limit of their own.
    const float lim = pose == kPoseSitUp || pose == kPoseRearUp ? 65.0f : cfg::pitch_limit;
    const float old = sim::pitch[g];
    const float pitch = math_clamp(old + (a - old) * 0.3f, 0.0f - lim, lim);
    // The change after clamping is what drives the ears and tail, so it must be stored before
    // ears_tail_step runs.
    sim::pitch_vel[g] = pitch - old;
    sim::pitch[g] = pitch;
    sim::head_a[g] =
        sim::head_a[g] + (math_clamp(b, 0.0f - cfg::head_limit, cfg::head_limit) - sim::head_a[g]) * 0.2f;
    ears_tail_step(g);
}

void ears_tail_step(int32_t g) {
    const float b = sim::speed[g] * math_sin(static_cast<float>(sim::tick) * 24.0f);
    const float pv = sim::pitch_vel[g];
    // A damped spring: 0.08 pulls the ear back to rest, pitching pushes it the other way, running
    // shakes it, and 0.82 drains the motion.
    sim::ear_v[g] = (((sim::ear_v[g] + (0.0f - sim::ear_a[g]) * 0.08f) - pv * 1.5f) + b * 0.6f) * 0.82f;
    sim::ear_a[g] = math_clamp(sim::ear_a[g] + sim::ear_v[g], cfg::ear_lo, cfg::ear_hi);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t k = g * 3 + i;
        const float n = static_cast<float>(i + 1);
        float v = sim::tail_vel[k];
        const float off = sim::tail_off[k];
        // Pushes grow with n, 1 at the root to 3 at the tip, while the pull back is the same, so
        // the tip swings widest.
        v = ((v + (0.0f - off) * 0.06f) + ((0.0f - (pv * 0.5f) * n) + (b * 0.35f) * n)) * 0.86f;
        sim::tail_vel[k] = v;
        sim::tail_off[k] = math_clamp(v + off, 0.0f - cfg::tail_limit, cfg::tail_limit);
    }
}
