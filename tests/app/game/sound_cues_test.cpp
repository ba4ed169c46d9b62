// The tick's sounds as the host reads them: events made through the guest's
// own tick entry (taps, clicks, keys, simulation steps) and the cues they
// leave in app.sound, tick by tick; the continuous sounds' levels; the
// player's sound settings and their stored text.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../ui/hud_fixture.h"
#include "../ui/ui_fixture.h"
#include "game/rules.h"
#include "game/sound_settings.h"
#include "sim/sim.h"
#include "storage_save_queue.h"
#include "ui/camera.h"
#include "ui/hud.h"

namespace {

namespace ui = app::ui;
namespace snd = app::sound;
namespace items = app::toys::items;
using namespace sound_abi;

// The keys' lanes start here in host_i32, and key() adds the scancode: M is at 32 + 16 = 48 and N
// at 32 + 17 = 49.
constexpr int32_t kLaneKeys = 32;
constexpr int32_t kScancodeM = 16;
constexpr int32_t kScancodeN = 17;

// Drives the guest one tick at a time and gathers the kinds of all cues in heard_. The gathering
// is needed because app.sound holds the cues of the latest tick, while one gesture here takes at
// least two ticks.
class SoundCues : public ui_test::GuestUi {
public:
    // The test with the table of cases calls this again on the same object for every row, so
    // heard_ has to be emptied here and not just by construction. The base class comes first, as
    // it sets up the state that the lines after it check and overwrite.
    void SetUp() override {
        GuestUi::SetUp();
        // The cases rely on three sections: the floor purchase expects 4 afterwards, and the fixed
        // world heights of rooms 1 and 2 belong to this tower.
        ASSERT_EQ(app::tower::section_count, 3);
        // Gerbils on the ground floor, away from the toys and the taps.
        place_gerbil(0, 300.0f, 2440.0f);
        place_gerbil(1, 1700.0f, 2440.0f);
        heard_.clear();
    }

    // Writes straight into the simulation's columns, so the gerbil stands there without a
    // simulation step having run.
    static void place_gerbil(int32_t g, float x, float y) {
        app::sim::cx[g] = x;
        app::sim::cy[g] = y;
        app::sim::mode[g] = 0;
    }

    // One tick, remembering the kinds of the cues it left.
    void step() {
        // A failed assertion leaves step() and not the test that called it. The two bounds stand
        // before the loop so that a wrong count is reported instead of being used as an index.
        tick();
        ASSERT_GE(snd::count, 0);
        ASSERT_LE(snd::count, kCueCapacity);
        // Kinds are appended in the order the guest left them, so comparing heard_ with a list
        // checks order and number as well as kind.
        for (int32_t i = 0; i < snd::count; ++i) heard_.push_back(snd::cues::kind[i]);
    }
    void steps(int32_t n) {
        for (int32_t i = 0; i < n; ++i) step();
    }
    // The press and the release fall in separate ticks, so the guest sees the button down once
    // before it goes up. Cues from both ticks land in heard_.
    void click(float x, float y) {
        hands_.move(0, x, y).press(0);
        step();
        hands_.release(0);
        step();
    }
    // The position is converted with the camera as it is at the call, so a test that moves the
    // camera must do so before tapping.
    void tap_world(float wx, float wy) {
        const ScreenPoint s = world_to_screen(wx, wy);
        click(s.x, s.y);
    }
    // The key is down for one tick and up for the next. The second tick matters when the same key
    // follows again: without it the lane would stay at 1 and there would be no new press.
    void key(int32_t scancode) {
        host_i32[kLaneKeys + scancode] = 1;
        step();
        host_i32[kLaneKeys + scancode] = 0;
        step();
    }

