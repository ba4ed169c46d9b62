/*
 * Checks the game's rules by calling them on the guest's shared state and reading the hearts,
 * rooms, bubbles and goals they leave. A new game is started before each test, which then changes
 * just the values its case needs. Some tests call bubbles_step or goals_step alone to isolate one
 * rule; others go through game_sim_step or game_tick to see the rules act together. Hearts are
 * followed as a running total within a test, so the order of calls matters and a changed price or
 * reward also upsets later expectations.
 */
#include <cmath>

#include "game_fixture.h"
#include "game/game_loop.h"
#include "ui/camera.h"

using game_test::Game;
namespace bubbles = app::game::bubbles;

namespace {

// The base SetUp must come first: it registers and zeroes the state that start_new_game then
// fills.
class Rules : public Game {
protected:
    void SetUp() override {
        Game::SetUp();
        start_new_game();
    }
};

// Counts bubbles still waiting to be collected; one in flight keeps its slot active but is left
// out.
int32_t live_count() {
    int32_t n = 0;
    for (int32_t s = 0; s < 16; ++s) n += bubbles::active[s] == 1 && bubbles::fly[s] == 0;
    return n;
}

}  // namespace

TEST_F(Rules, NewGameStartsWithTheFreeKindsAndTenHearts) {
    EXPECT_EQ(app::game::hearts, 10);
    EXPECT_EQ(app::tower::section_count, 3);
    EXPECT_EQ(app::tower::section_kind[0], 6);
    EXPECT_EQ(app::tower::section_kind[1], 0);
    EXPECT_EQ(app::tower::section_kind[2], 3);
    EXPECT_EQ(app::sim::count, 2);
    const int32_t unlocked[8] = {1, 0, 0, 1, 0, 0, 1, 0};  // kinds whose unlock cost is 0
    for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(app::game::unlocked[k], unlocked[k]) << k;
    EXPECT_EQ(app::game::dirty, 0);
}

TEST_F(Rules, TappingABubbleThenTheFirstGoal) {
    bubble_spawn(500.0f, 600.0f, 3);
    EXPECT_EQ(bubble_collect(0, 1), 3);
    EXPECT_EQ(app::game::hearts, 13);
    EXPECT_EQ(app::game::hearts_total, 3);
    EXPECT_EQ(app::game::taps, 1);
    EXPECT_EQ(app::game::dirty, 1);
    EXPECT_EQ(bubbles::fly[0], 40);
    // A flying bubble cannot be collected again.
    EXPECT_EQ(bubble_collect(0, 1), 0);
    EXPECT_EQ(app::game::hearts, 13);
    // The tap meets goal 0, whose reward of 5 takes hearts from 13 to 18. Rewards are not added to
    // hearts_total, which stays at 3.
    game_sim_step();
    EXPECT_EQ(app::game::goal, 1);
    EXPECT_EQ(app::game::hearts, 18);
    EXPECT_EQ(app::game::hearts_total, 3);
    EXPECT_EQ(app::game::goal_done_t, 150);
}

TEST_F(Rules, AnUntouchedBubbleExpiresForOneHeart) {
    app::sim::count = 0;  // no gerbils, so no new bubbles
    bubble_spawn(500.0f, 600.0f, 5);
    // Stops one step short of expiry, which comes on the 900th step.
    for (int i = 0; i < 899; ++i) bubbles_step();
    EXPECT_EQ(bubbles::fly[0], 0);
    EXPECT_EQ(app::game::hearts, 10);
    EXPECT_FLOAT_EQ(bubbles::y[0], 600.0f - 44.5f);  // rises 0.5 for ages 1..89
    // Expiry credits 1 heart whatever the bubble was worth, here 5, and does not count as a tap.
    // The bubble then flies like a collected one, and its slot is freed 40 steps later.
    bubbles_step();
    EXPECT_EQ(app::game::hearts, 11);
    EXPECT_EQ(app::game::hearts_total, 1);
    EXPECT_EQ(app::game::taps, 0);
    EXPECT_EQ(bubbles::tapped[0], 0);
    EXPECT_EQ(bubbles::value[0], 1);
    for (int i = 0; i < 39; ++i) bubbles_step();
    EXPECT_EQ(bubbles::active[0], 1);
    bubbles_step();
    EXPECT_EQ(bubbles::active[0], 0);
}

