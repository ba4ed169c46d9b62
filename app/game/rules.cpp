/*
 * Runs the economy as a cycle over shared state slots. Each step turns joy into bubbles, collected
 * bubbles into hearts, and progress into goal rewards, while the purchase functions spend those
 * hearts on floors, toys and gerbils. Each purchase checks its own can_ function first, then pays,
 * changes the world and sets dirty, which starts the autosave countdown. Prices follow the current
 * tower and colony size, so they must be read before either grows.
 */
#include "game/rules.h"

#include "guest_math.h"
#include "sim/sim.h"
#include "state_slots.h"

namespace game = app::game;
namespace bubbles = app::game::bubbles;

namespace {

constexpr int32_t kFlightSteps = 40;
constexpr int32_t kRiseSteps = 90;
constexpr int32_t kGoalShownSteps = 150;
constexpr int32_t kFreeKindsAtStart = 3;
constexpr int32_t kNewGameKinds[3] = {6, 0, 3};  // seed dish, wheel, hut, from the bottom

// target is compared with what goal_measure returns for the same index; reward is paid in hearts.
struct Goal {
    uint32_t text;
    int32_t target;
    int32_t reward;
};

// Goals are met strictly in this order. The index selects the case in goal_measure and is stored
// in the save code, so reordering entries changes what existing saves mean.
constexpr Goal kGoals[kGoalCount] = {
    {kelvra::text("Tap a heart bubble"), 1, 5},
    {kelvra::text("Collect 25 hearts"), 25, 5},
    {kelvra::text("Build a new floor"), 1, 10},
    {kelvra::text("Unlock a new toy"), 1, 10},
    {kelvra::text("Adopt a gerbil"), 1, 15},
    {kelvra::text("Follow a gerbil up a tube"), 1, 10},
    {kelvra::text("Grow the tower to 6 floors"), 6, 30},
    {kelvra::text("Unlock every toy"), 8, 40},
    {kelvra::text("Build all 8 floors"), 8, 60},
    {kelvra::text("Adopt 6 gerbils"), 6, 100},
};

// A flying bubble is still active but has already been credited, so it counts as neither tappable
// nor collectable.
bool live(int32_t slot) { return bubbles::active[slot] == 1 && bubbles::fly[slot] == 0; }

int32_t unlocked_count() {
    int32_t n = 0;
    for (int32_t k = 0; k < kToyKinds; ++k) n += game::unlocked[k];
    return n;
}

// base × 2^steps, for the small step counts the limits allow.
int32_t doubled(int32_t base, int32_t steps) {
    // A base of 10 with 3 steps gives 80. Zero or negative steps leave the base price.
    int32_t cost = base;
    for (int32_t i = 0; i < steps; ++i) cost *= 2;
    return cost;
}

bool valid_kind(int32_t kind) { return kind >= 0 && kind < kToyKinds; }

}  // namespace

// ---- new games ---------------------------------------------------------------

void progress_reset() {
    // The starting hearts can be spent but are not in hearts_total, so they do not count towards
    // the goal of collecting 25.
    game::hearts = app::cfg::start_hearts;
    game::hearts_total = 0;
    game::taps = 0;
    game::goal = 0;
    game::goal_done_t = 0;
    game::climbs_followed = 0;
    game::was_climbing = 0;
    game::dirty = 0;
    game::autosave_t = 0;
    // A toy kind is free from the start exactly when its unlock cost is 0.
    for (int32_t k = 0; k < kToyKinds; ++k) game::unlocked[k] = app::cfg::unlock_cost[k] == 0 ? 1 : 0;
    // Clearing active is enough, because bubble_spawn sets every other field when it takes a slot.
    for (int32_t s = 0; s < kBubbleSlots; ++s) bubbles::active[s] = 0;
}

void new_game(int32_t seed) {
    tower_set_floors(app::cfg::start_floors);
    // The section_count bound lets a tower that starts with fewer than three floors take just the
    // first kinds.
    for (int32_t i = 0; i < 3 && i < app::tower::section_count; ++i) app::tower::section_kind[i] = kNewGameKinds[i];
    toys_setup();
    sim_reset(app::cfg::start_tobrels, seed);
    // Also clears dirty, so an untouched new game does not start the autosave countdown.
    progress_reset();
}

// ---- bubbles -------------------------------------------------------------------

void bubble_spawn(float x, float y, int32_t value) {
    int32_t slot = -1;
    for (int32_t s = 0; s < kBubbleSlots && slot < 0; ++s) {
        if (bubbles::active[s] == 0) slot = s;
    }
    // With all 16 slots taken, the oldest bubble gives way, the lowest slot winning a tie. If it
    // was still live it is collected for one heart first; if it was flying, bubble_collect returns
    // 0 and nothing is paid twice.
    if (slot < 0) {
        slot = 0;
        for (int32_t s = 1; s < kBubbleSlots; ++s) {
            if (bubbles::age[s] > bubbles::age[slot]) slot = s;
        }
        bubble_collect(slot, 0);
        bubbles::active[slot] = 0;
    }
    bubbles::active[slot] = 1;
    bubbles::x[slot] = x;
    bubbles::y[slot] = y;
    bubbles::value[slot] = value;
    bubbles::age[slot] = 0;
    bubbles::fly[slot] = 0;
    bubbles::tapped[slot] = 0;
}

