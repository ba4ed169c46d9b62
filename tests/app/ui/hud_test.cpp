// The interface played with a scripted mouse through the guest's real tick
// and render entries: the title sheet, the Build and toy-choice sheets, room
// signs, refill buttons, the heads-up display's buttons, the goal toast and
// the hearts counter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hud_fixture.h"
#include "sim/sim.h"
#include "ui/camera.h"
#include "ui/world_anchors.h"

namespace {

using hud_test::Hud;
using namespace hud_test;

// ---- title sheet -------------------------------------------------------------------

TEST_F(Hud, ANewGameOpensBehindTheTitleSheetWhoseButtonStartsPlay) {
    EXPECT_EQ(app::ui::sheet, 3);
    EXPECT_EQ(app::tower::section_count, 3);
    EXPECT_EQ(app::sim::count, 2);
    const int32_t tick = app::sim::tick;
    idle(30);
    EXPECT_EQ(app::sim::tick, tick);  // the simulation waits behind the sheet
    const frame_reader::Frame f = render();
    EXPECT_TRUE(drew_text(f, "Tobrel Raroz"));
    EXPECT_TRUE(drew_text(f, "Let's play!"));
    EXPECT_TRUE(drew_text(f, "Tap a room's sign to swap its toy for another."));
    EXPECT_FALSE(drew_text(f, "Build"));  // only the sheet, not the heads-up display

    press(1000.0f, 790.0f);
    EXPECT_EQ(app::ui::sheet, 3);  // a click needs the release
    EXPECT_EQ(app::sim::tick, tick);
    release(1000.0f, 790.0f);
    EXPECT_EQ(app::ui::sheet, 0);
    EXPECT_EQ(app::sim::tick, tick + 1);  // the release tick already runs a step
    idle(10);
    EXPECT_EQ(app::sim::tick, tick + 11);
    EXPECT_TRUE(drew_text(render(), "Build"));
}

TEST_F(Hud, EveryWayOutOfASheetClosesIt) {
    struct Case {
        const char* name;
        int32_t sheet;
        float x, y;
    };
    const Case cases[] = {
        {"title: close button", 3, kCloseX, kCloseY},
        {"title: its title", 3, 500.0f, 98.0f},
        {"title: a tip row", 3, 900.0f, 270.0f},
        {"title: outside the panel", 3, 100.0f, 450.0f},
        {"title: any other value", 9, 100.0f, 450.0f},
        {"build: close button", 1, kCloseX, kCloseY},
        {"build: the hint line", 1, 1200.0f, 356.0f},
        {"build: between the cards", 1, 1000.0f, 238.0f},
        {"build: outside the panel", 1, 1900.0f, 880.0f},
        {"toys: close button", 2, kCloseX, kCloseY},
        {"toys: between two tiles", 2, 642.0f, 324.0f},
        {"toys: outside the panel", 2, 10.0f, 10.0f},
    };
    for (const Case& c : cases) {
        app::ui::sheet = c.sheet;
        app::ui::sheet_room = 0;
        const int32_t hearts = app::game::hearts;
        click(c.x, c.y);
        EXPECT_EQ(app::ui::sheet, 0) << c.name;
        EXPECT_EQ(app::game::hearts, hearts) << c.name;
        EXPECT_EQ(app::tower::section_count, 3) << c.name;
    }
}

TEST_F(Hud, AHelpButtonReopensTheTitleSheetWhichPausesTheSimulation) {
    start_playing();
    click(kHelpX, kBarY);
    EXPECT_EQ(app::ui::sheet, 3);
    const int32_t tick = app::sim::tick;
    idle(5);
    EXPECT_EQ(app::sim::tick, tick);
}

// ---- Build sheet ----------------------------------------------------------------------

TEST_F(Hud, BuyingAFloorAddsItTakesTheCostAndGlidesTheCameraThere) {
    start_playing();
    app::game::hearts = 100;
    click(kBuildX, kBuildY);
    ASSERT_EQ(app::ui::sheet, 1);
    const frame_reader::Frame f = render();
    EXPECT_TRUE(drew_text(f, "New floor"));
    EXPECT_TRUE(drew_text(f, "Adopt a gerbil"));
    EXPECT_TRUE(drew_text(f, "Unlock toys, then tap a room's sign to use them."));

    click(kFloorCardX, kCardY);
    EXPECT_EQ(app::tower::section_count, 4);
    EXPECT_EQ(app::game::hearts, 90);  // the 4th floor costs 10
    EXPECT_EQ(app::tower::section_kind[3], 6);  // every free kind is placed: a seed dish
    EXPECT_EQ(app::ui::sheet, 2);  // straight on to its toy
    EXPECT_EQ(app::ui::sheet_room, 3);
    EXPECT_EQ(app::game::dirty, 1);
    EXPECT_EQ(app::ui::cam_glide, 1);
    // The glide centres room 3 (floor line F, 300 tall) in the 900-high view at zoom 1.
    const float f3 = floor_y(3);
    EXPECT_FLOAT_EQ(app::ui::cam_target_y, f3 - 150.0f - 450.0f);

    idle(240);
    EXPECT_EQ(app::ui::cam_glide, 0);
    const float lo = roof_y() - 420.0f - 130.0f;
    const float hi = app::tower::world_h + 40.0f - 900.0f;
    const float expected = std::fmax(lo, std::fmin(hi, f3 - 600.0f));
    EXPECT_NEAR(app::ui::cam_y, expected, 1.0f);
    EXPECT_LT(world_to_screen(0.0f, f3).y, 900.0f);         // the room is in view
    EXPECT_GT(world_to_screen(0.0f, f3 - 300.0f).y, 0.0f);
}

TEST_F(Hud, APurchaseWithoutEnoughHeartsIsRefusedAndChangesNothing) {
    start_playing();
    app::game::hearts = 9;
    click(kBuildX, kBuildY);
    ASSERT_EQ(app::ui::sheet, 1);
    const int32_t dirty = app::game::dirty;
    click(kFloorCardX, kCardY);
    click(kAdoptCardX, kCardY);
    click(kTileX[3], kBuildTileY[1]);  // the seesaw, 40
    EXPECT_EQ(app::tower::section_count, 3);
    EXPECT_EQ(app::sim::count, 2);
    EXPECT_EQ(app::game::unlocked[7], 0);
    EXPECT_EQ(app::game::hearts, 9);
    EXPECT_EQ(app::game::dirty, dirty);
    EXPECT_EQ(app::ui::sheet, 1);  // a card that cannot buy still holds the tap
    EXPECT_EQ(app::ui::cam_glide, 0);
}

TEST_F(Hud, AdoptingClosesTheSheetAndFollowsTheNewGerbil) {
    start_playing();
    app::game::hearts = 25;
    click(kBuildX, kBuildY);
    click(kAdoptCardX, kCardY);
    EXPECT_EQ(app::sim::count, 3);
    EXPECT_EQ(app::game::hearts, 5);
    EXPECT_EQ(app::ui::sheet, 0);
    EXPECT_EQ(app::ui::selected, 2);
    EXPECT_EQ(app::ui::follow, 1);
    EXPECT_FLOAT_EQ(app::ui::zoom_target, 1.5f);
    // The card of the followed gerbil shows its name; its close button ends following.
    idle(1);
    EXPECT_TRUE(drew_text(render(), "Bibby"));
    click(20.0f + 640.0f - 14.0f - 40.0f, 900.0f - 20.0f - 176.0f + 14.0f + 40.0f);
    EXPECT_EQ(app::ui::selected, -1);
    EXPECT_EQ(app::ui::follow, 0);
    EXPECT_FLOAT_EQ(app::ui::zoom_target, 1.0f);
}

TEST_F(Hud, UnlockingFromTheBuildSheetKeepsItOpen) {
    start_playing();
    app::game::hearts = 12;
    click(kBuildX, kBuildY);
    click(kTileX[3], kBuildTileY[0]);  // the ball, 10
    EXPECT_EQ(app::game::unlocked[4], 1);
    EXPECT_EQ(app::game::hearts, 2);
    EXPECT_EQ(app::ui::sheet, 1);
    click(kTileX[1], kBuildTileY[0]);  // the wheel is already unlocked: nothing to buy
    EXPECT_EQ(app::game::hearts, 2);
    EXPECT_EQ(app::ui::sheet, 1);
}

TEST_F(Hud, TheEighthFloorOpensRoomSevenAndThenTheFloorCardIsDone) {
    start_playing();
    app::game::hearts = 10000;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(build_floor(6), 1);
    ASSERT_EQ(app::tower::section_count, 7);
    app::game::hearts = 1000;
    click(kBuildX, kBuildY);
    click(kFloorCardX, kCardY);
    EXPECT_EQ(app::tower::section_count, 8);
    EXPECT_EQ(app::game::hearts, 1000 - 160);
    EXPECT_EQ(app::ui::sheet, 2);
    EXPECT_EQ(app::ui::sheet_room, 7);

    click(kCloseX, kCloseY);
    click(kBuildX, kBuildY);
    ASSERT_EQ(app::ui::sheet, 1);
    EXPECT_TRUE(drew_text(render(), "All done!"));
    click(kFloorCardX, kCardY);
    EXPECT_EQ(app::tower::section_count, 8);
    EXPECT_EQ(app::game::hearts, 840);
    EXPECT_EQ(app::ui::sheet, 1);
}

TEST_F(Hud, APurchaseIsSavedByTheAutosave) {
    start_playing();
    app::game::hearts = 100;
    click(kBuildX, kBuildY);
    click(kFloorCardX, kCardY);
    ASSERT_EQ(app::tower::section_count, 4);
    EXPECT_EQ(stored(), "<missing>");
    idle(300);
    // 90 hearts, nothing earned, kinds 0, 3 and 6 unlocked, 2 gerbils, rooms 6, 0, 3, 6.
    EXPECT_EQ(stored(), "1001J000000000019246036");
}

// ---- toy-choice sheet ---------------------------------------------------------------

TEST_F(Hud, ChoosingAToyInTheToyChoiceSheet) {
    struct Case {
        const char* name;
        int32_t hearts;
        int32_t row, col, kind;
        int32_t hearts_after, unlocked_after, room_kind_after, sheet_after;
    };
    const Case cases[] = {
        {"an unlocked kind is placed", 0, 0, 2, 3, 0, 1, 3, 0},
        {"a locked, affordable kind is bought and placed", 25, 1, 1, 5, 5, 1, 5, 0},
        {"a locked, unaffordable kind does nothing", 19, 1, 2, 2, 19, 0, 0, 2},
        {"the kind already there closes the sheet", 0, 0, 1, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_playing();
        app::game::hearts = c.hearts;
        app::ui::sheet = 2;
        app::ui::sheet_room = 1;  // a wheel
        click(kTileX[c.col], kChoiceTileY[c.row]);
        EXPECT_EQ(app::game::hearts, c.hearts_after);
        EXPECT_EQ(app::game::unlocked[c.kind], c.unlocked_after);
        EXPECT_EQ(app::tower::section_kind[1], c.room_kind_after);
        EXPECT_EQ(app::toys::items::kind[1], c.room_kind_after);
        EXPECT_EQ(app::ui::sheet, c.sheet_after);
        // Back to the start for the next case.
        app::game::unlocked[c.kind] = c.kind == 0 || c.kind == 3 || c.kind == 6 ? 1 : 0;
        set_room_toy(1, 0);
        app::ui::sheet = 3;
    }
}

TEST_F(Hud, TheToyChoiceSheetMarksTheRoomsKindAndPricesLockedOnes) {
    start_playing();
    app::ui::sheet = 2;
    app::ui::sheet_room = 0;  // the seed dish
    idle(1);
    const frame_reader::Frame f = render();
    EXPECT_TRUE(drew_text(f, "Choose this room's toy"));
    for (const char* name : {"Seed dish", "Wheel", "Hut", "Ball", "Tunnel", "Sand bath", "Chew block", "Seesaw"}) {
        EXPECT_TRUE(drew_text(f, name)) << name;
    }
    // Each tile's picture is the first frame of its kind: cell 12 x (kind mod 4)
    // of toy sheet kind div 4, 256-pixel cells in eight columns.
    int pictures = 0;
    for (const frame_reader::Sprite& s : sheet_sprites(f)) {
        if (s.handle != kToysRef0 && s.handle != kToysRef1) continue;
        ++pictures;
        EXPECT_EQ(s.src_w, 256.0f);
        EXPECT_TRUE((s.src_x == 0.0f && s.src_y == 0.0f) || (s.src_x == 1024.0f && s.src_y == 256.0f) ||
                    (s.src_x == 0.0f && s.src_y == 768.0f) || (s.src_x == 1024.0f && s.src_y == 1024.0f))
            << s.src_x << "," << s.src_y;
        // Tall tiles (332 high): picture s = min(342 - 20, 332 - 104) = 228, centred on the tile.
        EXPECT_FLOAT_EQ(s.w, 228.0f);
        EXPECT_FLOAT_EQ(s.pivot_x, 114.0f);
        EXPECT_FLOAT_EQ(s.pivot_y, 116.0f * 228.0f / 128.0f);
    }
    EXPECT_EQ(pictures, 8);
    // The selected tile (the seed dish, first tile) has its yellow strip: a
    // rectangle of palette 5 along its top edge, 8 high.
    bool strip = false;
    for (const frame_reader::Rect& r : f.rects) {
        if (r.y == 158.0f && r.h == 8.0f && r.x > 292.0f && r.x < 300.0f && std::fabs(r.g - 0.7882f) < 1e-4f) {
            strip = true;
        }
    }
    EXPECT_TRUE(strip);
}

TEST_F(Hud, AToyChoiceWithoutAValidRoomClosesOnTheNextPass) {
    start_playing();
    for (int32_t room : {-1, 3, 99}) {
        app::ui::sheet = 2;
        app::ui::sheet_room = room;
        idle(1);
        EXPECT_EQ(app::ui::sheet, 0) << room;
    }
}

// ---- world hit areas ---------------------------------------------------------------

TEST_F(Hud, TappingARoomSignOpensItsToyChoice) {
    start_playing();
    int opened = 0;
    for (int32_t r = 0; r < app::tower::section_count; ++r) {
        if (sign_on_screen(r) == 0) continue;
        const UiRect s = sign_rect(r);
        if (s.y + s.h / 2.0f < 0.0f || s.y + s.h / 2.0f > 900.0f) continue;  // only partly in view
        hover(s.x + s.w / 2.0f, s.y + s.h / 2.0f);
        EXPECT_EQ(hud_hot_room, r);
        click(s.x + s.w / 2.0f, s.y + s.h / 2.0f);
        EXPECT_EQ(app::ui::sheet, 2) << r;
        EXPECT_EQ(app::ui::sheet_room, r) << r;
        EXPECT_TRUE(drew_text(render(), "Choose this room's toy"));
        click(kCloseX, kCloseY);
        ++opened;
    }
    EXPECT_GE(opened, 2);
    hover(5.0f, 500.0f);
    EXPECT_EQ(hud_hot_room, -1);
}

TEST_F(Hud, ARefillButtonRefillsAnEmptyToy) {
    start_playing();
    ASSERT_EQ(app::toys::items::kind[0], 6);  // room 0 holds the seed dish
    app::toys::items::state[0] = 3;
    ASSERT_EQ(toy_empty(0), 1);
    const ScreenPoint c = refill_centre(0);
    hover(c.x + 40.0f, c.y - 40.0f);  // inside the 92-pixel square
    EXPECT_EQ(hud_hot_refill, 0);
    click(c.x + 40.0f, c.y - 40.0f);
    EXPECT_EQ(toy_empty(0), 0);
    EXPECT_EQ(app::ui::sheet, 0);
    hover(c.x, c.y);
    EXPECT_EQ(hud_hot_refill, -1);  // a full toy has no button
}

TEST_F(Hud, WorldButtonsDoNotReactWhileASheetIsOpen) {
    start_playing();
    app::toys::items::state[0] = 3;
    const ScreenPoint c = refill_centre(0);
    app::ui::sheet = 1;
    click(c.x, c.y);  // lands on the Build sheet instead
    EXPECT_EQ(toy_empty(0), 1);
    EXPECT_EQ(hud_hot_refill, -1);
}

// ---- heads-up display --------------------------------------------------------------

TEST_F(Hud, TheSpeedButtonSwitchesBetweenOneAndThreeSteps) {
    start_playing();
    EXPECT_EQ(app::ui::speed, 1);
    click(kSpeedX, kBarY);
    EXPECT_EQ(app::ui::speed, 3);
    int32_t tick = app::sim::tick;
    idle(2);
    EXPECT_EQ(app::sim::tick, tick + 6);
    click(kSpeedX, kBarY);
    EXPECT_EQ(app::ui::speed, 1);
    tick = app::sim::tick;
    idle(2);
    EXPECT_EQ(app::sim::tick, tick + 2);
}

TEST_F(Hud, TheZoomButtonZoomsInAndThenOutAgain) {
    start_playing();
    click(kZoomX, kBarY);
    EXPECT_FLOAT_EQ(app::ui::zoom_target, 1.5f);
    idle(60);
    EXPECT_NEAR(app::ui::zoom, 1.5f, 0.01f);
    app::ui::selected = 0;
    app::ui::follow = 1;
    click(kZoomX, kBarY);
    EXPECT_FLOAT_EQ(app::ui::zoom_target, 1.0f);
    EXPECT_EQ(app::ui::selected, -1);
    EXPECT_EQ(app::ui::follow, 0);
}

TEST_F(Hud, OnANarrowCanvasTheGoalPanelGoesButItsButtonsStillWork) {
    // 900 wide: the bar's rest after the counter is 860 - 286 = 574, the three
    // buttons take 330, leaving 244 for the panel (< 300).
    set_canvas(900.0f, 900.0f);
    idle(1);
    click(5.0f, 5.0f);  // outside the title sheet's panel
    ASSERT_EQ(app::ui::sheet, 0);
    ASSERT_FLOAT_EQ(app::ui::w, 900.0f);
    const frame_reader::Frame narrow = render();
    EXPECT_FALSE(drew_text(narrow, "Tap a heart bubble"));
    EXPECT_TRUE(drew_text(narrow, "Build"));
    click(880.0f - 96.0f - 14.0f - 48.0f, kBarY);  // speed, second from the right
    EXPECT_EQ(app::ui::speed, 3);
    click(880.0f - 48.0f, kBarY);  // help
    EXPECT_EQ(app::ui::sheet, 3);

    set_canvas(2000.0f, 900.0f);
    click(1000.0f, 790.0f);
    EXPECT_TRUE(drew_text(render(), "Tap a heart bubble"));
}

TEST_F(Hud, TheBuildButtonsBadgeShowsWheneverSomethingIsAffordable) {
    start_playing();
    app::game::hearts = 1000;
    ASSERT_EQ(build_floor(6), 1);  // the next floor costs 20
    struct Case {
        const char* name;
        int32_t hearts;
        bool badge;
    };
    const Case cases[] = {
        {"nothing affordable", 9, false},
        {"only the ball (10) to unlock", 10, true},
        {"a floor and an adoption (20)", 20, true},
    };
    for (const Case& c : cases) {
        app::game::hearts = c.hearts;
        idle(1);
        const frame_reader::Frame f = render();
        // The badge: a 44-pixel disc of palette 4 (discs cell 4) up and right of
        // the button's centre (1905, 805), by 0.36 x 150 = 54 pixels.
        bool badge = false;
        for (const frame_reader::Sprite& s : f.sprites) {
            if (s.handle == kDiscsRef && s.src_x == 512.0f && s.src_y == 0.0f && s.w == 44.0f &&
                s.x == 1959.0f - 22.0f && std::fabs(s.y + 22.0f - 751.0f) <= 4.0f) {
                badge = true;
            }
        }
        EXPECT_EQ(badge, c.badge) << c.name;
    }
}

TEST_F(Hud, TheGerbilCardsMetersShowFoodInvertedAndColourByLevel) {
    start_playing();
    // The card: 640 x 176 at the bottom-left (20, 704); meters v = (640 - 84) / 3
    // wide at x = 46, 62 + v and 78 + 2v; their bars 16 high at y = 704 + 104 + 34.
    const float v = (640.0f - 84.0f) / 3.0f;
    const float bar_x[3] = {46.0f, 62.0f + v, 78.0f + 2.0f * v};
    enum Colour { kRed, kYellow, kGreen };
    struct Case {
        float hunger, energy, fun;
        Colour food, energy_colour, fun_colour;
    };
    const Case cases[] = {
        {80.0f, 50.0f, 90.0f, kRed, kYellow, kGreen},    // food 0.2, 0.5, 0.9
        {10.0f, 34.0f, 59.0f, kGreen, kRed, kYellow},    // food 0.9, 0.34, 0.59
        {65.0f, 35.0f, 60.0f, kYellow, kYellow, kGreen}, // the bounds 0.35 and 0.6 belong to the upper band
    };
    const float greens[3] = {0.3333f, 0.7882f, 0.6824f};  // palette 4, 5 and 7
    app::ui::selected = 0;
    for (const Case& c : cases) {
        app::sim::hunger[0] = c.hunger;
        app::sim::energy[0] = c.energy;
        app::sim::fun[0] = c.fun;
        const frame_reader::Frame f = render();
        const Colour want[3] = {c.food, c.energy_colour, c.fun_colour};
        for (int m = 0; m < 3; ++m) {
            // The fill's middle rectangle starts a radius (8) into the bar.
            bool found = false;
            for (const frame_reader::Rect& r : f.rects) {
                if (r.y == 842.0f && r.h == 16.0f && std::fabs(r.x - (bar_x[m] + 8.0f)) < 0.01f &&
                    std::fabs(r.g - greens[want[m]]) < 1e-4f) {
                    found = true;
                }
            }
            EXPECT_TRUE(found) << "meter " << m << " of hunger " << c.hunger;
        }
    }
}

// ---- counters and the goal toast ----------------------------------------------------

TEST_F(Hud, TheHeartsCounterEasesTowardTheHearts) {
    struct Case {
        int32_t from, to;
        std::vector<int32_t> shown;
    };
    const Case cases[] = {
        {10, 40, {15, 19, 22, 25, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 40}},
        {100, 90, {99, 98, 97, 96, 95, 94, 93, 92, 91, 90, 90}},
        {0, 7, {1, 2, 3, 4, 5, 6, 7, 7}},
    };
    for (const Case& c : cases) {
        app::ui::hearts_shown = c.from;
        app::game::hearts = c.to;
        std::vector<int32_t> shown;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            idle(1);  // the title sheet is up: nothing else moves the hearts
            shown.push_back(app::ui::hearts_shown);
        }
        EXPECT_EQ(shown, c.shown) << c.from << " -> " << c.to;
    }
}

TEST_F(Hud, ACompletedGoalShowsItsToastFor180Ticks) {
    start_playing();
    // A bubble in the middle of the view, tapped.
    const ScreenPoint at = screen_to_world(1000.0f, 500.0f);
    bubble_spawn(at.x, at.y, 3);
    ASSERT_EQ(app::game::bubbles::active[0], 1);
    ASSERT_EQ(app::game::bubbles::value[0], 3);
    idle(1);
    const ScreenPoint p = bubble_screen_pos(0);
    press(p.x, p.y);
    ASSERT_EQ(app::game::taps, 1);
    EXPECT_EQ(app::ui::pulse_t, 11);  // 12 on the tap, then this tick's count
    EXPECT_EQ(app::game::goal, 1);     // completed by the same tick's step
    release(p.x, p.y);
    EXPECT_EQ(app::ui::toast_t, 180);
    EXPECT_EQ(app::ui::toast_reward, 5);

    int shown = 0;
    for (int i = 0; i < 200; ++i) {
        const frame_reader::Frame f = render();
        if (drew_text(f, "Goal complete!")) ++shown;
        idle(1);
    }
    EXPECT_EQ(shown, 180);
    EXPECT_EQ(app::ui::toast_t, 0);
}

TEST_F(Hud, TheToastSlidesInBelowTheBarAndHidesBehindSheets) {
    start_playing();
    app::game::taps = 1;
    idle(2);  // the goal completes in the first tick's step, its toast starts in the second
    ASSERT_EQ(app::ui::toast_t, 180);
    auto toast_y = [](const frame_reader::Frame& f) {
        for (const frame_reader::Text& t : f.texts) {
            if (t.bytes == "Goal complete!") return t.y;
        }
        return -1.0f;
    };
    // The text is centred in the 96-high toast by the head font's 46: y + 25.
    // At the start the toast is 40 pixels above its place (y = 100), halfway
    // through its first 12 ticks 20 above, then at y = 140.
    EXPECT_NEAR(toast_y(render()), 100.0f + 25.0f, 0.01f);
    idle(6);
    EXPECT_NEAR(toast_y(render()), 120.0f + 25.0f, 0.01f);
    idle(6);
    EXPECT_NEAR(toast_y(render()), 140.0f + 25.0f, 0.01f);
    idle(50);
    EXPECT_NEAR(toast_y(render()), 140.0f + 25.0f, 0.01f);
    app::ui::sheet = 1;
    EXPECT_EQ(toast_y(render()), -1.0f);
}

TEST_F(Hud, TwoGoalsInOneTickShowOneToastWithTheFirstReward) {
    start_playing();
    // Goals 3 (unlock a toy, 10 hearts) and 4 (adopt, 15) both already met.
    app::game::goal = 3;
    app::ui::seen_goal = 3;
    app::game::hearts = 100;
    ASSERT_EQ(unlock_toy(4), 1);
    ASSERT_EQ(adopt_gerbil(), 1);
    app::ui::speed = 3;
    idle(1);
    EXPECT_EQ(app::game::goal, 5);
    idle(1);
    EXPECT_EQ(app::ui::toast_t, 180);
    EXPECT_EQ(app::ui::toast_reward, 10);
    idle(1);
    EXPECT_EQ(app::ui::toast_t, 179);  // no second toast
}

TEST_F(Hud, ARestoredGameShowsNoToastForEarlierGoals) {
    // 1234 hearts at goal 4 ("Adopt a gerbil") with 2 gerbils: not met yet.
    store("100CB01H^01S4021K246034");
    registry_reset();
    kelvra_guest_entries.register_state();
    game_test::zero_guest_state();
    ASSERT_EQ(kelvra_guest_entries.main(), 0);
    stand_in_resources();
    EXPECT_EQ(app::ui::sheet, 0);
    EXPECT_EQ(app::ui::hearts_shown, 1234);
    ASSERT_EQ(app::game::goal, 4);
    idle(5);
    EXPECT_EQ(app::ui::toast_t, 0);
    EXPECT_EQ(app::ui::hearts_shown, 1234);
}

}  // namespace
