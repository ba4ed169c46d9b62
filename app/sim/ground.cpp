// The ground under a gerbil's feet: the support edges of its route around
// the current segment, the inside of the wheel, the sand, or the ridden
// seesaw plank; and putting a gerbil at rest on an edge.
#include "sim/sim_internal.h"

// Rebuilds the support list around route segment k, with the current edge first and then, for
// steps 1 and 2, the neighbour behind and the one ahead. That makes at most five edges, fewer when
// kSupportCap is reached. The order matters, because support_under returns the first edge that
// covers a point.
void support_edges(int32_t g) {
    // Emptied first, so the early returns for a missing or used-up route, or for a tube, leave no
    // edges of an earlier segment behind.
    sim::sup_n[g] = 0;
    const int32_t k = sim::route_k[g];
    const int32_t n = sim::route_n[g];
    if (k >= n || n <= 0) return;
    const int32_t base = g * kRouteCap;
    const int32_t current = sim::route_e[base + k];
    if (edges::kind[current] == kEdgeTube) return;
    const int32_t d = route_dir(g, k);
    int32_t count = 0;
    sim::sup_e[g * kSupportCap + count++] = current;
    bool back_open = true;
    bool ahead_open = true;
    for (int32_t j = 1; j <= 2; ++j) {
        if (back_open && k - j >= 0 && count < kSupportCap) {
            const int32_t e = sim::route_e[base + k - j];
            // A neighbour has to run the same way in x as the current edge; when the current one
            // has no x direction (d is 0), either way will do.
            if (edge_walkable(e) != 0 && (route_dir(g, k - j) == d || d == 0)) {
                sim::sup_e[g * kSupportCap + count++] = e;
            } else {
                // One refused edge closes this side for good, so the list has no gaps: with a tube
                // at k - 1, a walkable edge at k - 2 is not taken.
                back_open = false;
            }
        }
        if (ahead_open && k + j < n && count < kSupportCap) {
            const int32_t e = sim::route_e[base + k + j];
            if (edge_walkable(e) != 0 && (route_dir(g, k + j) == d || d == 0)) {
                sim::sup_e[g * kSupportCap + count++] = e;
            } else {
                ahead_open = false;
            }
        }
    }
    sim::sup_n[g] = count;
}

namespace {

// The support edge under world x: the first that covers it, else the
// nearest in x (the first wins a tie); -1 without support edges.
int32_t support_under(int32_t g, float wx, bool nearest) {
    const int32_t n = sim::sup_n[g];
    for (int32_t i = 0; i < n; ++i) {
        const int32_t e = sim::sup_e[g * kSupportCap + i];
        if (edge_covers_x(e, wx) != 0) return e;
    }
    // ground_slope asks this way, so past the ends of the edges it reads level ground, while
    // ground_y carries on with the nearest edge.
    if (!nearest) return -1;
    int32_t best = -1;
    float best_d = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t e = sim::sup_e[g * kSupportCap + i];
        const float d = math_min(math_abs(wx - edges::x0[e]), math_abs(wx - edges::x1[e]));
        if (best < 0 || d < best_d) {
            best = e;
            best_d = d;
        }
    }
    return best;
}

}  // namespace

// x is in the gerbil's own mirrored frame; times facing it becomes world x, so 40 at facing -1 is
// world -40. The result is a world height, and smaller y is higher.
float ground_y(int32_t g, float x) {
    const float wx = x * sim::facing[g];
    const int32_t kind = sim::ground_kind[g];
    if (kind == kGroundFlat) return sim::ground_a[g];
    if (kind == kGroundWheel) {
        const float r = sim::ground_c[g];
        // Stopping at 0.9 of the radius keeps the root real and the wall from turning vertical:
        // with r = 10, dx ends at 9 and the drop below the centre is still about 4.4.
        const float dx = math_clamp(wx - sim::ground_a[g], -0.9f * r, 0.9f * r);
        return sim::ground_b[g] + math_sqrt(r * r - dx * dx);
    }
    const int32_t e = support_under(g, wx, true);
    float y = e >= 0 ? edge_y_at_x(e, wx) : sim::cy[g];
    const int32_t plank = sim::riding[g];
    // The smaller y is the higher surface, so the plank carries the gerbil only where it lies
    // above the edge.
    if (plank >= 0 && over_plank(plank, wx) != 0) y = math_min(y, plank_y(plank, plank_d(plank, wx)));
    return y;
}

