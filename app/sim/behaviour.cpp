// The gerbils' mind: needs that drift, the choice of what to do next, the
// walk to a toy, arrivals, joy, and the idle fidgets and front-view turns.
#include "sim/sim_internal.h"

namespace {

// Favourite play toys, also the order in which play kinds are tried.
constexpr int32_t kFavouriteKinds[4] = {kWheel, kBall, kSeesaw, kTunnel};

}  // namespace

// Sets up gerbil g and stands it on the floor of its section. The needs, favourite and timers are
// drawn in this order, so adding or moving a draw here changes what later draws return.
void gerbil_init(int32_t g, int32_t section) {
    sim::look[g] = g % 6;
    sim::joy[g] = 0;
    sim::joy_kind[g] = -1;
    sim::front[g] = 0.0f;
    sim::riding[g] = -1;
    sim::pose_override[g] = kPoseNone;
    sim::hold_fore[g] = 0;
    sim::ground_kind[g] = kGroundEdges;
    sim::goal_toy[g] = -1;
    sim::order_toy[g] = -1;
    sim::act_phase[g] = kPhaseNone;
    sim::act_kind[g] = -1;
    sim::belt[g] = 0.0f;
    sim::hunger[g] = rng_float(10.0f, 50.0f);
    sim::energy[g] = rng_float(60.0f, 100.0f);
    sim::fun[g] = rng_float(30.0f, 80.0f);
    sim::dust[g] = rng_float(0.0f, 40.0f);
    sim::gnaw[g] = rng_float(0.0f, 40.0f);
    sim::fav[g] = rng_draw(4);
    sim::gait[g] = kGaitSniff;
    sim::gait_timer[g] = rng_range(10, 80);
    sim::mode_timer[g] = rng_range(20, 120);
    const float x = section % 2 == 1 ? 420.0f : 1500.0f;
    const int32_t e = edge_at(x, floor_y(section), 1.0f);
    place_on_edge(g, e, edge_t_at_x(e, x), g % 2 == 1 ? -1.0f : 1.0f);
    // Taken after the placement, so visit_step, which counts changes of level, does not score the
    // starting level as a visit.
    sim::last_level[g] = level_of(sim::cy[g]);
    sim::arrivals[g] = 0;
}

// Drops the gerbil's activity and puts it back on a walkable edge near where it is, while joy,
// needs and favourite stay. It tries the current spot first, then the floor of its level at the
// same x, then that floor at x 1000.
void gerbil_reanchor(int32_t g) {
    const int32_t goal = sim::goal_toy[g];
    // items::busy holds the owner as g + 1, which tells gerbil 0 from a free toy, stored as 0. The
    // comparison keeps another gerbil's claim from being cleared.
    if (sim::act_phase[g] != kPhaseNone && goal >= 0 && items::busy[goal] == g + 1) items::busy[goal] = 0;
    sim::goal_toy[g] = -1;
    sim::order_toy[g] = -1;
    sim::act_kind[g] = -1;
    sim::act_phase[g] = kPhaseNone;
    sim::pose_override[g] = kPoseNone;
    sim::hold_fore[g] = 0;
    sim::belt[g] = 0.0f;
    sim::ground_kind[g] = kGroundEdges;
    float x = sim::cx[g];
    const bool climbing = sim::mode[g] == kModeClimb;
    // edge_at skips tubes, so a climbing gerbil goes straight to the floor lookup rather than
    // catching a walkway it happens to pass.
    int32_t e = climbing ? -1 : edge_at(x, sim::cy[g], 3.0f);
    if (e < 0) {
        const float y = floor_y(level_of(sim::cy[g]));
        e = edge_at(x, y, 1.0f);
        if (e < 0) {
            x = 1000.0f;
            e = edge_at(1000.0f, y, 1.0f);
        }
    }
    sim::front[g] = 0.0f;
    place_on_edge(g, e, edge_t_at_x(e, x), sim::facing[g]);
    sim::mode_timer[g] = rng_range(10, 40);
}