int32_t bubble_collect(int32_t slot, int32_t tapped) {
    if (slot < 0 || slot >= kBubbleSlots || !live(slot)) return 0;
    int32_t credit = 1;
    // A tap earns the full value, an untapped bubble just 1: a bubble worth 3 pays 3 or 1. Only
    // taps advance the first goal.
    if (tapped != 0) {
        credit = bubbles::value[slot];
        game::taps += 1;
    }
    bubbles::value[slot] = credit;
    bubbles::tapped[slot] = tapped != 0 ? 1 : 0;
    bubbles::fly[slot] = kFlightSteps;
    game::hearts += credit;
    game::hearts_total += credit;
    game::dirty = 1;
    return credit;
}

void bubbles_step() {
    for (int32_t i = 0; i < app::sim::count; ++i) {
        if (app::sim::joy[i] > 0) {
            bubble_spawn(app::sim::cx[i] + 85.0f, app::sim::cy[i] - 115.0f, app::sim::joy[i]);
            // The joy is used up here; left in place, it would spawn another bubble on every step.
            app::sim::joy[i] = 0;
        }
    }
    for (int32_t s = 0; s < kBubbleSlots; ++s) {
        if (bubbles::active[s] == 0) continue;
        // A flight counts down from 40 and frees the slot at 0. Age stands still meanwhile, and
        // the bubble cannot be collected again.
        if (bubbles::fly[s] > 0) {
            bubbles::fly[s] -= 1;
            if (bubbles::fly[s] == 0) bubbles::active[s] = 0;
            continue;
        }
        bubbles::age[s] += 1;
        // Age is raised first, so ages 1 to 89 move the bubble, 44.5 units in total if it lives
        // that long.
        if (bubbles::age[s] < kRiseSteps) bubbles::y[s] -= 0.5f;
        if (bubbles::age[s] >= app::cfg::bubble_life) bubble_collect(s, 0);
    }
}

float bubble_diameter(int32_t slot) {
    // Growth takes 12 steps: the diameter is 43.2 at age 0, 75.6 at age 6 and 108 from age 12 on.
    const float grown = math_min(1.0f, static_cast<float>(bubbles::age[slot]) / 12.0f);
    return 108.0f * (0.4f + 0.6f * grown);
}

ScreenPoint bubble_screen_pos(int32_t slot) {
    ScreenPoint p = world_to_screen(bubbles::x[slot], bubbles::y[slot]);
    // The slot number shifts the phase so that bubbles of equal age do not bob together. The bob
    // is added to the screen position alone; the stored y stays untouched.
    const float phase = 3.0f * static_cast<float>(bubbles::age[slot]) + 40.0f * static_cast<float>(slot);
    p.y = p.y + 6.0f * math_sin(phase);
    return p;
}

int32_t bubble_hit(float sx, float sy) {
    for (int32_t s = 0; s < kBubbleSlots; ++s) {
        if (!live(s)) continue;
        const ScreenPoint p = bubble_screen_pos(s);
        const float dx = sx - p.x;
        const float dy = sy - p.y;
        // Half the current diameter plus a margin of 14, so a full-grown bubble answers within 68.
        // Where bubbles overlap, the lowest slot wins, not the nearest.
        const float reach = bubble_diameter(s) / 2.0f + 14.0f;
        if (math_sqrt(dx * dx + dy * dy) <= reach) return s;
    }
    return -1;
}

// ---- goals -----------------------------------------------------------------------

int32_t goal_measure(int32_t goal) {
    const int32_t floors = app::tower::section_count;
    const int32_t gerbils = app::sim::count;
    switch (goal) {
        case 0:
            return game::taps;
        case 1:
            return game::hearts_total;
        case 2:
            return floors - app::cfg::start_floors;
        case 3:
            // Counts unlocks beyond the free kinds: with four kinds unlocked this is 1, which
            // meets the goal. It relies on three kinds having an unlock cost of 0.
            return unlocked_count() - kFreeKindsAtStart;
        case 4:
            return gerbils - app::cfg::start_tobrels;
        case 5:
            return game::climbs_followed;
        case 6:
            return floors;
        case 7:
            return unlocked_count();
        case 8:
            return floors;
        case 9:
            return gerbils;
        default:
            return 0;
    }
}

int32_t goal_target(int32_t goal) { return goal >= 0 && goal < kGoalCount ? kGoals[goal].target : 0; }
int32_t goal_reward(int32_t goal) { return goal >= 0 && goal < kGoalCount ? kGoals[goal].reward : 0; }