float ground_slope(int32_t g, float x) {
    const float wx = x * sim::facing[g];
    const int32_t kind = sim::ground_kind[g];
    float slope = 0.0f;
    if (kind == kGroundWheel) {
        const float r = sim::ground_c[g];
        const float dx = math_clamp(wx - sim::ground_a[g], -0.9f * r, 0.9f * r);
        // The slope of the arc in degrees: with r = 10 and dx = 6 it is atan2(-6, 8), about -37.
        slope = math_atan2(0.0f - dx, math_sqrt(r * r - dx * dx));
    } else if (kind == kGroundEdges) {
        const int32_t plank = sim::riding[g];
        if (plank >= 0 && over_plank(plank, wx) != 0) {
            slope = items::angle[plank];
        } else {
            const int32_t e = support_under(g, wx, false);
            if (e >= 0) slope = edge_slope(e);
        }
    }
    // Mirrored like x, so a rise ahead of the gerbil has the same sign whichever way it faces.
    return sim::facing[g] * slope;
}

// Gives the gerbil a one-segment route that starts and ends at t and is already done, so
// route_edge and support_edges have an edge to work with while walk_step would go idle at once.
void place_on_edge(int32_t g, int32_t e, float t, float facing) {
    const int32_t base = g * kRouteCap;
    sim::route_e[base] = e;
    sim::route_t0[base] = t;
    sim::route_t1[base] = t;
    sim::route_n[g] = 1;
    sim::route_k[g] = 0;
    sim::route_t[g] = t;
    sim::route_done[g] = 1;
    sim::facing[g] = facing;
    sim::cx[g] = edge_x_at(e, t);
    sim::cy[g] = edge_y_at(e, t);
    sim::mode[g] = kModeIdle;
    sim::speed[g] = 0.0f;
    sim::want_speed[g] = 0.0f;
    sim::ground_kind[g] = kGroundEdges;
    sim::hold_fore[g] = 0;
    sim::riding[g] = -1;
    sim::pose_override[g] = kPoseNone;
    sim::head_a[g] = 0.0f;
    sim::ear_a[g] = 0.0f;
    sim::ear_v[g] = 0.0f;
    for (int32_t s = 0; s < 3; ++s) {
        sim::tail_off[g * 3 + s] = 0.0f;
        sim::tail_vel[g * 3 + s] = 0.0f;
    }
    // The order counts: settle_pose reads the ground through the support edges, and pose_rig reads
    // the hips, pitch and feet that settle_pose sets.
    support_edges(g);
    settle_pose(g);
    pose_rig(g);
}

// Sets body and feet outright, without easing, from cx, facing and the ground. The ground kind,
// support edges and ridden plank must be up to date before the call.
void settle_pose(int32_t g) {
    const float s = cfg::scale;
    const float len = body_length(g);
    sim::gx[g] = sim::facing[g] * sim::cx[g] - len * 0.5f;
    const float e = 3.0f * s;
    const float f = sim::gx[g] - s;
    const float b = sim::gx[g] + len - 3.0f * s;
    // Feet 0 and 1 go 3 * scale to either side of the hind point f, feet 2 and 3 likewise around
    // the fore point b.
    plant_foot(g * 4 + 0, f + e);
    plant_foot(g * 4 + 1, f - e);
    plant_foot(g * 4 + 2, b - e);
    plant_foot(g * 4 + 3, b + e);
    sim::hip_y[g] = ground_y(g, f) - s * cfg::hip_height;
    sim::pitch[g] = math_clamp(math_atan2(ground_y(g, b) - ground_y(g, f), len), 0.0f - cfg::pitch_limit,
                               cfg::pitch_limit);
    sim::pitch_vel[g] = 0.0f;
    sim::suspended[g] = 0;
}