TEST_F(Rules, TheSeventeenthBubbleDisplacesTheOldest) {
    app::sim::count = 0;
    // Slots fill in order with one step after each spawn, so slot 0 has been through 16 steps and
    // slot 5 through 11 before their ages are made equal.
    for (int32_t s = 0; s < 16; ++s) {
        bubble_spawn(100.0f * static_cast<float>(s), 500.0f, 4);
        bubbles_step();  // earlier bubbles are older
    }
    bubbles::age[5] = bubbles::age[0];  // a tie: the lower index goes
    ASSERT_EQ(live_count(), 16);
    // With no slot free, the new bubble takes over the displaced one's slot at once, with no
    // flight in between, so 16 are still live.
    bubble_spawn(42.0f, 43.0f, 2);
    EXPECT_EQ(app::game::hearts, 11);  // the displaced one credits exactly 1
    EXPECT_EQ(app::game::taps, 0);
    EXPECT_EQ(bubbles::x[0], 42.0f);
    EXPECT_EQ(bubbles::age[0], 0);
    EXPECT_EQ(bubbles::fly[0], 0);
    EXPECT_EQ(bubbles::value[0], 2);
    EXPECT_EQ(live_count(), 16);
}

TEST_F(Rules, JoyBecomesABubbleAboveTheGerbil) {
    // The joy is cleared once it has become a bubble's value, so the same joy is not paid out
    // again.
    app::sim::joy[1] = 6;
    const float x = app::sim::cx[1];
    const float y = app::sim::cy[1];
    bubbles_step();
    EXPECT_EQ(app::sim::joy[1], 0);
    EXPECT_EQ(bubbles::active[0], 1);
    EXPECT_EQ(bubbles::value[0], 6);
    EXPECT_EQ(bubbles::x[0], x + 85.0f);
    EXPECT_EQ(bubbles::y[0], y - 115.0f - 0.5f);  // spawned, then aged once
}

TEST_F(Rules, BubbleSizeAndHitTest) {
    app::sim::count = 0;
    // With the camera at the origin and a zoom of 1, world and screen coordinates agree, so the
    // hit points below can be read as distances from (100, 200): 35 and 35.5 hit, 36 misses.
    app::ui::cam_x = 0.0f;
    app::ui::cam_y = 0.0f;
    app::ui::zoom = 1.0f;
    bubble_spawn(100.0f, 200.0f, 1);
    EXPECT_FLOAT_EQ(bubble_diameter(0), 43.2f);  // 108 × 0.4 at age 0
    // At age 0 slot 0 does not wobble: reach = 21.6 + 14 = 35.6 pixels.
    EXPECT_EQ(bubble_hit(135.0f, 200.0f), 0);
    EXPECT_EQ(bubble_hit(100.0f, 164.5f), 0);
    EXPECT_EQ(bubble_hit(136.0f, 200.0f), -1);
    // A bubble reaches its full size of 108 by age 12 and keeps it.
    bubbles::age[0] = 12;
    EXPECT_FLOAT_EQ(bubble_diameter(0), 108.0f);
    bubbles::age[0] = 500;
    EXPECT_FLOAT_EQ(bubble_diameter(0), 108.0f);
    bubble_collect(0, 1);
    EXPECT_EQ(bubble_hit(100.0f, 200.0f), -1);  // flying bubbles are not hit
}

TEST_F(Rules, DoublingCosts) {
    // The price is 10 at three floors and doubles with each further one: at five floors it is 10 ×
    // 2 × 2 = 40.
    const int32_t floor_costs[] = {10, 20, 40, 80, 160};  // 4th to 8th floor
    for (int32_t i = 0; i < 5; ++i) {
        app::tower::section_count = 3 + i;
        EXPECT_EQ(next_floor_cost(), floor_costs[i]);
    }
    const int32_t adopt_costs[] = {20, 40, 80, 160};  // 3rd to 6th gerbil
    for (int32_t i = 0; i < 4; ++i) {
        app::sim::count = 2 + i;
        EXPECT_EQ(next_adopt_cost(), adopt_costs[i]);
    }
}

TEST_F(Rules, LimitsRefuseTheNinthFloorAndSeventhGerbil) {
    // Hearts are plentiful, so the refusals come from the limits and not from the price. A refusal
    // must neither spend hearts nor mark the game as changed.
    app::game::hearts = 100000;
    app::tower::section_count = 8;
    EXPECT_EQ(can_build_floor(), 0);
    EXPECT_EQ(build_floor(6), 0);
    app::sim::count = 6;
    EXPECT_EQ(can_adopt(), 0);
    EXPECT_EQ(adopt_gerbil(), 0);
    EXPECT_EQ(app::game::hearts, 100000);
    EXPECT_EQ(app::game::dirty, 0);
}

