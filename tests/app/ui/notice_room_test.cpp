// The room the host gives its notice (runtime/gfx/notice_layout.h) against
// the guest's real interface: on every screen and canvas, a press anywhere in
// the room reaches no button. The guest's own hit testing is the judge, so
// the test fails when either side's layout moves without the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud_fixture.h"
#include "notice_layout.h"
#include "ui/hud.h"

namespace {

using hud_test::Hud;
using namespace hud_test;

inline constexpr int32_t kLaneSafeX = 52;  // then y, width, height

struct Screen {
    const char* what;
    int32_t sheet;
};
constexpr Screen kScreens[] = {
    {"title sheet", kSheetTitle},
    {"heads-up display", kSheetNone},
    {"Build sheet", kSheetBuild},
    {"toy-choice sheet", kSheetToyChoice},
};

class NoticeRoom : public Hud {
protected:
    static void set_safe(const float (&safe)[4]) {
        for (int i = 0; i < 4; ++i) host_f32[kLaneSafeX + i] = safe[i];
    }

    static void show(const Canvas& c, int32_t sheet) {
        set_canvas(c.w, c.h);
        set_safe(c.safe);
        app::ui::sheet = sheet;
        app::ui::sheet_room = 0;
        app::ui::selected = sheet == kSheetNone ? 0 : -1;  // the gerbil card too
        idle(2);
        ASSERT_EQ(app::ui::w, c.w);
        ASSERT_EQ(app::ui::h, c.h);
        ASSERT_EQ(app::ui::sheet, sheet);
    }

    // The widget a press at (x, y) takes (0 for none, the sheet's backdrop
    // counting as none); the pointer then leaves, so that nothing is clicked.
    static int32_t pressed_widget(float x, float y) {
        press(x, y);
        const int32_t id = ui_active_id == kIdBackdrop ? 0 : ui_active_id;
        host_i32[kLanePointerCount] = 0;
        idle(1);
        host_i32[kLanePointerCount] = 1;
        return id;
    }

    // Points of the rectangle: its edges every 4 units, its inside every 16.
    static std::vector<std::pair<float, float>> probes(const NoticeRect& r) {
        std::vector<std::pair<float, float>> out;
        const float right = r.x + r.w - 0.01f, bottom = r.y + r.h - 0.01f;
        for (float x = r.x; x < r.x + r.w; x += 4.0f) {
            out.emplace_back(x, r.y);
            out.emplace_back(x, bottom);
        }
        for (float y = r.y; y < r.y + r.h; y += 4.0f) {
            out.emplace_back(r.x, y);
            out.emplace_back(right, y);
        }
        for (float y = r.y + 8.0f; y < r.y + r.h; y += 16.0f) {
            for (float x = r.x + 8.0f; x < r.x + r.w; x += 16.0f) out.emplace_back(x, y);
        }
        return out;
    }
};

TEST_F(NoticeRoom, NoPressInTheRoomReachesAButtonOnAnyScreen) {
    for (const Canvas& c : kCanvases) {
        const NoticeRect room = notice_room(c.w, c.h, c.safe[0], c.safe[1], c.safe[2], c.safe[3]);
        // Room for a few lines of text in every case.
        EXPECT_GE(room.w, 300.0f) << c.what;
        EXPECT_GE(room.h, 100.0f) << c.what;
        for (const Screen& s : kScreens) {
            show(c, s.sheet);
            for (const auto& [x, y] : probes(room)) {
                const int32_t id = pressed_widget(x, y);
                ASSERT_EQ(id, 0) << c.what << ", " << s.what << ": a press at (" << x << ", " << y
                                 << ") reaches widget " << id;
            }
        }
    }
}

// The probe sees buttons: the ones that bound the room are just outside it.
TEST_F(NoticeRoom, ButtonsJustOutsideTheRoomAreSeen) {
    for (const Canvas& c : kCanvases) {
        const NoticeRect room = notice_room(c.w, c.h, c.safe[0], c.safe[1], c.safe[2], c.safe[3]);
        const float below = room.y + room.h + 14.0f;
        // Right of the room: the zoom button, first of the top bar's three,
        // or where a sheet is narrower than the canvas, its close button.
        show(c, kSheetNone);
        const int32_t hud = pressed_widget(room.x + room.w + 14.0f, room.y + 48.0f);
        show(c, kSheetTitle);
        const int32_t sheet = pressed_widget(room.x + room.w + 14.0f, room.y + 48.0f);
        EXPECT_TRUE(hud == kIdZoom || sheet == kIdSheetClose) << c.what << ": " << hud << ", " << sheet;
        // Below it on the Build sheet: the floor or the adopt card.
        show(c, kSheetBuild);
        const int32_t card = pressed_widget(room.x + room.w / 2.0f, below);
        EXPECT_TRUE(card == kIdFloorCard || card == kIdAdoptCard) << c.what << ": " << card;
        // Below it on the toy-choice sheet: a toy tile.
        show(c, kSheetToyChoice);
        EXPECT_GE(pressed_widget(room.x + room.w / 2.0f, below), kIdToyTile0) << c.what;
    }
}

}  // namespace
