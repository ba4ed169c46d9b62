// The guest driven through its real entries (main, tick, render) with a
// scripted mouse: the host frame lanes are written as the host would write
// them, one tick at a time. Storage goes to a temporary data home. Resources
// are stand-ins: sheet and font handles that the frame reader can recognise.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../game/game_fixture.h"
#include "frame_reader.h"
#include "gfx.h"
#include "state_slots.h"

namespace hud_test {

inline constexpr int32_t kDiscsRef = 5;
inline constexpr int32_t kIconsRef = 6;
inline constexpr int32_t kToysRef0 = 7;
inline constexpr int32_t kToysRef1 = 8;
inline constexpr int32_t kFontTitle = 11;
inline constexpr int32_t kFontHead = 12;
inline constexpr int32_t kFontLabel = 13;
inline constexpr int32_t kFontBody = 14;
inline constexpr int32_t kFontSmall = 15;

// Lanes of the host frame record.
inline constexpr int32_t kLanePointerCount = 7;
inline constexpr int32_t kLanePointer0 = 544;  // id, is_down, went_down, went_up
inline constexpr int32_t kLaneLogicalW = 50;
inline constexpr int32_t kLaneLogicalH = 51;

class Hud : public game_test::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        std::fill(std::begin(host_i32.v), std::end(host_i32.v), 0);
        std::fill(std::begin(host_f32.v), std::end(host_f32.v), 0.0f);
        set_canvas(2000.0f, 900.0f);
        host_i32[kLanePointerCount] = 1;  // the mouse is always counted
        ASSERT_EQ(kelvra_guest_entries.main(), 0);
        stand_in_resources();
    }

    static void set_canvas(float w, float h) {
        host_f32[kLaneLogicalW] = w;
        host_f32[kLaneLogicalH] = h;
    }

    static void stand_in_resources() {
        namespace res = app::res;
        res::discs::sprite_ref = kDiscsRef;
        res::discs::columns = 10;
        res::discs::rows = 2;
        res::discs::cell_width = res::discs::cell_height = 128;
        res::icons::sprite_ref = kIconsRef;
        res::icons::columns = 8;
        res::icons::rows = 6;
        res::icons::cell_width = res::icons::cell_height = 128;
        for (int32_t i = 0; i < 2; ++i) {
            res::toy_sheets::sprite_ref[i] = i == 0 ? kToysRef0 : kToysRef1;
            res::toy_sheets::columns[i] = 8;
            res::toy_sheets::rows[i] = 6;
            res::toy_sheets::cell_width[i] = res::toy_sheets::cell_height[i] = 256;
        }
        res::font_title = kFontTitle;
        res::font_head = kFontHead;
        res::font_label = kFontLabel;
        res::font_body = kFontBody;
        res::font_small = kFontSmall;
        res::ready = 1;
    }

    // One tick with the mouse at (x, y) in the given button state.
    static void pointer_tick(float x, float y, bool down, bool went_down, bool went_up) {
        host_i32[kLanePointer0 + 0] = 0;
        host_i32[kLanePointer0 + 1] = down ? 1 : 0;
        host_i32[kLanePointer0 + 2] = went_down ? 1 : 0;
        host_i32[kLanePointer0 + 3] = went_up ? 1 : 0;
        host_f32[0] = x;
        host_f32[1] = y;
        ASSERT_EQ(kelvra_guest_entries.tick(), 0);
        host_i32[kLanePointer0 + 2] = 0;
        host_i32[kLanePointer0 + 3] = 0;
    }

    static void hover(float x, float y) { pointer_tick(x, y, false, false, false); }
    static void press(float x, float y) { pointer_tick(x, y, true, true, false); }
    static void release(float x, float y) { pointer_tick(x, y, false, false, true); }
    static void click(float x, float y) {
        press(x, y);
        release(x, y);
    }
    // Ticks with the mouse resting where it is.
    static void idle(int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(kelvra_guest_entries.tick(), 0);
    }

    static frame_reader::Frame render() {
        if (gfx_frame_construction_active != 0) gfx_frame_finish(0);
        kelvra_guest_entries.render();
        return frame_reader::read_frame();
    }

    static bool drew_text(const frame_reader::Frame& f, const std::string& text) {
        for (const frame_reader::Text& t : f.texts) {
            if (t.bytes == text) return true;
        }
        return false;
    }

    // The sprites a sheet draws: those after its dimmed full-screen backdrop,
    // whatever the scene drew below it.
    static std::vector<frame_reader::Sprite> sheet_sprites(const frame_reader::Frame& f) {
        std::vector<frame_reader::Sprite> out;
        bool behind = true;
        for (const frame_reader::Item& item : f.order) {
            if (item.kind == gfx_layout::kKindRect) {
                const frame_reader::Rect& r = f.rects[static_cast<size_t>(item.index)];
                if (r.x == 0.0f && r.y == 0.0f && r.w == app::ui::w && r.h == app::ui::h && r.a == 0.45f) behind = false;
            } else if (item.kind == gfx_layout::kKindRun && !behind) {
                const frame_reader::Run& run = f.runs[static_cast<size_t>(item.index)];
                for (int32_t i = run.first; i < run.first + run.count; ++i) out.push_back(f.sprites[static_cast<size_t>(i)]);
            }
        }
        return out;
    }

    // Leaves the title sheet of a new game through its button.
    static void start_playing() { click(1000.0f, 790.0f); }
};

