// The shared 18-bone skeleton: setup, forward kinematics, and posing it for
// one gerbil (body from its slots, legs by two-bone inverse kinematics
// towards its feet, or the climbing cycle on a tube).
#include <bit>
#include <initializer_list>

#include "sim/sim_internal.h"

namespace {

constexpr int32_t kMaxBones = 24;

constexpr float kTailLength[6] = {10.943f, 14.172f, 11.093f, 11.454f, 13.053f, 13.019f};

float tail_length(int32_t g) {
    const int32_t look = sim::look[g];
    return look >= 0 && look < 6 ? kTailLength[look] : kTailLength[0];
}

// Keeps the bone's local angle, moves its origin.
void set_local_position(int32_t bone, float x, float y) {
    if (bone < 0 || bone >= rig::count || bone >= kMaxBones) return;
    rig_set_local(bone, x, y, bones::local_angle[bone]);
}

// Keeps the bone's origin, turns it.
void set_local_angle(int32_t bone, float angle) {
    if (bone < 0 || bone >= rig::count || bone >= kMaxBones) return;
    rig_set_local(bone, bones::local_x[bone], bones::local_y[bone], angle);
}

// Degrees v brought into lo..hi, measured around the middle of the range.
float clamp_angle(float v, float lo, float hi) {
    const float m = (lo + hi) * 0.5f;
    return math_clamp(m + math_wrap180(v - m), lo, hi);
}

float arccos(float x) {
    const float c = math_clamp(x, -1.0f, 1.0f);
    return math_atan2(math_sqrt(1.0f - c * c), c);
}

// The world angle of a bone's parent, read from the parent itself. (A bone's
// world angle minus its local angle equals it only up to rounding, and that
// rounding would carry the previously posed gerbil's angles into this pose.)
// A root's frame has no parent bone: its own world angle less its local one.
float parent_world_angle(int32_t bone) {
    const int32_t p = bones::parent[bone];
    if (p < 0 || p >= bone) return bones::world_angle[bone] - bones::local_angle[bone];
    return bones::world_angle[p];
}

// A point (u, v) in a bone's frame, in the rig's frame.
void bone_point(int32_t bone, float u, float v, float* x, float* y) {
    const float a = bones::world_angle[bone];
    const float c = math_cos(a);
    const float sn = math_sin(a);
    *x = bones::world_x[bone] + u * c - v * sn;
    *y = bones::world_y[bone] + u * sn + v * c;
}

void hind_foot_angle(int32_t g, int32_t f, int32_t bone) {
    if (bone >= rig::count) return;
    const int32_t i = g * 4 + f;
    const float lift = foot_planted(i) ? 0.0f : 18.0f * math_sin(180.0f * sim::swing[i]);
    const float slope = ground_slope(g, foot_pos_x(i));
    const float parent = parent_world_angle(bone);
    const float rest = cfg::foot_rest;
    set_local_angle(bone, rest + math_clamp(math_wrap180(slope + lift - parent - rest), 0.0f - cfg::foot_limit,
                                            cfg::foot_limit));
}

}  // namespace

void rig_setup() {
    rig::count = 0;
    rig_add_bone(-1, 0.0f, 0.0f, 0.0f);      // 0 pelvis
    rig_add_bone(0, 30.0f, 0.0f, 0.0f);      // 1 shoulder girdle
    rig_add_bone(1, 0.0f, 0.0f, 0.0f);       // 2 head
    rig_add_bone(2, 0.0f, 0.0f, 0.0f);       // 3 far ear
    rig_add_bone(2, 0.0f, 0.0f, 0.0f);       // 4 near ear
    rig_add_bone(0, 0.0f, 0.0f, -172.0f);    // 5 tail root
    rig_add_bone(5, 0.0f, 0.0f, 9.0f);       // 6 tail middle
    rig_add_bone(6, 0.0f, 0.0f, 9.0f);       // 7 tail tip
    rig_add_bone(0, 0.0f, 0.0f, 60.0f);      // 8 near hind hip
    rig_add_bone(8, 0.0f, 0.0f, 110.0f);     // 9 near hind knee
    rig_add_bone(9, 0.0f, 0.0f, 0.0f);       // 10 near hind foot
    rig_add_bone(0, 0.0f, 0.0f, 60.0f);      // 11 far hind hip
    rig_add_bone(11, 0.0f, 0.0f, 110.0f);    // 12 far hind knee
    rig_add_bone(12, 0.0f, 0.0f, 0.0f);      // 13 far hind foot
    rig_add_bone(1, 0.0f, 0.0f, 140.0f);     // 14 near fore shoulder
    rig_add_bone(14, 0.0f, 0.0f, -100.0f);   // 15 near fore elbow
    rig_add_bone(1, 0.0f, 0.0f, 140.0f);     // 16 far fore shoulder
    rig_add_bone(16, 0.0f, 0.0f, -100.0f);   // 17 far fore elbow
}