void needs_drift(int32_t g) {
    const float r = cfg::need_rate;
    sim::hunger[g] = need_clamp(r + sim::hunger[g]);
    sim::energy[g] = need_clamp(sim::energy[g] - r * 0.7f);
    sim::fun[g] = need_clamp(sim::fun[g] - r * 1.2f);
    sim::dust[g] = need_clamp(r * 0.6f + sim::dust[g]);
    sim::gnaw[g] = need_clamp(r * 0.9f + sim::gnaw[g]);
}

void mode_work(int32_t g) {
    switch (sim::mode[g]) {
        case kModeWalk: {
            sim::want_speed[g] = gait_speed(g);
            if (sim::act_phase[g] == kPhaseCrossing && sim::act_kind[g] == kSeesaw) {
                // A pause balancing at the middle of the plank.
                const float dx = math_abs(sim::cx[g] - items::x[sim::goal_toy[g]]);
                // balanced goes 0, 1, 2: not yet paused, pausing, done. The 2 stops the pause from
                // restarting while the gerbil is still within 12 units of the middle, and
                // on_arrival sets it back to 0 for the return crossing.
                if (sim::balanced[g] == 0 && dx < 12.0f) {
                    sim::balanced[g] = 1;
                    sim::mode_timer[g] = cfg::plank_balance_ticks;
                }
                if (sim::balanced[g] == 1) {
                    sim::mode_timer[g] -= 1;
                    sim::want_speed[g] = 0.0f;
                    if (sim::mode_timer[g] <= 0) sim::balanced[g] = 2;
                }
            }
            break;
        }
        case kModeUse:
        case kModeNap:
            use_step(g);
            break;
        case kModeIdle: {
            sim::want_speed[g] = 0.0f;
            const int32_t phase = sim::act_phase[g];
            if (phase == kPhaseHeading && sim::act_kind[g] == kBall) {
                sim::mode_timer[g] -= 1;
                if (sim::mode_timer[g] <= 0) {
                    if (route_to_toy(g, sim::goal_toy[g]) >= 0.0f) {
                        start_walking(g);
                    } else {
                        end_activity(g);
                    }
                }
            } else if (phase == kPhaseArrived) {
                on_arrival(g);
            } else if (phase == kPhaseNone) {
                fidget(g);
                sim::mode_timer[g] -= 1;
                // Choosing waits until the front view has turned away fully. front_step starts
                // turning back when the timer is down to 14 and needs 8 steps from 1 to 0, so with
                // one call of each per tick the view is ready before the timer runs out.
                if (sim::mode_timer[g] <= 0 && sim::front[g] <= 0.0f) {
                    clear_pose(g);
                    choose_next(g);
                }
            }
            break;
        }
        default:
            break;
    }
}

// Now and then starts a pose in an idle gerbil, with 1 chance in 240 per call for each of the two.
// The new timer replaces the old one, and clear_pose ends the pose when mode_work sees that timer
// run out. No draw is made while a pose is on or fewer than 30 ticks are left.
void fidget(int32_t g) {
    if (sim::pose_override[g] != kPoseNone || sim::mode_timer[g] < 30) return;
    const int32_t d = rng_draw(240);
    if (d == 1) {
        sim::pose_override[g] = kPoseRearUp;
        sim::hold_fore[g] = 1;
        sim::mode_timer[g] = rng_range(90, 180);
    } else if (d == 2) {
        sim::pose_override[g] = kPoseSitUp;
        sim::hold_fore[g] = 1;
        sim::mode_timer[g] = rng_range(80, 140);
    }
}

int32_t toy_available(int32_t toy, int32_t g) {
    const int32_t busy = items::busy[toy];
    return (busy == 0 || busy == g + 1) && toy_empty(toy) == 0 ? 1 : 0;
}

int32_t kind_available(int32_t g, int32_t kind) {
    for (int32_t i = 0; i < toys::count; ++i) {
        if (items::kind[i] == kind && toy_available(i, g) != 0) return 1;
    }
    return 0;
}