TEST_F(Rules, BuildingAdoptingAndUnlocking) {
    // The total runs 100 - 10 for the floor = 90, - 20 for the gerbil = 70, - 40 for the seesaw =
    // 30.
    app::game::hearts = 100;
    EXPECT_EQ(new_floor_toy(), 6);  // every free kind is placed: the seed dish again
    EXPECT_EQ(build_floor(1), 0);   // locked kind
    EXPECT_EQ(build_floor(new_floor_toy()), 1);
    EXPECT_EQ(app::tower::section_count, 4);
    EXPECT_EQ(app::tower::section_kind[3], 6);
    EXPECT_EQ(app::toys::count, 4);
    EXPECT_EQ(app::game::hearts, 90);
    EXPECT_EQ(adopt_gerbil(), 1);
    EXPECT_EQ(app::sim::count, 3);
    EXPECT_EQ(app::game::hearts, 70);
    EXPECT_EQ(unlock_toy(7), 1);  // the seesaw costs 40
    EXPECT_EQ(app::game::hearts, 30);
    EXPECT_EQ(unlock_toy(7), 0);
    // A kind that is unlocked but not yet in any room is offered before a repeat.
    EXPECT_EQ(new_floor_toy(), 7);
    EXPECT_EQ(can_unlock_toy(1), 1);
    EXPECT_EQ(anything_affordable(), 1);
    app::game::hearts = 0;
    EXPECT_EQ(anything_affordable(), 0);
}

TEST_F(Rules, RoomToysSwapOnlyToUnlockedKinds) {
    EXPECT_EQ(set_room_toy(1, 4), 0);  // the ball is locked
    // Choosing the kind already there succeeds but leaves dirty at 0, so it does not cause a save.
    EXPECT_EQ(set_room_toy(1, 0), 1);  // already a wheel: nothing changes
    EXPECT_EQ(app::game::dirty, 0);
    EXPECT_EQ(set_room_toy(1, 3), 1);
    EXPECT_EQ(app::tower::section_kind[1], 3);
    // The toy item must change along with the room's kind, since the two are stored separately.
    EXPECT_EQ(app::toys::items::kind[1], 3);
    EXPECT_EQ(app::game::dirty, 1);
    EXPECT_EQ(set_room_toy(3, 3), 0);  // no such room
    EXPECT_EQ(set_room_toy(-1, 3), 0);
}

TEST_F(Rules, GoalsCompleteOnePerStepAndTwoWithinATickAtSpeedThree) {
    app::game::taps = 1;
    app::game::hearts_total = 25;
    app::ui::speed = 3;
    // At speed 3 the tick runs three steps. The first two complete goals 0 and 1 for 5 hearts
    // each, 10 + 5 + 5 = 20, and the third finds goal 2 unmet.
    EXPECT_EQ(game_tick(), 0);
    EXPECT_EQ(app::game::goal, 2);
    EXPECT_EQ(app::game::hearts, 20);
    // The first unlock completes "Unlock a new toy" (unlocked kinds minus 3).
    app::game::goal = 3;
    app::game::hearts = 100;
    ASSERT_EQ(goal_measure(3), 0);
    unlock_toy(4);
    goals_step();
    EXPECT_EQ(app::game::goal, 4);
    EXPECT_EQ(app::game::hearts, 100 - 10 + 10);
}

TEST_F(Rules, ClimbsCountOnlyForTheFollowedGerbil) {
    // At goal 10 no goal is left to complete, so the steps change only the climb count.
    app::game::goal = 10;
    app::sim::mode[0] = 3;
    goals_step();
    EXPECT_EQ(app::game::climbs_followed, 0);  // nobody followed
    app::ui::selected = 0;
    app::ui::follow = 1;
    // Two steps in mode 3 count as one climb; the gerbil must leave that mode and enter it again
    // for a second.
    goals_step();
    goals_step();
    EXPECT_EQ(app::game::climbs_followed, 1);
    app::sim::mode[0] = 1;
    goals_step();
    app::sim::mode[0] = 3;
    goals_step();
    EXPECT_EQ(app::game::climbs_followed, 2);
    // Goal 10 is final: steps change nothing more in the goals.
    EXPECT_EQ(app::game::goal, 10);
    EXPECT_EQ(goal_text(10), kelvra::text("Raroz complete!"));
    EXPECT_EQ(goal_text(0), kelvra::text("Tap a heart bubble"));
}

TEST_F(Rules, GoalRewardsAddUpTo285) {
    int32_t total = 0;
    for (int32_t g = 0; g < 10; ++g) total += goal_reward(g);
    EXPECT_EQ(total, 285);
}

TEST_F(Rules, TheTitleSheetHoldsTheSimulation) {
    app::ui::sheet = 3;
    const int32_t tick = app::sim::tick;
    for (int i = 0; i < 5; ++i) game_tick();
    EXPECT_EQ(app::sim::tick, tick);
    app::ui::sheet = 0;
    // Once the sheet is closed, one tick advances the simulation by the speed, here 3 steps.
    app::ui::speed = 3;
    game_tick();
    EXPECT_EQ(app::sim::tick, tick + 3);
}
