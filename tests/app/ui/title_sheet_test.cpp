// The title sheet's sound controls played with a scripted mouse through the
// guest's real entries: the two volume sliders and what they store, and the
// sheet's layout on every canvas the game adapts to, probed press by press.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "hud_fixture.h"
#include "storage_save_queue.h"
#include "ui/hud.h"

namespace {

using hud_test::Hud;
using namespace hud_test;

// The 2000 x 900 canvas, worked out from the layout: the content column runs
// x 292..1708 from y 54; header 88, six tips of 64, spacing 16, so its rest
// is y 638..838. The buttons take its bottom 96, a gap of 16 lies above
// them, and the 56-high slider row is centred in the 88 left: y 654..710.
// Two groups of 560 from x 292 with 48 between; in each a label of 130 and a
// gap of 12 come before the slider, whose 50-wide knob runs 368 pixels.
constexpr float kSliderY = 679.0f;  // the knob's centre
constexpr float kEffectsAt0 = 459.0f, kEffectsAt100 = 827.0f;
constexpr float kMusicAt0 = 1067.0f, kMusicAt100 = 1435.0f;

inline constexpr int32_t kLaneSafeX = 52;
constexpr int32_t kIdMusic = 11, kIdEffectsVolume = 12, kIdMusicVolume = 13;


TEST_F(Hud, TheVolumeSlidersFollowADragAndAreStoredWhenLetGo) {
    ASSERT_EQ(app::ui::sheet, kSheetTitle);
    EXPECT_EQ(app::sound::effects_volume, 100);
    EXPECT_EQ(app::sound::music_volume, 100);
    const float cam_x = app::ui::cam_x, cam_y = app::ui::cam_y, zoom = app::ui::zoom;
    const int32_t tick = app::sim::tick;

    press((kEffectsAt0 + kEffectsAt100) / 2.0f, kSliderY);
    EXPECT_EQ(app::sound::effects_volume, 50);
    hover(kEffectsAt100 + 300.0f, 300.0f);  // held: it follows x wherever the pointer goes
    EXPECT_EQ(app::sound::effects_volume, 100);
    hover(kEffectsAt0 + 0.25f * 368.0f, kSliderY + 200.0f);
    EXPECT_EQ(app::sound::effects_volume, 25);
    EXPECT_EQ(stored_game_text("sound.ascii"), "<missing>") << "nothing is stored while the slider is held";
    release(kEffectsAt0 + 0.25f * 368.0f + 3.0f, kSliderY);  // 3 pixels is less than half a step
    EXPECT_EQ(app::sound::effects_volume, 25);
    EXPECT_EQ(stored_game_text("sound.ascii"), "muted=0 music=1 effects=25 music_volume=100");

    // The drag neither closed the sheet nor moved the camera or the colony.
    EXPECT_EQ(app::ui::sheet, kSheetTitle);
    EXPECT_EQ(app::ui::cam_x, cam_x);
    EXPECT_EQ(app::ui::cam_y, cam_y);
    EXPECT_EQ(app::ui::zoom, zoom);
    EXPECT_EQ(app::sim::tick, tick);

    click(kMusicAt0 - 20.0f, kSliderY);  // left of the knob's range: 0
    EXPECT_EQ(app::sound::music_volume, 0);
    EXPECT_EQ(app::sound::effects_volume, 25);
    EXPECT_EQ(stored_game_text("sound.ascii"), "muted=0 music=1 effects=25 music_volume=0");
    click(kMusicAt100, kSliderY);
    EXPECT_EQ(app::sound::music_volume, 100);
    EXPECT_EQ(app::ui::sheet, kSheetTitle);
}

// The canvases every layout fits, and one whose safe area leaves the most
// the game allows (96) on every side.
std::vector<Canvas> canvases() {
    std::vector<Canvas> all(std::begin(kCanvases), std::end(kCanvases));
    all.push_back(Canvas{"squeezed", 1600.0f, 900.0f, {96.0f, 96.0f, 1408.0f, 708.0f}});
    return all;
}

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    int32_t hits = 0;
};