// Plans a route to the toy and returns its length, or -1 when no walkable edge lies there or no
// way leads to it. The plan replaces gerbil g's previous route, so a call made just to measure
// also changes where the gerbil would walk.
float route_to_toy(int32_t g, int32_t toy) {
    const float ax = approach_x(toy);
    const int32_t e = edge_at(ax, items::floor_y[toy], 2.0f);
    if (e < 0) return -1.0f;
    if (plan_route(g, route_edge(g), sim::route_t[g], e, edge_t_at_x(e, ax)) == 0) return -1.0f;
    return route_length(g);
}

void route_to_x(int32_t g, float x) {
    const int32_t e = edge_at(x, sim::cy[g], 2.0f);
    if (e >= 0 && plan_route(g, route_edge(g), sim::route_t[g], e, edge_t_at_x(e, x)) != 0) {
        start_walking(g);
    } else {
        end_activity(g);
    }
}

void start_walking(int32_t g) {
    clear_pose(g);
    sim::front[g] = 0.0f;
    sim::route_done[g] = 0;
    sim::mode[g] = kModeWalk;
}

// Drops an idle pose only. During an activity the pose belongs to that activity and stays, which
// is why go_to_toy calls start_walking before it sets the phase.
void clear_pose(int32_t g) {
    if (sim::act_phase[g] != kPhaseNone || sim::pose_override[g] == kPoseNone) return;
    sim::pose_override[g] = kPoseNone;
    sim::hold_fore[g] = 0;
    settle_pose(g);
}

void end_activity(int32_t g) {
    const int32_t goal = sim::goal_toy[g];
    if (goal >= 0 && items::busy[goal] == g + 1) items::busy[goal] = 0;
    // Worked out before the resets below, which clear the fields it reads.
    const bool settle = sim::ground_kind[g] != kGroundEdges || sim::hold_fore[g] == 1 || sim::mode[g] == kModeNap ||
                        sim::riding[g] >= 0;
    sim::goal_toy[g] = -1;
    sim::act_kind[g] = -1;
    sim::act_phase[g] = kPhaseNone;
    sim::pose_override[g] = kPoseNone;
    sim::hold_fore[g] = 0;
    sim::riding[g] = -1;
    sim::belt[g] = 0.0f;
    sim::ground_kind[g] = kGroundEdges;
    sim::mode[g] = kModeIdle;
    sim::mode_timer[g] = rng_range(30, 90);
    if (settle) {
        support_edges(g);
        settle_pose(g);
    }
}

int32_t joy_reward(int32_t g, int32_t kind) {
    int32_t reward = 2;
    if (kind == kSeesaw) reward = 4;
    if (kind == kWheel || kind == kTunnel || kind == kBall || kind == kSandBath) reward = 3;
    const int32_t fav = sim::fav[g];
    if (fav >= 0 && fav < 4 && kFavouriteKinds[fav] == kind) reward = reward * 2;
    return reward;
}

// A failure earns no joy but still frees the toy. The kind has to be read before end_activity sets
// it to -1.
void finish_activity(int32_t g, int32_t success) {
    const int32_t kind = sim::act_kind[g];
    if (success != 0 && kind >= 0) {
        sim::joy[g] += joy_reward(g, kind);
        sim::joy_kind[g] = kind;
    }
    end_activity(g);
}

// Starts at the favourite about three times in four: two thirds directly, plus a quarter of the
// random third. From there it goes round the list, so a start of 2 tries seesaw, tunnel, wheel,
// ball. Returns -1 when none is available.
int32_t pick_play_kind(int32_t g) {
    int32_t a = sim::fav[g];
    if (rng_draw(3) == 0) a = rng_draw(4);
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t kind = kFavouriteKinds[(a + i) % 4];
        if (kind_available(g, kind) != 0) return kind;
    }
    return -1;
}