uint32_t goal_text(int32_t goal) {
    return goal >= 0 && goal < kGoalCount ? kGoals[goal].text : kelvra::text("Raroz complete!");
}

void goals_step() {
    const int32_t followed = app::ui::selected >= 0 && app::ui::follow == 1 ? app::ui::selected : -1;
    const int32_t climbing = followed >= 0 && followed < app::sim::count && app::sim::mode[followed] == 3 ? 1 : 0;
    // Counts the start of a climb, not its length: however many steps mode 3 lasts, it adds one
    // while the gerbil stays followed.
    if (climbing == 1 && game::was_climbing == 0) game::climbs_followed += 1;
    game::was_climbing = climbing;
    // Counted down before the goal check, so a goal met in this step keeps its full 150 steps.
    if (game::goal_done_t > 0) game::goal_done_t -= 1;
    const int32_t goal = game::goal;
    // A goal index of 10 means that all are done.
    if (goal >= kGoalCount || goal < 0) return;
    // At most one goal is paid per step; if the next is already met, it pays on the following
    // step. The reward skips hearts_total, so bonuses do not help the collecting goal.
    if (goal_measure(goal) >= goal_target(goal)) {
        game::hearts += goal_reward(goal);
        game::goal = goal + 1;
        game::goal_done_t = kGoalShownSteps;
        game::dirty = 1;
    }
}

// ---- purchases ------------------------------------------------------------------------

int32_t next_floor_cost() { return doubled(app::cfg::floor_cost, app::tower::section_count - app::cfg::start_floors); }
// Doubles with each gerbil beyond the starting number: two extra make it four times adopt_cost.
int32_t next_adopt_cost() { return doubled(app::cfg::adopt_cost, app::sim::count - app::cfg::start_tobrels); }

int32_t can_build_floor() {
    return app::tower::section_count <= kMaxFloors - 1 && game::hearts >= next_floor_cost() ? 1 : 0;
}

int32_t can_adopt() { return app::sim::count <= kMaxGerbils - 1 && game::hearts >= next_adopt_cost() ? 1 : 0; }

int32_t is_unlocked(int32_t kind) { return valid_kind(kind) && game::unlocked[kind] == 1 ? 1 : 0; }

int32_t can_unlock_toy(int32_t kind) {
    // valid_kind comes first so that unlock_cost is not indexed out of range.
    return valid_kind(kind) && is_unlocked(kind) == 0 && game::hearts >= app::cfg::unlock_cost[kind] ? 1 : 0;
}

int32_t anything_affordable() {
    if (can_build_floor() == 1 || can_adopt() == 1) return 1;
    for (int32_t k = 0; k < kToyKinds; ++k) {
        if (can_unlock_toy(k) == 1) return 1;
    }
    return 0;
}

int32_t unlock_toy(int32_t kind) {
    if (can_unlock_toy(kind) == 0) return 0;
    game::hearts -= app::cfg::unlock_cost[kind];
    game::unlocked[kind] = 1;
    game::dirty = 1;
    return 1;
}

int32_t new_floor_toy() {
    for (int32_t k = 0; k < kToyKinds; ++k) {
        if (is_unlocked(k) == 0) continue;
        bool placed = false;
        for (int32_t f = 0; f < app::tower::section_count && f < kMaxFloors; ++f) {
            placed = placed || app::tower::section_kind[f] == k;
        }
        if (!placed) return k;
    }
    // Every unlocked kind already has a floor, so a second seed dish is offered.
    return 6;
}

int32_t build_floor(int32_t kind) {
    if (can_build_floor() == 0 || is_unlocked(kind) == 0) return 0;
    // Pay before growing: next_floor_cost depends on section_count, so afterwards it would give
    // the price of the floor after this one.
    game::hearts -= next_floor_cost();
    tower_grow(kind);
    game::dirty = 1;
    return 1;
}

int32_t adopt_gerbil() {
    if (can_adopt() == 0) return 0;
    game::hearts -= next_adopt_cost();
    if (app::sim::count <= kMaxGerbils - 1) {
        // The newcomer takes the index after the last one, so the existing gerbils keep theirs.
        const int32_t index = app::sim::count;
        app::sim::count = index + 1;
        gerbil_init(index, 0);
    }
    game::dirty = 1;
    return 1;
}

int32_t set_room_toy(int32_t room, int32_t kind) {
    if (room < 0 || room >= app::tower::section_count || room >= kMaxFloors || is_unlocked(kind) == 0) return 0;
    // The room already has this toy: that counts as success, but nothing is swapped and no save is
    // due.
    if (app::tower::section_kind[room] == kind) return 1;
    toy_swap(room, kind);
    game::dirty = 1;
    return 1;
}

void refill_toy(int32_t toy) {
    // Does not set dirty, as the save code holds toy kinds but no fill state.
    if (toy >= 0 && toy < app::toys::count) toy_refill(toy);
}

void game_sim_step() {
    // The order lets hearts credited in bubbles_step count towards a goal in the same step.
    sim_step();
    bubbles_step();
    goals_step();
}