// Every widget of the title sheet is whole (no other widget takes a press
// inside its rectangle), apart from the others and inside the panel, on every
// canvas; the layout reports nothing amiss; the sliders keep a usable size.
TEST_F(Hud, TheTitleSheetFitsEveryCanvas) {
    constexpr float kStep = 8.0f;
    for (const Canvas& c : canvases()) {
        SCOPED_TRACE(c.what);
        set_canvas(c.w, c.h);
        for (int i = 0; i < 4; ++i) host_f32[kLaneSafeX + i] = c.safe[i];
        app::ui::sheet = kSheetTitle;
        idle(2);
        ASSERT_EQ(app::ui::w, c.w);
        EXPECT_EQ(ui_status_value, 0) << "the sheet's layout overran";

        // The panel: the safe area less 20 on each side, at most 1480 x 840, centred.
        const bool sw = c.safe[2] > 1.0f, sh = c.safe[3] > 1.0f;
        const float left = sw ? c.safe[0] : 0.0f, right = sw ? c.w - c.safe[0] - c.safe[2] : 0.0f;
        const float top = sh ? c.safe[1] : 0.0f, bottom = sh ? c.h - c.safe[1] - c.safe[3] : 0.0f;
        const float rw = c.w - left - right - 40.0f, rh = c.h - top - bottom - 40.0f;
        const float pw = std::min(rw, 1480.0f), ph = std::min(rh, 840.0f);
        const float px = left + 20.0f + (rw - pw) / 2.0f, py = top + 20.0f + (rh - ph) / 2.0f;

        std::map<int32_t, Box> boxes;
        for (float y = py + kStep / 2.0f; y < py + ph; y += kStep) {
            for (float x = px + kStep / 2.0f; x < px + pw; x += kStep) {
                press(x, y);
                const int32_t id = ui_active_id == kIdBackdrop ? 0 : ui_active_id;
                host_i32[kLanePointerCount] = 0;  // the pointer goes: no click
                idle(1);
                host_i32[kLanePointerCount] = 1;
                if (id == 0) continue;
                Box& b = boxes[id];
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
                b.hits += 1;
            }
        }
        ASSERT_EQ(app::ui::sheet, kSheetTitle);
        for (const int32_t id : {kIdSheetClose, kIdPlay, kIdMusic, kIdEffectsVolume, kIdMusicVolume}) {
            ASSERT_EQ(boxes.count(id), 1u) << "widget " << id << " cannot be pressed";
        }
        EXPECT_EQ(boxes.size(), 5u);
        for (const auto& [id, b] : boxes) {
            const int32_t columns = static_cast<int32_t>((b.x1 - b.x0) / kStep + 0.5f) + 1;
            const int32_t rows = static_cast<int32_t>((b.y1 - b.y0) / kStep + 0.5f) + 1;
            EXPECT_EQ(b.hits, columns * rows) << "widget " << id << " is partly covered";
            for (const auto& [other, o] : boxes) {
                if (other <= id) continue;
                const bool apart = b.x1 < o.x0 || o.x1 < b.x0 || b.y1 < o.y0 || o.y1 < b.y0;
                EXPECT_TRUE(apart) << "widgets " << id << " and " << other << " overlap";
            }
        }
        for (const int32_t id : {kIdEffectsVolume, kIdMusicVolume}) {
            const Box& b = boxes[id];
            EXPECT_GE(b.x1 - b.x0, 200.0f) << "slider " << id << " is too short to set";
            EXPECT_GE(b.y1 - b.y0, 40.0f) << "slider " << id << " is too thin to take";
            // The sliders sit above the buttons.
            EXPECT_LT(b.y1, boxes[kIdMusic].y0);
            EXPECT_LT(b.y1, boxes[kIdPlay].y0);
        }
        // The last tip's text is drawn above the sliders.
        const frame_reader::Frame f = render();
        bool found = false;
        for (const frame_reader::Text& t : f.texts) {
            if (t.bytes.rfind("Keys:", 0) != 0) continue;
            found = true;
            const float size = t.font == kFontBody ? 32.0f : 26.0f;
            EXPECT_LE(t.y + size, boxes[kIdEffectsVolume].y0) << "the tips run into the sliders";
            EXPECT_LE(t.x + 10.0f, px + pw) << "the tips start inside the panel";
        }
        EXPECT_TRUE(found);
    }
}

}  // namespace