// The most urgent need above the trigger that some available toy answers.
int32_t pick_need_kind(int32_t g) {
    // u is the bar to beat and rises with each need accepted. With a trigger of 50, hunger 60,
    // tiredness 70 and boredom 65, the hut wins if it is available. Equal values keep the earlier
    // choice.
    float u = cfg::need_trigger;
    int32_t result = -1;
    if (sim::hunger[g] > u && kind_available(g, kSeedDish) != 0) {
        result = kSeedDish;
        u = sim::hunger[g];
    }
    const float tired = 100.0f - sim::energy[g];
    if (tired > u && kind_available(g, kHut) != 0) {
        result = kHut;
        u = tired;
    }
    const float bored = 100.0f - sim::fun[g];
    if (bored > u) {
        const int32_t p = pick_play_kind(g);
        if (p >= 0) {
            result = p;
            u = bored;
        }
    }
    if (sim::dust[g] > u && kind_available(g, kSandBath) != 0) {
        result = kSandBath;
        u = sim::dust[g];
    }
    if (sim::gnaw[g] > u && kind_available(g, kChewBlock) != 0) return kChewBlock;
    return result;
}

// Compares planned route lengths, not straight distances. Measuring overwrites the gerbil's route,
// so the one left at the end need not lead to the toy returned, and go_to_toy has to plan again.
int32_t nearest_toy_of_kind(int32_t g, int32_t kind) {
    int32_t best = -1;
    float best_len = 0.0f;
    for (int32_t i = 0; i < toys::count; ++i) {
        if (items::kind[i] != kind || toy_available(i, g) == 0) continue;
        const float len = route_to_toy(g, i);
        if (len >= 0.0f && (best < 0 || len < best_len)) {
            best = i;
            best_len = len;
        }
    }
    return best;
}

int32_t go_to_toy(int32_t g, int32_t toy) {
    if (route_to_toy(g, toy) < 0.0f) return 0;
    start_walking(g);
    sim::goal_toy[g] = toy;
    sim::act_kind[g] = items::kind[toy];
    sim::act_phase[g] = kPhaseHeading;
    sim::act_timer[g] = 3;
    items::busy[toy] = g + 1;
    return 1;
}

// Tries up to six random edges, and a tube uses up an attempt. If none works, the gerbil stays
// idle with its timer spent, and mode_work calls choose_next again on the next step.
void wander(int32_t g) {
    for (int32_t attempt = 0; attempt < 6; ++attempt) {
        const int32_t e = rng_draw(tower::edge_count);
        if (edges::kind[e] == kEdgeTube) continue;
        const float t = rng_float(0.15f, 0.85f);
        if (plan_route(g, route_edge(g), sim::route_t[g], e, t) != 0) {
            start_walking(g);
            return;
        }
    }
}

// An order comes first, then the most urgent need, then half the time a random kind, and wandering
// when nothing comes of these. An order is used up here even if its toy turns out to be taken.
void choose_next(int32_t g) {
    int32_t a = -1;
    if (sim::order_toy[g] >= 0) {
        const int32_t toy = sim::order_toy[g];
        sim::order_toy[g] = -1;
        if (toy_available(toy, g) != 0) a = toy;
    }
    if (a < 0) {
        int32_t k = pick_need_kind(g);
        if (k < 0 && rng_draw(2) == 0) k = rng_draw(8);
        if (k >= 0) a = nearest_toy_of_kind(g, k);
    }
    if (a >= 0 && go_to_toy(g, a) != 0) return;
    wander(g);
}