int32_t rig_add_bone(int32_t parent, float x, float y, float angle) {
    const int32_t n = rig::count;
    if (n < 0 || n > kMaxBones - 1 || parent < -1 || parent >= n) return -1;
    const float a = math_wrap180(angle);
    bones::parent[n] = parent;
    bones::rest_x[n] = x;
    bones::rest_y[n] = y;
    bones::rest_angle[n] = a;
    bones::local_x[n] = x;
    bones::local_y[n] = y;
    bones::local_angle[n] = a;
    bones::world_x[n] = 0.0f;
    bones::world_y[n] = 0.0f;
    bones::world_angle[n] = 0.0f;
    rig::count = n + 1;
    return n;
}

int32_t rig_set_local(int32_t bone, float x, float y, float angle) {
    if (bone < 0 || bone >= rig::count || bone > kMaxBones - 1) return 0;
    bones::local_x[bone] = x;
    bones::local_y[bone] = y;
    bones::local_angle[bone] = math_wrap180(angle);
    return 1;
}

namespace {

// The cosine and sine of the frames bones hang from (each bone's world angle,
// and the rig's own frame for the roots), kept for one pose across its
// solves: a frame whose angle has the same bits as when they were worked out
// gives the same values again.
struct FrameTrig {
    static constexpr int32_t kRootFrame = kMaxBones;
    uint32_t angle_bits[kMaxBones + 1];
    float cosine[kMaxBones + 1];
    float sine[kMaxBones + 1];
    bool known[kMaxBones + 1] = {};

    void of(int32_t frame, float angle, float* c, float* sn) {
        const uint32_t bits = std::bit_cast<uint32_t>(angle);
        if (!known[frame] || angle_bits[frame] != bits) {
            angle_bits[frame] = bits;
            cosine[frame] = math_cos(angle);
            sine[frame] = math_sin(angle);
            known[frame] = true;
        }
        *c = cosine[frame];
        *sn = sine[frame];
    }
};

// Forward kinematics over the bones whose bit is set in `which`, and, with
// `and_below`, every bone hanging from one of them; the others keep the
// world transform the last solve gave them. Returns 0, changing nothing,
// when the rig is malformed.
int32_t place_bones(uint32_t which, bool and_below, float rx, float ry, float ra, FrameTrig& trig) {
    const int32_t n = rig::count;
    if (n < 0 || n > kMaxBones) return 0;
    for (int32_t j = 0; j < n; ++j) {
        if (bones::parent[j] < -1 || bones::parent[j] >= j) return 0;
    }
    uint32_t placed = 0;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t p = bones::parent[j];
        const uint32_t bit = 1u << j;
        const bool below_placed = and_below && p >= 0 && (placed & (1u << p)) != 0;
        if ((which & bit) == 0 && !below_placed) continue;
        placed |= bit;
        float bx = rx;
        float by = ry;
        float a;
        int32_t frame = FrameTrig::kRootFrame;
        if (p < 0) {
            a = math_wrap180(ra);
        } else {
            bx = bones::world_x[p];
            by = bones::world_y[p];
            a = bones::world_angle[p];
            frame = p;
        }
        float c;
        float sn;
        trig.of(frame, a, &c, &sn);
        bones::world_x[j] = bx + bones::local_x[j] * c - sn * bones::local_y[j];
        bones::world_y[j] = by + sn * bones::local_x[j] + bones::local_y[j] * c;
        bones::world_angle[j] = math_wrap180(a + bones::local_angle[j]);
    }
    return 1;
}

