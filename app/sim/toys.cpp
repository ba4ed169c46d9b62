// The toys: placement, the wheel, ball and seesaw motion, the emptying and
// refilling of the seed dish and chew block, and the swap of a room's toy.
#include "sim/sim_internal.h"

// Keeps one toy per floor in the items slots, moves it each step and answers where it can be
// approached, walked on or hit. toys_setup needs a built tower, because toy_init looks up the
// floor height and edge there. toys_step runs before the gerbils, so a seesaw tilts under the feet
// as the previous step left them, and a wheel turns by the spin use_step last wrote. The state
// slot picks the drawn frame and, for dish and chew block, also counts the portions taken.
void toys_setup() {
    toys::count = tower::section_count;
    for (int32_t i = 0; i < tower::section_count; ++i) {
        tower::section_toy[i] = i;
        toy_init(i, i, tower::section_kind[i]);
    }
}

void toy_init(int32_t toy, int32_t section, int32_t kind) {
    items::kind[toy] = kind;
    items::variant[toy] = (section + kind) % 3;
    items::section[toy] = section;
    items::x[toy] = 1000.0f;
    items::floor_y[toy] = floor_y(section);
    items::edge[toy] = edge_at(1000.0f, items::floor_y[toy], 1.0f);
    items::lo[toy] = 780.0f;
    items::hi[toy] = 1220.0f;
    items::state[toy] = 0;
    items::busy[toy] = 0;
    items::timer[toy] = 0;
    items::phase[toy] = 0.0f;
    items::vx[toy] = 0.0f;
    items::spin[toy] = 0.0f;
    items::angle[toy] = 0.0f - cfg::plank_max;
    items::omega[toy] = 0.0f;
    // Since y grows downwards, this height puts the low end's underside, 5 units below the centre
    // line, exactly on the floor at full tilt.
    items::pivot_y[toy] =
        items::floor_y[toy] - cfg::plank_half * math_sin(cfg::plank_max) - 5.0f * math_cos(cfg::plank_max);
}

void toy_refill(int32_t toy) {
    items::state[toy] = 0;
    items::timer[toy] = 0;
}

int32_t toy_empty(int32_t toy) {
    const int32_t kind = items::kind[toy];
    // Three portions empty a toy. The kind test matters because wheels, huts and sand baths also
    // reach state 3, as a frame.
    return (kind == kSeedDish || kind == kChewBlock) && items::state[toy] > 2 ? 1 : 0;
}

namespace {

void seesaw_step(int32_t i) {
    const float limit = cfg::plank_max;
    float load = 0.0f;
    bool loaded = false;
    for (int32_t g = 0; g < sim::count; ++g) {
        if (sim::goal_toy[g] != i) continue;
        for (int32_t f = 0; f < 4; ++f) {
            const int32_t foot = g * 4 + f;
            if (foot_planted(foot) && sim::foot_on_plank[foot] == 1) {
                // Each planted foot carries a quarter of the weight, so four feet at d = 40 give a
                // load of 40, the body's mean distance from the pivot.
                load = load + 0.25f * sim::foot_d[foot];
                loaded = true;
            }
        }
    }
    // With no foot planted on the plank, a walking gerbil's body position stands in, so the plank
    // does not drop back between footfalls.
    if (!loaded) {
        for (int32_t g = 0; g < sim::count; ++g) {
            if (sim::goal_toy[g] != i || sim::mode[g] != kModeWalk) continue;
            if (math_abs(sim::cx[g] - items::x[i]) < cfg::plank_half) {
                load = load + (sim::cx[g] - items::x[i]);
                loaded = true;
            }
        }
    }
    // A load of 40 asks for 5.6 degrees, within the limit. An empty plank returns to the negative
    // limit, left end down, where approach_x sends gerbils to board.
    const float target = loaded ? math_clamp(load * 0.14f, 0.0f - limit, limit) : 0.0f - limit;
    items::omega[i] = (items::omega[i] + (target - items::angle[i]) * 0.012f) * 0.9f;
    items::angle[i] = items::angle[i] + items::omega[i];
    if (items::angle[i] > limit) {
        items::angle[i] = limit;
        items::omega[i] = 0.0f;
    }
    if (items::angle[i] < 0.0f - limit) {
        items::angle[i] = 0.0f - limit;
        items::omega[i] = 0.0f;
    }
}

void ball_step(int32_t i) {
    items::x[i] = items::x[i] + items::vx[i];
    // Speed decays after the move, so a ball kicked at 5.5 rolls just under 220 units if no bound
    // stops it.
    items::vx[i] = 0.975f * items::vx[i];
    if (math_abs(items::vx[i]) < 0.04f) items::vx[i] = 0.0f;
    if (items::x[i] < items::lo[i]) {
        items::x[i] = items::lo[i];
        // Taking the absolute value first makes the rebound point inwards whatever the sign was.
        items::vx[i] = math_abs(items::vx[i]) * 0.6f;
    }
    if (items::x[i] > items::hi[i]) {
        items::x[i] = items::hi[i];
        items::vx[i] = 0.0f - math_abs(items::vx[i]) * 0.6f;
    }
    items::phase[i] = items::phase[i] + items::vx[i] / ball_radius() * 57.29578f;
    items::edge[i] = edge_at(items::x[i], items::floor_y[i], 1.0f);
}

void wheel_step(int32_t i) {
    const float old_spin = items::spin[i];
    items::phase[i] = items::phase[i] + old_spin;
    items::spin[i] = 0.97f * old_spin;
    // One frame per 6 degrees, wrapping after four: phase 20 gives 3, phase 24 gives 0.
    items::state[i] = kelvra::to_i32(items::phase[i] / 6.0f) & 3;
}

}  // namespace

