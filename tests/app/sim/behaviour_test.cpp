/*
 * Checks how a gerbil chooses, carries out and ends its activities. The simulation keeps its state
 * in global arrays indexed by gerbil or by toy, so a test builds a world, overwrites a few slots
 * and then calls one decision or step function directly, or sim_step for the whole chain. A need
 * picks a toy kind, go_to_toy claims a toy and starts the walk, begin_use and use_step run the
 * activity, and finish_activity or end_activity closes it. Draws come from the seeded sim::rng, so
 * a test can predict them with next_rng_state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sim_fixture.h"

namespace {

namespace sim = app::sim;
namespace items = app::toys::items;

class Behaviour : public simtest::SimTest {
protected:
    void world(int32_t floors, int32_t gerbils) { simtest::make_world(floors, gerbils); }

    // A one-floor tower whose room holds `kind`, and one gerbil.
    void one_room(int32_t kind) {
        // The order matters: the floor has to exist before its kind is overwritten, toys_setup
        // then places the toy for that kind, and sim_reset puts the gerbil into the finished room.
        tower_set_floors(1);
        app::tower::section_kind[0] = kind;
        toys_setup();
        sim_reset(1, 2026);
    }

    // Hunger, dust and gnaw press harder as they rise, energy and fun as they fall: energy 20
    // counts as a tiredness of 80.
    void set_needs(int32_t g, float hunger, float energy, float fun, float dust, float gnaw) {
        sim::hunger[g] = hunger;
        sim::energy[g] = energy;
        sim::fun[g] = fun;
        sim::dust[g] = dust;
        sim::gnaw[g] = gnaw;
    }
};

}  // namespace

TEST_F(Behaviour, ColonyStartsFromTheSeededGenerator) {
    world(3, 2);
    // First draw from 2026: state 20950, k = 6983 mod 1000 = 983.
    EXPECT_EQ(sim::hunger[0], 10.0f + 40.0f * 983.0f / 1000.0f);
    EXPECT_EQ(sim::count, 2);
    EXPECT_EQ(sim::tick, 0);
    // Gerbil 0 on floor 0 at x 1500 facing right, gerbil 1 on floor 1 at 420 facing left.
    EXPECT_EQ(sim::cx[0], 1500.0f);
    EXPECT_EQ(sim::cy[0], 2440.0f);
    EXPECT_EQ(sim::facing[0], 1.0f);
    EXPECT_NEAR(sim::cx[1], 420.0f, 1e-3);
    // Floors lie 300 apart and y shrinks upwards, so floor 1 is at 2440 - 300 = 2140.
    EXPECT_EQ(sim::cy[1], 2140.0f);
    EXPECT_EQ(sim::facing[1], -1.0f);
    for (int32_t g = 0; g < 2; ++g) {
        EXPECT_EQ(sim::look[g], g);
        EXPECT_EQ(sim::mode[g], 0);
        EXPECT_EQ(sim::act_kind[g], -1);
        EXPECT_EQ(sim::gait[g], 1);
        EXPECT_EQ(sim::last_level[g], g);
        EXPECT_EQ(sim::route_n[g], 1);
        EXPECT_GE(sim::fav[g], 0);
        EXPECT_LE(sim::fav[g], 3);
        EXPECT_GE(sim::mode_timer[g], 20);
        EXPECT_LE(sim::mode_timer[g], 120);
        // Feet are stored four to a gerbil, so gerbil 1 owns slots 4 to 7. A negative swing marks
        // a planted foot.
        for (int32_t f = 0; f < 4; ++f) EXPECT_LT(sim::swing[g * 4 + f], 0.0f);
    }
}

TEST_F(Behaviour, MostUrgentNeedPicksTheToyKind) {
    world(8, 1);
    struct Case {
        float hunger, energy, fun, dust, gnaw;
        int32_t kind;
    };
    // Fun 50 is a boredom of 50, below the trigger of 60, so it never competes in these rows.
    const Case cases[] = {
        {70, 20, 50, 10, 10, 3},    // tiredness 80 beats hunger 70
        {90, 20, 50, 10, 10, 6},    // hunger 90 beats tiredness 80
        {60, 100, 100, 0, 0, -1},   // a need at the trigger does not count
        {61, 100, 100, 0, 0, 6},
        {70, 100, 100, 75, 0, 5},   // dust 75 beats hunger 70
        {70, 100, 100, 75, 75, 5},  // equal urgency: the earlier need keeps it
        {70, 100, 100, 75, 76, 2},
    };
    for (const Case& c : cases) {
        set_needs(0, c.hunger, c.energy, c.fun, c.dust, c.gnaw);
        const int32_t rng = sim::rng;
        EXPECT_EQ(pick_need_kind(0), c.kind) << c.hunger << " " << c.energy << " " << c.dust << " " << c.gnaw;
        EXPECT_EQ(sim::rng, rng);  // boredom never reached: no draws
    }
    // An empty or taken toy does not answer a need.
    set_needs(0, 90, 100, 100, 0, 0);
    // Toy 0 is this world's seed dish and state 3 means it is empty, so even a hunger of 90 finds
    // nothing to go to.
    items::state[0] = 3;
    EXPECT_EQ(pick_need_kind(0), -1);
    items::state[0] = 0;
    // The slot holds the user's index plus one, with 0 for a free toy, so 2 stands for gerbil 1.
    items::busy[0] = 2;
    EXPECT_EQ(pick_need_kind(0), -1);
    items::busy[0] = 1;  // taken by this gerbil itself
    EXPECT_EQ(pick_need_kind(0), 6);
}

TEST_F(Behaviour, BoredomPicksAPlayKindAndDrawsForIt) {
    world(8, 1);
    set_needs(0, 10, 100, 20, 0, 0);  // boredom 80
    sim::fav[0] = 2;                   // the seesaw
    const int64_t s1 = simtest::next_rng_state(sim::rng);
    const int32_t kind = pick_need_kind(0);
    // Maps a favourite's index to its toy kind: index 2 gives kind 7.
    const int32_t table[4] = {0, 4, 7, 1};
    int32_t want = 7;
    int64_t end_state = s1;
    // The first draw sends one case in three to a random play kind, and only that case spends a
    // second draw. Comparing the end state as well as the kind catches a draw too many or too few.
    if ((s1 / 3) % 3 == 0) {  // a random play kind instead of the favourite
        end_state = simtest::next_rng_state(s1);
        want = table[(end_state / 3) % 4];
    }
    EXPECT_EQ(kind, want);
    EXPECT_EQ(sim::rng, end_state);
}

TEST_F(Behaviour, WithNoPressingNeedTheChoiceDrawsForAnyKindOrWanders) {
    for (int trial = 0; trial < 12; ++trial) {
        world(8, 1);
        set_needs(0, 10, 100, 100, 0, 0);
        sim::rng = 1000 + 977 * trial;
        const int64_t s1 = simtest::next_rng_state(sim::rng);
        // An even first draw asks for a second one, modulo 8, to name the kind to visit. An odd
        // one leaves the gerbil wandering, with no activity and phase 0. Both cases walk, hence
        // mode 1 either way.
        const bool any_kind = (s1 / 3) % 2 == 0;
        choose_next(0);
        EXPECT_EQ(sim::mode[0], 1) << trial;
        if (any_kind) {
            const int64_t s2 = simtest::next_rng_state(s1);
            EXPECT_EQ(sim::act_kind[0], static_cast<int32_t>((s2 / 3) % 8)) << trial;
            EXPECT_EQ(sim::act_phase[0], 1);
        } else {
            EXPECT_EQ(sim::act_kind[0], -1) << trial;
            EXPECT_EQ(sim::act_phase[0], 0);
        }
    }
}

TEST_F(Behaviour, SeedDishBitesAtSeventyStepIntervalsUntilEmpty) {
    one_room(6);
    set_needs(0, 100, 100, 100, 0, 0);
    // These slots are filled by hand as if the gerbil had just walked to the dish: toy 0 chosen,
    // phase 1, and the toy claimed under index 0 + 1.
    sim::goal_toy[0] = 0;
    sim::act_kind[0] = 6;
    sim::act_phase[0] = 1;
    items::busy[0] = 1;
    begin_use(0);
    ASSERT_EQ(sim::mode[0], 4);
    EXPECT_EQ(sim::toy_uses[6], 1);
    EXPECT_EQ(sim::pose_override[0], 1);
    EXPECT_EQ(sim::hold_fore[0], 1);
    std::vector<int32_t> bites;
    int32_t last_state = 0;
    int32_t c = 0;
    // The bound keeps a meal that never ends from hanging the test.
    while (sim::mode[0] == 4 && c < 1000) {
        use_step(0);
        c += 1;
        if (items::state[0] != last_state) {
            bites.push_back(c);
            last_state = items::state[0];
        }
    }
    EXPECT_EQ(bites, (std::vector<int32_t>{70, 140, 210}));
    // The third bite ends the meal in its own step, so the step count equals the last bite's time.
    // Three bites take hunger from 100 down to 10.
    EXPECT_EQ(c, 210);
    EXPECT_EQ(sim::hunger[0], 10.0f);
    // Seeds are not among the favourite kinds, so the reward is 2 whichever favourite the seed
    // gave this gerbil.
    EXPECT_EQ(sim::joy[0], 2);
    EXPECT_EQ(sim::joy_kind[0], 6);
    EXPECT_EQ(items::busy[0], 0);
    EXPECT_EQ(sim::hold_fore[0], 0);
    EXPECT_EQ(sim::act_kind[0], -1);

    // A meal that ends before the first bite earns nothing.
    one_room(6);
    // At 7.5 the gerbil is already full, so the first step ends the use, long before the bite due
    // at step 70.
    set_needs(0, 7.5f, 100, 100, 0, 0);
    sim::goal_toy[0] = 0;
    begin_use(0);
    use_step(0);
    EXPECT_EQ(sim::mode[0], 0);
    EXPECT_EQ(sim::joy[0], 0);
}

TEST_F(Behaviour, JoyRewardsDoubleForTheFavourite) {
    world(1, 1);
    const int32_t reward[8] = {3, 3, 2, 2, 3, 3, 2, 4};
    const int32_t fav_kind[4] = {0, 4, 7, 1};
    for (int32_t fav = 0; fav < 4; ++fav) {
        sim::fav[0] = fav;
        for (int32_t kind = 0; kind < 8; ++kind) {
            // Joy and the kind are set afresh for each call, so every reading shows a single
            // award. With favourite 2, kind 7 earns 2 * 4 = 8 and kind 0 its plain 3.
            sim::joy[0] = 0;
            sim::act_kind[0] = kind;
            finish_activity(0, 1);
            EXPECT_EQ(sim::joy[0], kind == fav_kind[fav] ? 2 * reward[kind] : reward[kind]) << kind;
            EXPECT_EQ(sim::joy_kind[0], kind);
        }
    }
    sim::joy[0] = 0;
    sim::act_kind[0] = 0;
    // A second argument of 0 ends the activity without a reward.
    finish_activity(0, 0);
    EXPECT_EQ(sim::joy[0], 0);
}

TEST_F(Behaviour, SeesawRideIsTwoCrossingsWithTwoBalancingPauses) {
    // Favourite 0 is the wheel and 2 the seesaw, so the same ride is checked with plain and with
    // doubled joy.
    for (int32_t fav : {0, 2}) {
        one_room(7);
        set_needs(0, 10, 100, 50, 0, 0);
        sim::fav[0] = fav;
        send_to_toy(0, 0);
        int pauses = 0;
        std::vector<int> pause_lengths;
        int pause_start = 0;
        int32_t prev_balanced = 0;
        float fun_before_end = 0.0f;
        bool rode = false;
        int step = 0;
        for (; step < 6000; ++step) {
            // Read before the step, so that at the end the difference covers the finishing step
            // alone.
            const float fun = sim::fun[0];
            sim_step();
            if (sim::act_kind[0] == 7 && sim::riding[0] == 0) rode = true;
            if (sim::balanced[0] == 1 && prev_balanced != 1) {
                ++pauses;
                pause_start = step;
            }
            // Both ends count: a pause first seen at step 500 and over at step 619 is 120 steps
            // long.
            if (sim::balanced[0] == 2 && prev_balanced == 1) pause_lengths.push_back(step - pause_start + 1);
            prev_balanced = sim::balanced[0];
            // An activity of -1 also holds before the order is taken up, so it marks the end only
            // once the ride has been seen.
            if (rode && sim::act_kind[0] == -1) {
                fun_before_end = fun;
                break;
            }
        }
        ASSERT_TRUE(rode);
        ASSERT_LT(step, 6000);
        EXPECT_EQ(pauses, 2);
        EXPECT_EQ(pause_lengths, (std::vector<int>{120, 120}));
        EXPECT_EQ(sim::joy[0], fav == 2 ? 8 : 4);
        // The ride pays 30 fun, and the same step still takes its usual 0.024 away.
        EXPECT_NEAR(sim::fun[0] - fun_before_end, 30.0f - 0.024f, 1e-3);
        EXPECT_EQ(sim::riding[0], -1);
        EXPECT_EQ(sim::toy_uses[7], 1);
    }
}

TEST_F(Behaviour, OrdersInterruptAMealButNotTheWalkToTheSameToy) {
    world(3, 1);
    set_needs(0, 10, 100, 100, 0, 0);
    // Heading to the wheel (toy 2): tapping it again changes nothing.
    ASSERT_EQ(go_to_toy(0, 2), 1);
    const int32_t rng = sim::rng;
    send_to_toy(0, 2);
    EXPECT_EQ(sim::order_toy[0], -1);
    EXPECT_EQ(sim::mode[0], 1);
    EXPECT_EQ(sim::rng, rng);
    // Eating at the seed dish: another toy ends the meal without joy.
    end_activity(0);
    sim::hunger[0] = 100.0f;
    sim::goal_toy[0] = 0;
    begin_use(0);
    // Eighty steps pass the bite at 70 but not the one at 140, so the gerbil has eaten and is
    // still at the dish when the order comes.
    for (int i = 0; i < 80 && sim::mode[0] == 4; ++i) use_step(0);
    ASSERT_EQ(sim::mode[0], 4);
    send_to_toy(0, 2);
    EXPECT_EQ(sim::joy[0], 0);
    EXPECT_EQ(sim::act_kind[0], -1);
    EXPECT_EQ(sim::order_toy[0], 2);
    EXPECT_EQ(sim::mode[0], 0);
    // Idle with a timer of 0, the gerbil takes up the stored order in the very next sim_step.
    EXPECT_EQ(sim::mode_timer[0], 0);
    sim_step();
    EXPECT_EQ(sim::goal_toy[0], 2);
    EXPECT_EQ(sim::act_kind[0], 0);
    EXPECT_EQ(sim::act_phase[0], 1);
    EXPECT_EQ(items::busy[2], 1);
}

TEST_F(Behaviour, AGerbilFacingTheViewerWaitsBeforeChoosing) {
    world(3, 1);
    sim::mode[0] = 0;
    sim::act_phase[0] = 0;
    sim::front[0] = 1.0f;
    // The rest is already over, so only the turned body holds the choice back, while the timer
    // keeps counting down.
    sim::mode_timer[0] = -5;
    mode_work(0);
    EXPECT_EQ(sim::mode[0], 0);
    EXPECT_EQ(sim::mode_timer[0], -6);
    // front_step turns it back over 8 steps while its rest is over.
    for (int i = 0; i < 8; ++i) front_step(0);
    EXPECT_EQ(sim::front[0], 0.0f);
    mode_work(0);
    EXPECT_EQ(sim::mode[0], 1);
}

TEST_F(Behaviour, StatusTexts) {
    world(1, 1);
    struct Case {
        int32_t kind, phase, mode;
        const char* text;
    };
    const Case cases[] = {
        {0, 3, 4, "running on the wheel"}, {1, 4, 1, "exploring the tunnel"}, {2, 3, 4, "gnawing a chew block"},
        {3, 3, 5, "napping in the hut"},   {4, 1, 1, "heading to a toy"},     {4, 2, 0, "chasing the ball"},
        {5, 3, 4, "dust bathing"},         {6, 3, 4, "eating seeds"},         {7, 4, 1, "riding the seesaw"},
        {-1, 0, 3, "climbing a tube"},     {-1, 0, 1, "exploring"},           {-1, 0, 0, "sniffing around"},
        {-1, 0, 2, "sniffing around"},
    };
    // Phase 1 reads as heading to a toy whatever the kind. Without an activity the mode decides,
    // and modes 0 and 2 share one text.
    for (const Case& c : cases) {
        sim::act_kind[0] = c.kind;
        sim::act_phase[0] = c.phase;
        sim::mode[0] = c.mode;
        EXPECT_EQ(status_text(0), name_hash(c.text)) << c.text;
    }
}

TEST_F(Behaviour, NewFloorReanchorsEveryGerbilAndFreesItsToy) {
    world(3, 2);
    ASSERT_EQ(go_to_toy(0, 2), 1);
    // Gerbil 1 is half way up the tube at x 1300 between floors 0 and 1, nearer to 1.
    sim::mode[1] = 3;
    sim::cx[1] = 1300.0f;
    // This is 60 from floor 1 at 2140 but 240 from floor 0 at 2440, so the gerbil lands on floor 1
    // and keeps its x.
    sim::cy[1] = 2200.0f;
    tower_grow(5);
    EXPECT_EQ(app::tower::section_count, 4);
    EXPECT_EQ(app::toys::count, 4);
    EXPECT_EQ(items::kind[3], 5);
    EXPECT_EQ(items::floor_y[3], 1540.0f);
    EXPECT_EQ(items::busy[2], 0);
    EXPECT_EQ(sim::goal_toy[0], -1);
    EXPECT_EQ(sim::act_kind[0], -1);
    for (int32_t g = 0; g < 2; ++g) {
        EXPECT_EQ(sim::mode[g], 0);
        EXPECT_GE(sim::mode_timer[g], 10);
        EXPECT_LE(sim::mode_timer[g], 40);
    }
    EXPECT_EQ(sim::cx[1], 1300.0f);
    EXPECT_EQ(sim::cy[1], 2140.0f);
}