constexpr uint32_t kEveryBone = (1u << kMaxBones) - 1u;
constexpr uint32_t bone_bits(std::initializer_list<int32_t> list) {
    uint32_t bits = 0;
    for (int32_t b : list) bits |= 1u << b;
    return bits;
}

// The skeleton rig_setup builds, bone by bone: each bone's parent.
constexpr int32_t kSkeletonParents[18] = {-1, 0, 1, 2, 2, 0, 5, 6, 0, 8, 9, 0, 11, 12, 1, 14, 1, 16};

bool standard_skeleton() {
    if (rig::count != 18) return false;
    for (int32_t j = 0; j < 18; ++j) {
        if (bones::parent[j] != kSkeletonParents[j]) return false;
    }
    return true;
}

}  // namespace

int32_t rig_solve(float rx, float ry, float ra) {
    FrameTrig trig;
    return place_bones(kEveryBone, false, rx, ry, ra, trig);
}

void leg_solve(int32_t r, int32_t k, float upper, float lower, float tx, float ty, float bend, float lo1,
               float hi1, float lo2, float hi2) {
    if (r < 0 || r >= rig::count || k < 0 || k >= rig::count) return;
    const float rx = bones::world_x[r];
    const float ry = bones::world_y[r];
    const float dx = tx - rx;
    const float dy = ty - ry;
    const float reach =
        math_clamp(math_sqrt(dx * dx + dy * dy), math_abs(upper - lower) + 0.5f, upper + lower - 0.01f);
    const float g = math_atan2(dy, dx);
    const float inner = arccos((upper * upper + reach * reach - lower * lower) / (upper * 2.0f * reach));
    const float parent = parent_world_angle(r);
    const float up = clamp_angle((bend < 0.0f ? g + inner : g - inner) - parent, lo1, hi1);
    const float m = parent + up;
    const float knee_x = rx + upper * math_cos(m);
    const float knee_y = ry + upper * math_sin(m);
    const float end_x = rx + reach * math_cos(g);
    const float end_y = ry + reach * math_sin(g);
    const float u = math_atan2(end_y - knee_y, end_x - knee_x);
    const float knee = clamp_angle(u - m, lo2, hi2);
    rig_set_local(r, bones::local_x[r], bones::local_y[r], up);
    rig_set_local(k, bones::local_x[k], bones::local_y[k], knee);
}