void on_arrival(int32_t g) {
    sim::arrivals[g] += 1;
    const int32_t phase = sim::act_phase[g];
    const int32_t toy = sim::goal_toy[g];
    if (phase == kPhaseHeading || phase == kPhaseArrived) {
        sim::act_phase[g] = kPhaseArrived;
        const float dx = items::x[toy] - sim::cx[g];
        // A toy 10 units to the right of a left-facing gerbil gives dx 10, sign 1 against facing
        // -1, so it has to turn first. Within 4 units the facing does not matter.
        if (math_abs(dx) < 4.0f || math_sign(dx) == sim::facing[g]) {
            begin_use(g);
        } else {
            sim::mode[g] = kModeTurn;
            sim::mode_timer[g] = cfg::turn_ticks;
            sim::turn_to[g] = math_sign(dx);
        }
    } else if (phase == kPhaseCrossing) {
        const int32_t kind = sim::act_kind[g];
        if (kind == kSeesaw && sim::act_timer[g] == 0) {
            // First crossing done: back across the plank.
            sim::act_timer[g] = 1;
            sim::balanced[g] = 0;
            route_to_x(g, items::x[toy] - cfg::plank_half - 50.0f);
        } else if (kind == kSeesaw || kind == kTunnel) {
            sim::fun[g] = need_clamp(sim::fun[g] + 30.0f);
            finish_activity(g, 1);
        } else {
            finish_activity(g, 0);
        }
    }
}

// Counts a visit when the level changes, leaving out climbing so that levels passed inside a tube
// do not score. The table has six slots per level, so g must stay below 6: gerbil 2 on level 1
// uses slot 8.
void visit_step(int32_t g) {
    if (sim::mode[g] == kModeClimb) return;
    const int32_t level = level_of(sim::cy[g]);
    if (level != sim::last_level[g]) {
        sim::last_level[g] = level;
        sim::level_visits[level * 6 + g] += 1;
    }
}

void front_step(int32_t g) {
    // The last test varies the choice between arrivals without a random draw. Gerbil 1 with one
    // arrival gives 8 % 5 = 3 and stays in side view; with two it gives 15 % 5 = 0 and may turn to
    // the front.
    const bool rest = sim::mode[g] == kModeIdle && sim::act_phase[g] == kPhaseNone && sim::mode_timer[g] > 14 &&
                      sim::ground_kind[g] == kGroundEdges && sim::pose_override[g] != kPoseSitUp &&
                      edges::kind[route_edge(g)] == kEdgeFloor && (g + 7 * sim::arrivals[g]) % 5 < 3;
    const float target = rest ? 1.0f : 0.0f;
    // Steps of one eighth take 8 calls from 0 to 1 and land exactly on the target, which mode_work
    // relies on when it waits for front to reach 0.
    sim::front[g] = sim::front[g] + math_clamp(target - sim::front[g], -0.125f, 0.125f);
}

// Leaves an order for choose_next to pick up, after ending the current activity. With the timer at
// 0, an idle or walking gerbil decides as soon as its front view has closed; in other modes the
// order waits.
void send_to_toy(int32_t g, int32_t toy) {
    if (toy < 0 || toy >= toys::count || toy == sim::goal_toy[g]) return;
    if (sim::act_phase[g] != kPhaseNone) end_activity(g);
    sim::order_toy[g] = toy;
    if (sim::mode[g] == kModeIdle || sim::mode[g] == kModeWalk) {
        sim::mode[g] = kModeIdle;
        sim::mode_timer[g] = 0;
    }
}

uint32_t status_text(int32_t g) {
    const int32_t kind = sim::act_kind[g];
    if (kind >= 0) {
        if (sim::act_phase[g] == kPhaseHeading) return kelvra::text("heading to a toy");
        switch (kind) {
            case kWheel:
                return kelvra::text("running on the wheel");
            case kTunnel:
                return kelvra::text("exploring the tunnel");
            case kChewBlock:
                return kelvra::text("gnawing a chew block");
            case kHut:
                return kelvra::text("napping in the hut");
            case kBall:
                return kelvra::text("chasing the ball");
            case kSandBath:
                return kelvra::text("dust bathing");
            case kSeedDish:
                return kelvra::text("eating seeds");
            default:
                return kelvra::text("riding the seesaw");
        }
    }
    if (sim::mode[g] == kModeClimb) return kelvra::text("climbing a tube");
    if (sim::mode[g] == kModeWalk) return kelvra::text("exploring");
    return kelvra::text("sniffing around");
}