void toys_step() {
    for (int32_t i = 0; i < toys::count; ++i) {
        const int32_t kind = items::kind[i];
        if (kind == kSeesaw) seesaw_step(i);
        if (kind == kBall) ball_step(i);
        if (kind == kWheel) wheel_step(i);
        // The restock count pauses while the toy is busy and resumes where it stopped; only
        // toy_refill or toy_init resets it.
        if (toy_empty(i) != 0 && items::busy[i] == 0) {
            items::timer[i] += 1;
            if (items::timer[i] >= cfg::restock_ticks) toy_refill(i);
        }
    }
}

void toy_swap(int32_t section, int32_t kind) {
    const int32_t toy = tower::section_toy[section];
    // Activities end before toy_init overwrites the slots, so end_activity still finds the old
    // toy. A gerbil that only had an order for it loses the order and keeps its current activity.
    for (int32_t g = 0; g < sim::count; ++g) {
        const bool goal = sim::goal_toy[g] == toy;
        if (goal || sim::order_toy[g] == toy) {
            sim::order_toy[g] = -1;
            if (goal) end_activity(g);
        }
    }
    tower::section_kind[section] = kind;
    toy_init(toy, section, kind);
}

float approach_x(int32_t toy) {
    const float x = items::x[toy];
    const float ts = cfg::toy_scale;
    switch (items::kind[toy]) {
        case kTunnel:
            return x - 92.0f * ts;
        case kChewBlock:
            return x - 66.0f * ts;
        case kBall:
            // At scale 1 a ball at 780 would put the gerbil at 702, so 760 is used instead.
            return math_max(x - ball_radius() - 52.0f, 760.0f);
        case kSeedDish:
            return x - 62.0f * ts;
        case kSeesaw:
            return x - cfg::plank_half - 50.0f;
        default:
            return x;
    }
}

float ball_radius() { return 26.0f * cfg::toy_scale; }

void ball_push(int32_t toy, float impulse) { items::vx[toy] = math_clamp(impulse + items::vx[toy], -6.0f, 6.0f); }

// The plank's walking surface lies 5 units above its centre line.
float plank_x(int32_t toy, float d) {
    const float a = items::angle[toy];
    return items::x[toy] + d * math_cos(a) + 5.0f * math_sin(a);
}

float plank_y(int32_t toy, float d) {
    const float a = items::angle[toy];
    return items::pivot_y[toy] + d * math_sin(a) - 5.0f * math_cos(a);
}

// Distance from the pivot along the centre line, negative to the left; the tilt must stay below 90
// degrees.
float plank_d(int32_t toy, float x) { return (x - items::x[toy]) / math_cos(items::angle[toy]); }

int32_t over_plank(int32_t toy, float x) {
    const float d = plank_d(toy, x);
    return math_abs(d) <= cfg::plank_half && items::floor_y[toy] > plank_y(toy, d) ? 1 : 0;
}

int32_t toy_at(float x, float y) {
    for (int32_t i = 0; i < toys::count; ++i) {
        const float w = items::kind[i] == kSeesaw ? cfg::plank_half : 80.0f * cfg::toy_scale;
        const float fy = items::floor_y[i];
        if (math_abs(x - items::x[i]) < w && fy - 170.0f < y && y < fy + 10.0f) return i;
    }
    return -1;
}

// Four frames per variant: variant 2 in state 3 gives 11, the last of a kind's 12 cells, so state
// must stay within 0 to 3.
int32_t toy_cell(int32_t toy) { return items::variant[toy] * 4 + items::state[toy]; }