void pose_rig(int32_t g) {
    const float s = cfg::scale;
    const float tail = tail_length(g) * s;
    const int32_t tb = g * 3;
    rig_set_local(1, body_length(g), 0.0f, 0.0f);
    rig_set_local(2, 3.0f * s, -3.0f * s, sim::head_a[g]);
    rig_set_local(3, 0.5f * s, -11.6f * s, 0.7f * sim::ear_a[g] - 8.0f);
    rig_set_local(4, 4.0f * s, -11.2f * s, sim::ear_a[g]);
    rig_set_local(5, -9.0f * s, 2.0f * s, 0.0f - math_min(sim::pitch[g], 0.0f) * 0.85f - 172.0f + sim::tail_off[tb]);
    rig_set_local(6, tail, 0.0f, 9.0f + sim::tail_off[tb + 1]);
    rig_set_local(7, tail, 0.0f, 9.0f + sim::tail_off[tb + 2]);
    set_local_position(8, 2.0f * s, 7.0f * s);
    set_local_position(9, 8.0f * s, 0.0f);
    set_local_position(10, 7.5f * s, 0.0f);
    set_local_position(11, 2.0f * s, 7.0f * s);
    set_local_position(12, 8.0f * s, 0.0f);
    set_local_position(13, 7.5f * s, 0.0f);
    set_local_position(14, -3.0f * s, 6.0f * s);
    set_local_position(15, 7.0f * s, 0.0f);
    set_local_position(16, -3.0f * s, 6.0f * s);
    set_local_position(17, 7.0f * s, 0.0f);
    const float rx = sim::gx[g];
    const float ry = sim::hip_y[g];
    const float ra = sim::pitch[g];
    FrameTrig trig;

    if (sim::mode[g] == kModeClimb) {
        // The climbing cycle sets every limb angle from the step alone, so
        // one solve places the whole rig.
        const float t = static_cast<float>(sim::tick) * 30.0f;
        set_local_angle(8, 55.0f + 25.0f * math_sin(t));
        set_local_angle(11, 55.0f + 25.0f * math_sin(t + 180.0f));
        set_local_angle(9, 120.0f);
        set_local_angle(12, 120.0f);
        set_local_angle(10, -150.0f);
        set_local_angle(13, -150.0f);
        set_local_angle(14, 120.0f + 30.0f * math_sin(t + 90.0f));
        set_local_angle(16, 120.0f + 30.0f * math_sin(t + 270.0f));
        set_local_angle(15, -70.0f);
        set_local_angle(17, -70.0f);
        place_bones(kEveryBone, false, rx, ry, ra, trig);
        return;
    }

    // The legs reach for the feet from where the hips and shoulders are:
    // first place the trunk, head, ears, tail and the limb roots (the joints
    // below the roots are placed once the legs are turned). A rig that is not
    // the standard skeleton is placed whole.
    const bool standard = standard_skeleton();
    place_bones(standard ? bone_bits({0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 14, 16}) : kEveryBone, false, rx, ry, ra, trig);
    const int32_t fb = g * 4;
    const float heel = cfg::heel_off * s;
    const float paw = cfg::paw_off * s;
    leg_solve(11, 12, 8.0f * s, 7.5f * s, foot_pos_x(fb + 1), foot_pos_y(fb + 1) - heel, 1.0f, cfg::thigh_lo,
              cfg::thigh_hi, cfg::knee_lo, cfg::knee_hi);
    leg_solve(8, 9, 8.0f * s, 7.5f * s, foot_pos_x(fb + 0), foot_pos_y(fb + 0) - heel, 1.0f, cfg::thigh_lo,
              cfg::thigh_hi, cfg::knee_lo, cfg::knee_hi);
    float bx = foot_pos_x(fb + 3);
    float by = foot_pos_y(fb + 3) - paw;
    float ax = foot_pos_x(fb + 2);
    float ay = foot_pos_y(fb + 2) - paw;
    if (sim::hold_fore[g] == 1 && rig::count > 2) {
        // Held paws: in front of the chest when rearing up, else at the mouth.
        if (sim::pose_override[g] == kPoseRearUp) {
            bone_point(1, 2.0f * s, 9.0f * s, &bx, &by);
            bone_point(1, 4.0f * s, 9.0f * s, &ax, &ay);
        } else {
            bone_point(2, 11.0f * s, 7.0f * s, &bx, &by);
            bone_point(2, 13.0f * s, 7.0f * s, &ax, &ay);
        }
    }
    leg_solve(16, 17, 7.0f * s, 7.5f * s, bx, by, -1.0f, cfg::shoulder_lo, cfg::shoulder_hi, cfg::elbow_lo,
              cfg::elbow_hi);
    leg_solve(14, 15, 7.0f * s, 7.5f * s, ax, ay, -1.0f, cfg::shoulder_lo, cfg::shoulder_hi, cfg::elbow_lo,
              cfg::elbow_hi);
    // Only the limbs turned since then move: place them and what hangs from
    // them, and leave the trunk, head and tail as they are.
    place_bones(bone_bits({8, 9, 11, 12, 14, 15, 16, 17}), true, rx, ry, ra, trig);
    hind_foot_angle(g, 0, 10);
    hind_foot_angle(g, 1, 13);
    place_bones(bone_bits({10, 13}), true, rx, ry, ra, trig);
}