// Places on the 2000 x 900 canvas without safe-area insets, worked out from
// the layout: the root is inset 20 on every side; sheets are 1480 x 840,
// centred, with their content inset (32, 24, 32, 32).
inline constexpr float kHelpX = 1932.0f, kSpeedX = 1822.0f, kZoomX = 1712.0f, kBarY = 68.0f;
inline constexpr float kBuildX = 1905.0f, kBuildY = 805.0f;
inline constexpr float kCloseX = 1664.0f, kCloseY = 98.0f;
inline constexpr float kFloorCardX = 641.0f, kAdoptCardX = 1359.0f, kCardY = 238.0f;
// Toy tiles: four columns 342 wide from x = 292; rows of the Build sheet at
// y = 394 and 624 (214 tall), of the toy-choice sheet at y = 158 and 506 (332 tall).
inline constexpr float kTileX[4] = {463.0f, 821.0f, 1179.0f, 1537.0f};
inline constexpr float kBuildTileY[2] = {501.0f, 731.0f};
inline constexpr float kChoiceTileY[2] = {324.0f, 672.0f};

// A canvas the layout must fit, with its safe area.
struct Canvas {
    const char* what;
    float w, h;
    float safe[4];  // x, y, width, height; no width: the whole canvas
};

// The canvases of 1024 x 768, 1366 x 768 and 1280 x 720 or 1920 x 1080
// windows (900 high, as wide as the aspect asks: 1200, 1601 and 1600; a
// dense display has the same canvas), the default and the widest, a
// portrait one and one with a notch's safe area.
inline constexpr Canvas kCanvases[] = {
    {"1024 x 768", 1200.0f, 900.0f, {0, 0, 0, 0}},
    {"1366 x 768", 1601.0f, 900.0f, {0, 0, 0, 0}},
    {"1280 x 720 or 1920 x 1080", 1600.0f, 900.0f, {0, 0, 0, 0}},
    {"default", 2000.0f, 900.0f, {0, 0, 0, 0}},
    {"widest", 2400.0f, 900.0f, {0, 0, 0, 0}},
    {"portrait", 1000.0f, 1600.0f, {0, 0, 0, 0}},
    {"notch", 1600.0f, 900.0f, {60.0f, 44.0f, 1480.0f, 856.0f}},
};

// A stored text of the game's folder ("sound.ascii", ...), once the saves
// made before are on the disk; "<missing>" when there is none.
inline std::string stored_game_text(const char* name) {
    storage_save_queue_flush();
    std::vector<uint8_t> bytes;
    if (!fs_read_file((game_preference_dir() + name).c_str(), UINT64_MAX, &bytes).ok()) return "<missing>";
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace hud_test
