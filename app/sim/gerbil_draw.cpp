// Drawing a gerbil: the side view, a puppet of part sprites hung on the
// posed rig, or the front view of a gerbil turned towards the player. Each
// gerbil is one sprite run of its own.
#include "sim/sim_internal.h"
#include "ui/camera.h"
#include "ui/world_draw.h"

namespace {

constexpr int32_t kPartCell = 192;    // pixels of one cell of a part sheet
constexpr int32_t kPartColumns = 10;  // cells per row
constexpr int32_t kOutline = 18;      // part p's outline is cell p + 18

// Must match what draw_side pushes: an outline and a fill for 17 pieces, 3 for each hind leg and
// the tail, 2 for each fore leg, then the trunk, two ears and the head.
constexpr int32_t kSideSprites = 34;
// draw_front pushes two ears and a body in each of two passes, then two sprites for the head.
constexpr int32_t kFrontSprites = 8;

constexpr int32_t kTintGrey = tint_rgba(0xA6A4A4FFu);
constexpr int32_t kTintGhost = tint_rgba(0xFFFFFF60u);

// Parts.
constexpr int32_t kPartTrunk = 0;
constexpr int32_t kPartHead = 1;
constexpr int32_t kPartHeadBlink = 2;
constexpr int32_t kPartHeadChew = 3;
constexpr int32_t kPartEar = 4;
constexpr int32_t kPartFrontBody = 13;
constexpr int32_t kPartFrontBodyRearing = 14;
constexpr int32_t kPartFrontHead = 15;
constexpr int32_t kPartFrontHeadBlink = 16;
constexpr int32_t kPartFrontEar = 17;

struct Bone {
    int8_t bone;
    int8_t part;
};

// A group of bones drawn together: all outlines, then all fills.
struct Group {
    Bone bones[3];
    int32_t count;
    bool grey;
};

constexpr Group kFarHind = {{{11, 8}, {12, 9}, {13, 10}}, 3, true};
constexpr Group kFarFore = {{{16, 11}, {17, 12}, {0, 0}}, 2, true};
constexpr Group kTail = {{{7, 7}, {6, 6}, {5, 5}}, 3, false};
constexpr Group kNearHind = {{{8, 8}, {9, 9}, {10, 10}}, 3, false};
constexpr Group kNearFore = {{{14, 11}, {15, 12}, {0, 0}}, 2, false};
constexpr Group kFarEar = {{{3, kPartEar}, {0, 0}, {0, 0}}, 1, true};
constexpr Group kNearEar = {{{4, kPartEar}, {0, 0}, {0, 0}}, 1, false};

// True for 7 ticks in 190, worked out from the tick so that no random draw is used. Gerbil 0
// blinks at ticks 0 to 6, gerbil 1 at 120 to 126.
bool blinking(int32_t g) { return (70 * g + sim::tick) % 190 < 7; }

// What the side view of gerbil g needs to place its sprites.
struct SideView {
    int32_t g;
    int32_t handle;
    float f;      // scale of a 192-pixel cell to world units
    float q;      // horizontal squash
    float facing;
    float zoom;
};

// Hangs a sheet cell on a bone's joint. The rig's x is in the facing frame, so facing turns it
// into world x, and q then squeezes it towards the gerbil's centre: with cx 100, a joint at 120
// and q 0.5 it lands at 110.
void push_part(const SideView& v, int32_t bone, int32_t cell, int32_t tint, float pivot_x) {
    const float size = 192.0f * v.f;
    const float wx = sim::cx[v.g] + (v.facing * rig::bones::world_x[bone] - sim::cx[v.g]) * v.q;
    const ScreenPoint p = world_to_screen(wx, rig::bones::world_y[bone]);
    const float pivot_y = 96.0f * v.f;
    const float angle = rig::bones::world_angle[bone];
    const float src_x = static_cast<float>((cell % kPartColumns) * kPartCell);
    const float src_y = static_cast<float>((cell / kPartColumns) * kPartCell);
    // A negative x scale mirrors the sprite when the gerbil faces left, and the angle changes sign
    // to match.
    scene_push(v.handle, tint, p.x - pivot_x, p.y - pivot_y, size, size, src_x, src_y, kPartCell, kPartCell, pivot_x,
               pivot_y, v.zoom * v.facing * v.q, v.zoom, v.facing < 0.0f ? 0.0f - angle : angle);
}

void push_group(const SideView& v, const Group& group) {
    const float pivot = 96.0f * v.f;
    for (int32_t i = 0; i < group.count; ++i) {
        push_part(v, group.bones[i].bone, group.bones[i].part + kOutline, kTintWhite, pivot);
    }
    // Filling after all the outlines covers the lines where one piece overlaps the next, so a leg
    // or tail reads as one shape.
    for (int32_t i = 0; i < group.count; ++i) {
        push_part(v, group.bones[i].bone, group.bones[i].part, group.grey ? kTintGrey : kTintWhite, pivot);
    }
}

// The trunk hangs by a point a quarter of the way across its cell, 48 of 192, where push_group
// uses the middle.
void push_trunk(const SideView& v) {
    const bool ghost = debug_ghost_trunk != 0;
    const float pivot = 48.0f * v.f;
    push_part(v, 0, kPartTrunk + kOutline, ghost ? kTintGhost : kTintWhite, pivot);
    push_part(v, 0, kPartTrunk, ghost ? kTintGhost : kTintWhite, pivot);
}

int32_t head_part(int32_t g) {
    if (blinking(g)) return kPartHeadBlink;
    const int32_t pose = sim::pose_override[g];
    if ((pose == kPoseSitUp || pose == kPoseGnaw) && (sim::tick / 6) % 2 == 0) return kPartHeadChew;
    return kPartHead;
}

void draw_side(int32_t g, int32_t handle) {
    // The rig's bones hold one gerbil at a time, so this has to come before push_part reads them.
    pose_rig(g);
    float t = 1.0f;
    if (sim::mode[g] == kModeTurn && cfg::turn_ticks != 0) {
        const float done = static_cast<float>(sim::mode_timer[g]) / static_cast<float>(cfg::turn_ticks);
        // Turning narrows the view to an edge and widens it again. With 10 of 20 ticks left, the
        // cosine of 90 degrees is 0 and the floor of 0.08 keeps a sliver.
        t = math_max(0.08f, math_abs(math_cos((1.0f - done) * 180.0f)));
    }
    const SideView v = {g, handle, cfg::scale / 2.0f, t * math_max(0.08f, 1.0f - 2.0f * sim::front[g]),
                        sim::facing[g], app::ui::zoom};
    if (scene_run_begin(kSideSprites) == 0) return;
    push_group(v, kFarHind);
    push_group(v, kFarFore);
    push_group(v, kTail);
    push_group(v, kNearHind);
    // Later pushes lie on top, so the near fore leg is behind the trunk in a normal stance and in
    // front of it when the paws are held up.
    if (sim::hold_fore[g] == 0) push_group(v, kNearFore);
    push_trunk(v);
    if (sim::hold_fore[g] == 1) push_group(v, kNearFore);
    push_group(v, kFarEar);
    push_group(v, kNearEar);
    const Group head = {{{2, static_cast<int8_t>(head_part(g))}, {0, 0}, {0, 0}}, 1, false};
    push_group(v, head);
    scene_run_end();
}

// One front-view sprite: pivot (96 f, 150 f) on the screen point (x, y).
void push_front(int32_t handle, int32_t cell, float f, float x, float y, float scale_x, float scale_y,
                float rotation) {
    const float size = 192.0f * f;
    const float px = 96.0f * f;
    const float py = 150.0f * f;
    const float src_x = static_cast<float>((cell % kPartColumns) * kPartCell);
    const float src_y = static_cast<float>((cell / kPartColumns) * kPartCell);
    scene_push(handle, kTintWhite, x - px, y - py, size, size, src_x, src_y, kPartCell, kPartCell, px, py, scale_x,
               scale_y, rotation);
}

void draw_front(int32_t g, int32_t handle) {
    const float s = cfg::scale;
    const float f = s / 2.0f;
    const float z = app::ui::zoom;
    const float q = math_max(0.08f, (sim::front[g] - 0.5f) * 2.0f);
    const float facing = sim::facing[g];
    const float c = static_cast<float>(sim::tick + 53 * g);
    // Breathing: the body's height varies by up to 2.5 percent, and the head moves with it through
    // hy. The 53 * g in c keeps the gerbils out of step.
    const float k = 1.0f + 0.025f * math_sin(7.0f * c);
    const float u = (9.0f * math_sin(1.6f * c) + 4.0f * math_sin(4.3f * c)) * facing;
    const ScreenPoint p = world_to_screen(sim::cx[g], sim::cy[g]);
    const bool rearing = sim::pose_override[g] == kPoseRearUp;
    const float h = rearing ? 30.0f : 14.0f;
    const float hy = p.y - h * s * k * z;
    const float e1 = 8.8f * s * z;
    const float e2 = -19.5f * s * z;
    const float e = 0.6f * sim::ear_a[g];
    const float cu = math_cos(u);
    const float su = math_sin(u);
    // The ears sit 8.8 to either side of the head's point and 19.5 above it, and are turned by the
    // head's tilt u so they stay attached. Only the x offset is squeezed by q.
    const float right_x = p.x + q * (e1 * cu - e2 * su);
    const float right_y = hy + (e1 * su + cu * e2);
    const float left_x = p.x + q * (cu * (0.0f - e1) - e2 * su);
    const float left_y = hy + ((0.0f - e1) * su + cu * e2);
    const float right_rot = e + (u + 16.0f);
    const float left_rot = 0.0f - u + 16.0f - e;
    const int32_t body = rearing ? kPartFrontBodyRearing : kPartFrontBody;
    const int32_t head = blinking(g) ? kPartFrontHeadBlink : kPartFrontHead;

    if (scene_run_begin(kFrontSprites) == 0) return;
    // Ears and body share their two passes, so no outline is left where they meet. The head comes
    // after both and keeps its whole outline on top of them.
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t o = pass == 0 ? kOutline : 0;
        push_front(handle, kPartFrontEar + o, f, right_x, right_y, z * q, z, right_rot);
        push_front(handle, kPartFrontEar + o, f, left_x, left_y, 0.0f - z * q, z, 0.0f - left_rot);
        push_front(handle, body + o, f, p.x, p.y, z * q * facing, z * k, 0.0f);
    }
    push_front(handle, head + kOutline, f, p.x, hy, z * q, z, u);
    push_front(handle, head, f, p.x, hy, z * q, z, u);
    scene_run_end();
}

}  // namespace

// A napping gerbil is not drawn. Others are tested by height only, from 160 units above cy to 40
// below it.
int32_t gerbil_drawn(int32_t g) {
    if (g < 0 || g >= sim::count || g >= 6) return 0;
    if (sim::mode[g] == kModeNap) return 0;
    return world_rows_visible(sim::cy[g] - 160.0f, sim::cy[g] + 40.0f);
}

void gerbil_draw(int32_t g) {
    if (gerbil_drawn(g) == 0) return;
    const int32_t look = sim::look[g];
    if (look < 0 || look > 5) return;
    const int32_t handle = app::res::part_sheets::sprite_ref[look];
    // draw_side narrows to its least width as front nears 0.5 and draw_front widens from there, so
    // the swap happens while both views are slivers.
    if (sim::front[g] > 0.5f) {
        draw_front(g, handle);
    } else {
        draw_side(g, handle);
    }
}