    // Kinds from all ticks since the last SetUp, oldest first.
    std::vector<int32_t> heard_;
};


// Each row acts on a fresh session, and then the whole of heard_ must equal the row's list. A
// missing cue, a repeated one, an extra one or a changed order all fail.
TEST_F(SoundCues, EachEventGivesItsCueOnce) {
    using hud_test::kBarY;
    using hud_test::kBuildX;
    using hud_test::kBuildY;
    using hud_test::kCloseX;
    using hud_test::kCloseY;
    using hud_test::kSpeedX;
    // The action gets the fixture as its argument, since the table is built once while the session
    // under it is replaced for each row.
    struct Case {
        const char* name;
        std::function<void(SoundCues&)> act;
        std::vector<int32_t> cues;
    };
    const Case cases[] = {
        {"a bubble tapped",
         [](SoundCues& t) {
             // The first bubble of a fresh session takes index 0, which the lookup of its screen
             // position relies on.
             bubble_spawn(600.0f, 2000.0f, 3);
             const ScreenPoint s = bubble_screen_pos(0);
             t.click(s.x, s.y);
         },
         {kCuePop}},
        {"a tapped bubble's hearts reach the counter 40 steps later",
         [](SoundCues& t) {
             app::game::goal = 1;  // the tap's own goal is not in the way
             bubble_spawn(600.0f, 2000.0f, 3);
             // Collected by a direct call and not by a tap, so the row expects no pop ahead of the
             // chime.
             bubble_collect(0, 1);
             ui::speed = 1;
             // One step short of the arrival. The empty list after 39 steps and the single chime
             // after the next one pin the flight to exactly 40.
             t.steps(39);
             EXPECT_TRUE(t.heard_.empty());
             t.step();
         },
         {kCueChime}},
        {"a floor bought from the Build sheet",
         [](SoundCues& t) {
             t.click(kBuildX, kBuildY);
             t.click(hud_test::kFloorCardX, hud_test::kCardY);
             EXPECT_EQ(app::tower::section_count, 4);
             EXPECT_EQ(ui::sheet, kSheetToyChoice) << "on to the new room's toy, no sheet sound";
         },
         {kCueSheetOpen, kCuePurchase}},
        {"a gerbil adopted: bought, picked and the sheet closed in one tick",
         [](SoundCues& t) {
             // Hearts are written directly so that the adoption can be paid for. The two gerbils
             // placed by SetUp then become three.
             app::game::hearts = 20;
             t.click(kBuildX, kBuildY);
             t.click(hud_test::kAdoptCardX, hud_test::kCardY);
             EXPECT_EQ(app::sim::count, 3);
         },
         {kCueSheetOpen, kCuePurchase, kCueSqueak, kCueSheetClose}},
        {"a goal reached in a simulation step",
         [](SoundCues& t) {
             // One tap counted is enough for goal 0, and the goal moves on to 1. The speed is set
             // because the goal is to be noticed by a simulation step and not by a tap.
             app::game::taps = 1;
             ui::speed = 1;
             t.step();
             EXPECT_EQ(app::game::goal, 1);
         },
         {kCueGoal}},
        {"an empty seed dish refilled by a tap",
         [](SoundCues& t) {
             // State 3 is the empty dish and 0 the full one. The tap lands 40 above the floor of
             // room 0, at the dish.
             items::state[0] = 3;
             t.tap_world(1000.0f, items::floor_y[0] - 40.0f);
             EXPECT_EQ(items::state[0], 0);
         },
         {kCueRefill}},
        {"an empty seed dish refilling itself after 600 steps",
         [](SoundCues& t) {
             items::state[0] = 3;
             // With 598 steps already on the timer, the three steps below carry it past 600
             // without running the whole wait.
             items::timer[0] = 598;
             ui::speed = 1;
             t.steps(3);
             EXPECT_EQ(items::state[0], 0);
         },
         {kCueRefill}},
        {"a gerbil picked, then tapped again",
         [](SoundCues& t) {
             // SetUp put gerbil 0 at y 2440, so this tap is 30 above that point. The second tap
             // meets a gerbil that is already selected and must not squeak again.
             t.tap_world(300.0f, 2410.0f);
             EXPECT_EQ(ui::selected, 0);
             t.tap_world(300.0f, 2410.0f);
         },
         {kCueSqueak}},
        {"the Build sheet opened and closed",
         [](SoundCues& t) {
             t.click(kBuildX, kBuildY);
             t.click(kCloseX, kCloseY);
         },
         {kCueSheetOpen, kCueSheetClose}},
        {"the speed button", [](SoundCues& t) { t.click(kSpeedX, kBarY); }, {kCueClick}},
        {"M mutes in silence, M again unmutes with a click",
         [](SoundCues& t) {
             // Two presses but one cue: the press that mutes leaves none, the press that unmutes
             // leaves the click.
             t.key(kScancodeM);
             EXPECT_EQ(snd::muted, 1);
             t.key(kScancodeM);
             EXPECT_EQ(snd::muted, 0);
         },
         {kCueClick}},
        {"N switches the music off, then on", [](SoundCues& t) {
             // Unlike M, this key clicks in both directions, because switching the music off does
             // not silence the effects.
             t.key(kScancodeN);
             EXPECT_EQ(snd::music_off, 1);
             t.key(kScancodeN);
             EXPECT_EQ(snd::music_off, 0);
         },
         {kCueClick, kCueClick}},
        {"the tips sheet's music button: the sheet stays open",
         [](SoundCues& t) {
             // Setting the sheet directly leaves no opening cue to expect. The click below goes to
             // the middle of the button: 292 + 300 / 2 = 442 and 742 + 96 / 2 = 790.
             ui::sheet = kSheetTitle;
             // Bottom left of the sheet's content: 300 x 96 from (292, 742).
             t.click(442.0f, 790.0f);
             EXPECT_EQ(snd::music_off, 1);
             EXPECT_EQ(ui::sheet, kSheetTitle);
             // The text holds whether music is on, the variable whether it is off, so music_off 1
             // is stored as music=0.
             EXPECT_EQ(hud_test::stored_game_text("sound.ascii"), "muted=0 music=0 effects=100 music_volume=100");
         },
         {kCueClick}},
        {"nothing happens", [](SoundCues& t) { t.steps(60); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a session of its own, in a home of its own.
        TearDown();
        SetUp();
        c.act(*this);
        // Quiet ticks afterwards add nothing.
        ui::speed = 0;
        // With speed 0 no simulation step runs, so a cue in these 30 ticks could only be a late
        // repeat of the event.
        steps(30);
        EXPECT_EQ(heard_, c.cues);
        // The next round, or gtest after the last one, calls TearDown again with no SetUp between,
        // so it has to bear two calls in a row.
        TearDown();
    }
}

TEST_F(SoundCues, CuesCarryPanGainAndAVariation) {
    // A bubble at the left of the canvas pops on the left; its hearts are
    // counted in at the counter (top left); an expired bubble's single heart
    // is quieter than a tapped one's.
    ui::cam_x = 0.0f;
    bubble_spawn(200.0f, 2000.0f, 3);
    const ScreenPoint s = bubble_screen_pos(0);
    // Left of 400 the pan is below (400 / 1000 - 1) * 0.6 = -0.36, so the check below meets a
    // clear left pan and not a nearly central one. A bubble at 200 would give -0.48.
    ASSERT_LT(s.x, 400.0f);
    // The press alone makes the pop; no release is sent in this test.
    hands_.move(0, s.x, s.y).press(0);
    step();
    ASSERT_EQ(snd::count, 1);
    EXPECT_EQ(snd::cues::kind[0], kCuePop);
    // pan = (sx / 2000 * 2 - 1) * 0.6
    EXPECT_FLOAT_EQ(snd::cues::pan[0], (s.x / 1000.0f - 1.0f) * 0.6f);
    EXPECT_GT(snd::cues::gain[0], 0.0f);
    const int32_t vary = snd::cues::vary[0];
    EXPECT_GE(vary, 0);
    EXPECT_LE(vary, 255);

    // Two bubbles whose flights end in the same step: one chime each, the
    // tapped one louder than the expired one.
    app::game::goal = 10;
    bubble_spawn(800.0f, 2000.0f, 2);
    // The second argument tells a tapped bubble (1) from an expired one (0). Bubble 0 is still in
    // flight, so the new bubble has index 1.
    bubble_collect(1, 0);
    // Both flights are cut to one remaining step, so they end together whatever was left of each.
    app::game::bubbles::fly[0] = 1;
    app::game::bubbles::fly[1] = 1;
    ui::speed = 1;
    step();
    ASSERT_EQ(snd::count, 2);
    EXPECT_EQ(snd::cues::kind[0], kCueChime);
    EXPECT_EQ(snd::cues::kind[1], kCueChime);
    // The chimes come in bubble order: index 0 belongs to the tapped bubble, index 1 to the
    // expired one.
    EXPECT_GT(snd::cues::gain[0], snd::cues::gain[1]);
    EXPECT_LT(snd::cues::pan[0], 0.0f);
    EXPECT_NE(snd::cues::vary[0], snd::cues::vary[1]) << "each cue varies on its own";
}

TEST_F(SoundCues, TheWheelsWhirrFollowsItsSpinAndHowMuchOfItIsOnScreen) {
    // The wheel is toy 1, its floor at y 2140: its band is 1940..2140. With
    // zoom 1 and cam_y 1600 the band is on the canvas (340..540); with cam_y
    // 1140 it is half below the canvas' bottom (800..1000); with cam_y 1000
    // it is wholly below (940..1140).
    ASSERT_EQ(items::kind[1], 0);
    ASSERT_EQ(items::floor_y[1], 2140.0f);
    // The level is the spin's size over 2.8, at most 1, times the visible share of the band. So
    // 1.4 / 2.8 = 0.5, and with half the band below the canvas 0.5 * 0.5 = 0.25. A spin of 2.84 is
    // past 2.8 and gives 1.
    const struct {
        const char* name;
        float spin;
        float cam_y;
        float level;
    } cases[] = {
        {"standing still", 0.0f, 1600.0f, 0.0f},
        {"half speed, on screen", 1.4f, 1600.0f, 0.5f},
        {"running, on screen", 2.84f, 1600.0f, 1.0f},
        {"turning backwards at half speed", -1.4f, 1600.0f, 0.5f},
        {"half speed, half on screen", 1.4f, 1140.0f, 0.25f},
        {"running, off screen", 2.84f, 1000.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is set along with the zoom, so the tick has no difference left to close.
        ui::zoom = ui::zoom_target = 1.0f;
        ui::cam_x = 0.0f;
        ui::cam_y = c.cam_y;
        items::spin[1] = c.spin;
        step();  // no simulation step: the spin holds
        // If the tick had moved the camera, the expected level would belong to another view, so
        // this is checked before the level.
        ASSERT_EQ(ui::cam_y, c.cam_y);
        EXPECT_FLOAT_EQ(snd::loops::level[kLoopWheel], c.level);
        EXPECT_FLOAT_EQ(snd::loops::pan[kLoopWheel], 0.0f) << "the wheel is at the canvas' centre";
        EXPECT_EQ(snd::loops::level[kLoopSand], 0.0f);
        EXPECT_EQ(snd::count, 0) << "a continuous sound is a level, not a cue";
    }
}

TEST_F(SoundCues, TheWhirrFadesAsTheWheelCoastsAndStopsWhenItIsSwapped) {
    ui::zoom = ui::zoom_target = 1.0f;
    ui::cam_x = 0.0f;
    ui::cam_y = 1600.0f;
    ui::speed = 1;
    // Nobody runs in it: the wheel keeps 97 % of its spin every step.
    float spin = 2.84f;
    items::spin[1] = spin;
    // The local spin takes the same decay once per step. Step 1 gives 0.97 * 2.84 / 2.8 = 0.984,
    // and step 90 about 0.065, just under the limit checked after the loop.
    for (int32_t t = 1; t <= 90; ++t) {
        step();
        spin = 0.97f * spin;
        const float expected = spin / 2.8f < 1.0f ? spin / 2.8f : 1.0f;
        ASSERT_FLOAT_EQ(snd::loops::level[kLoopWheel], expected) << "step " << t;
    }
    EXPECT_LT(snd::loops::level[kLoopWheel], 0.07f);
    // Spun up again so that the wheel is loud right before the swap. The zero at the end then
    // comes from the swap and not from the fading.
    items::spin[1] = 2.84f;
    step();
    EXPECT_GT(snd::loops::level[kLoopWheel], 0.9f);
    // The room's toy becomes a hut: no wheel, no whirr.
    ASSERT_EQ(set_room_toy(1, 3), 1);
    step();
    EXPECT_EQ(snd::loops::level[kLoopWheel], 0.0f);
}

TEST_F(SoundCues, SandBathingIsHeardWhileAGerbilRollsInTheSand) {
    ui::zoom = ui::zoom_target = 1.0f;
    ui::cam_x = 0.0f;
    ui::cam_y = 1600.0f;  // room 2's band, 1640..1840, is on the canvas at 40..240
    app::game::unlocked[5] = 1;
    ASSERT_EQ(set_room_toy(2, 5), 1);
    // States 1 and 3 sound at full level. The last row goes back to 0 to check that the level
    // falls again and does not merely start at zero.
    const struct {
        int32_t state;
        float level;
    } cases[] = {{0, 0.0f}, {1, 1.0f}, {3, 1.0f}, {0, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        items::state[2] = c.state;
        step();
        EXPECT_FLOAT_EQ(snd::loops::level[kLoopSand], c.level);
    }
}

TEST_F(SoundCues, TheSettingsAreStoredAsTheirOwnText) {
    EXPECT_EQ(hud_test::stored_game_text("sound.ascii"), "<missing>");
    key(kScancodeM);
    EXPECT_EQ(hud_test::stored_game_text("sound.ascii"), "muted=1 music=1 effects=100 music_volume=100");
    key(kScancodeN);
    EXPECT_EQ(hud_test::stored_game_text("sound.ascii"), "muted=1 music=0 effects=100 music_volume=100");
    // The volumes are set straight in the state. The M press after them stores all four values,
    // not just the flag it flips.
    snd::effects_volume = 5;
    snd::music_volume = 0;
    key(kScancodeM);
    EXPECT_EQ(hud_test::stored_game_text("sound.ascii"), "muted=0 music=0 effects=5 music_volume=0");
    EXPECT_EQ(hud_test::stored_game_text("tower.ascii"), "<missing>") << "the save code is not touched";
}

// Whatever the settings, main reads back what was stored.
TEST_F(SoundCues, StoredSettingsComeBackAtTheNextStart) {
    const struct {
        int32_t muted, music_off, effects, music;
        const char* text;
    } cases[] = {
        {0, 0, 100, 100, "muted=0 music=1 effects=100 music_volume=100"},
        {1, 1, 0, 0, "muted=1 music=0 effects=0 music_volume=0"},
        {0, 1, 5, 95, "muted=0 music=0 effects=5 music_volume=95"},
        {1, 0, 50, 10, "muted=1 music=1 effects=50 music_volume=10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        snd::muted = c.muted;
        snd::music_off = c.music_off;
        snd::effects_volume = c.effects;
        snd::music_volume = c.music;
        ASSERT_EQ(sound_settings_save(), 1);
        EXPECT_EQ(hud_test::stored_game_text("sound.ascii"), c.text);
        // The reset stands between the save and main, so what main leaves in the variables has to
        // come from the stored text and not from the assignments above.
        ui_test::fresh_guest_state();
        app::game::code_max_length = 256;
        ASSERT_EQ(kelvra_guest_entries.main(), 0);
        EXPECT_EQ(snd::muted, c.muted);
        EXPECT_EQ(snd::music_off, c.music_off);
        EXPECT_EQ(snd::effects_volume, c.effects);
        EXPECT_EQ(snd::music_volume, c.music);
    }
}

TEST_F(SoundCues, MainTakesTheStoredSettingsOrTheDefaults) {
    // A text that breaks the form gives all four defaults, even when its start is well formed:
    // muted=1 with effects=101 still ends unmuted. A null text means no file at all, which differs
    // from the empty file of the "" row. Rows that leave out the volumes expect 100 for both.
    const struct {
        const char* text;
        int32_t muted;
        int32_t music_off;
        int32_t effects = 100;
        int32_t music = 100;
    } cases[] = {
        {nullptr, 0, 0},
        // The earlier form, without volumes: both at full.
        {"muted=0 music=1", 0, 0},
        {"muted=1 music=1", 1, 0},
        {"muted=0 music=0", 0, 1},
        {"muted=1 music=0", 1, 1},
        {"muted=1 music=0 effects=35 music_volume=80", 1, 1, 35, 80},
        {"muted=0 music=1 effects=0 music_volume=100", 0, 0, 0, 100},
        {"muted=0 music=1 effects=7 music_volume=0", 0, 0, 7, 0},
        {"", 0, 0},
        {"muted=2 music=1", 0, 0},
        // Blanks after a stored text are what an editor leaves: ignored.
        {"muted=1 music=1 \r\n", 1, 0},
        {"muted=1 music=0 effects=35 music_volume=80 \n", 1, 1, 35, 80},
        {"muted=1  music=1", 0, 0},
        {"muted=1 music=", 0, 0},
        {"Muted=1 music=0", 0, 0},
        {"muted=1,music=0", 0, 0},
        // Anything else after the flags makes the whole text invalid.
        {"muted=1 music=0 effects=101 music_volume=80", 0, 0},
        {"muted=1 music=0 effects=35 music_volume=1000", 0, 0},
        {"muted=1 music=0 effects=035 music_volume=80", 0, 0},
        {"muted=1 music=0 effects=-5 music_volume=80", 0, 0},
        {"muted=1 music=0 effects= music_volume=80", 0, 0},
        {"muted=1 music=0 effects=35", 0, 0},
        {"muted=1 music=0 effects=35 music_volume=", 0, 0},
        {"muted=1 music=0 effects=35 music_volume=80x", 0, 0},
        {"muted=1 music=0 music_volume=80 effects=35", 0, 0},
        {"muted=1 music=0  effects=35 music_volume=80", 0, 0},
        {"muted=1 music=0effects=35 music_volume=80", 0, 0},
        {"muted=1 music=0 effects=35 music_volume=80 effects=35", 0, 0},
    };
    const std::string path = game_preference_dir() + "sound.ascii";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(no file)");
        // Removing the file first gives the null row its missing file and keeps one row's text out
        // of the next.
        std::remove(path.c_str());
        if (c.text != nullptr) {
            // Binary mode writes the bytes as they stand, which matters for the row that ends in a
            // carriage return and a newline.
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(c.text, f);
            // Closing flushes the text to the file before main reads it.
            std::fclose(f);
        }
        ui_test::fresh_guest_state();
        app::game::code_max_length = 256;
        ASSERT_EQ(kelvra_guest_entries.main(), 0);
        EXPECT_EQ(snd::muted, c.muted);
        EXPECT_EQ(snd::music_off, c.music_off);
        EXPECT_EQ(snd::effects_volume, c.effects);
        EXPECT_EQ(snd::music_volume, c.music);
    }
}

}  // namespace
