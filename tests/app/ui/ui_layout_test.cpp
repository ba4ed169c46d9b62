// The kit's layout stack: rows and columns from either end, the rest of a
// scope, insets and placement, the root's safe-area insets, and the status
// bits set by misuse (which must never index outside the 32 scope entries).
#include <functional>

#include "ui/ui_kit.h"
#include "ui_fixture.h"

namespace {

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        ui_test::fresh_guest_state();
        app::ui::w = 2000.0f;
        app::ui::h = 900.0f;
    }
    void TearDown() override { registry_reset(); }
};

void expect_rect(float x, float y, float w, float h) {
    const UiRect r = ui_rect();
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.w, w);
    EXPECT_EQ(r.h, h);
}

TEST_F(Layout, TakesAdvanceAlongTheScopeFromEitherEnd) {
    const struct {
        const char* name;
        int32_t kind, direction;
        float spacing;
        float sizes[3];
        float expect[3][4];
        int32_t status;
    } cases[] = {
        // A 1000-high column from the bottom with spacing 14.
        {"column from the end", 1, 1, 14, {96, 96, 96}, {{0, 904, 300, 96}, {0, 794, 300, 96}, {0, 684, 300, 96}}, 0},
        {"column from the start", 1, 0, 10, {100, 50, 0}, {{0, 0, 300, 100}, {0, 110, 300, 50}, {0, 170, 300, 0}}, 0},
        {"row from the start", 0, 0, 16, {100, 96, 30}, {{0, 0, 100, 1000}, {116, 0, 96, 1000}, {228, 0, 30, 1000}}, 0},
        // The last item starts at -20, before the scope's left edge.
        {"row from the end", 0, 1, 14, {96, 96, 100}, {{204, 0, 96, 1000}, {94, 0, 96, 1000}, {-20, 0, 100, 1000}},
         kUiStatusOverrun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_begin_layout(0, 0, 300, 1000);
        ui_push_scope(c.kind, c.direction, 0, 0, 300, 1000, c.spacing);
        for (int32_t i = 0; i < 3; ++i) {
            ui_take(c.sizes[i]);
            expect_rect(c.expect[i][0], c.expect[i][1], c.expect[i][2], c.expect[i][3]);
        }
        EXPECT_EQ(ui_status_value, c.status);
    }
}

TEST_F(Layout, TheRestIsTheSpaceLeft) {
    const struct {
        int32_t kind, direction;
        float expect[4];
    } cases[] = {
        {1, 0, {10, 130, 200, 370}},   // column from the top: below the cursor
        {1, 1, {10, 20, 200, 370}},    // column from the bottom: above it
        {0, 0, {120, 20, 90, 480}},    // row from the left
        {0, 1, {10, 20, 90, 480}},     // row from the right
    };
    for (const auto& c : cases) {
        ui_begin_layout(10, 20, 200, 480);
        ui_push_scope(c.kind, c.direction, 10, 20, 200, 480, 10);
        ui_take(100);
        const float cursor_before = ui_scope_cursor[0];
        ui_rest();
        expect_rect(c.expect[0], c.expect[1], c.expect[2], c.expect[3]);
        EXPECT_EQ(ui_scope_cursor[0], cursor_before) << "the rest does not move the cursor";
        EXPECT_EQ(ui_status_value, 0);
    }
}

TEST_F(Layout, TheRestAskedTwiceIsEmptyAtTheCurrentPosition) {
    ui_begin_layout(0, 0, 400, 400);
    ui_push_column(0, 0);
    ui_take(100);
    ui_rest();
    expect_rect(0, 100, 400, 300);
    ui_inset(5, 5, 5, 5);
    ui_rest();
    expect_rect(5, 105, 0, 0);
    EXPECT_EQ(ui_status_value, kUiStatusRestTwice);
}

TEST_F(Layout, AFullScopeLeavesANegativeRestOfZero) {
    ui_begin_layout(0, 0, 400, 400);
    ui_push_column(0, 0);
    ui_take(500);
    EXPECT_EQ(ui_status_value, kUiStatusOverrun);
    ui_begin_layout(0, 0, 400, 400);  // a new root clears the bits
    EXPECT_EQ(ui_status_value, 0);
    ui_push_column(0, 0);
    ui_take(300);
    EXPECT_EQ(ui_status_value, 0);
    ui_scope_cursor[0] = 450.0f;  // past the end, as a spacing after the last item leaves it
    ui_rest();
    expect_rect(0, 450, 400, 0);
    EXPECT_EQ(ui_status_value, kUiStatusOverrun);
}

TEST_F(Layout, PopRestoresTheRectangleOfThePush) {
    ui_begin_layout(0, 0, 1000, 800);
    ui_inset(10, 20, 30, 40);
    expect_rect(10, 20, 960, 740);
    ui_push_column(16, 0);
    ui_take(96);
    ui_push_row(14, 1);
    ui_take(96);
    expect_rect(874, 20, 96, 96);
    ui_pop();
    expect_rect(10, 20, 960, 96);  // the take the row was pushed on
    ui_pop();
    expect_rect(10, 20, 960, 740);
    EXPECT_EQ(ui_stack_depth, 0);
    EXPECT_EQ(ui_status_value, 0);
}

TEST_F(Layout, MisuseSetsItsBitAndYieldsAnEmptyRectangle) {
    const struct {
        const char* name;
        std::function<void()> misuse;
        int32_t bit;
        float expect[4];  // the current rectangle afterwards
    } cases[] = {
        {"pop with no scope", [] { ui_pop(); }, kUiStatusNoScope, {1, 2, 300, 400}},
        {"take with no scope", [] { ui_take(10); }, kUiStatusNoScope, {0, 0, 0, 0}},
        {"rest with no scope", [] { ui_rest(); }, kUiStatusNoScope, {0, 0, 0, 0}},
        {"negative take", [] { ui_push_column(0, 0); ui_take(-5); }, kUiStatusNegative, {1, 2, 300, 0}},
        {"negative spacing", [] { ui_push_row(-3, 0); ui_take(10); ui_take(10); }, kUiStatusNegative,
         {11, 2, 10, 400}},
        {"inset past the width", [] { ui_inset(200, 0, 200, 0); }, kUiStatusNegative, {201, 2, 0, 400}},
        {"inset past the height", [] { ui_inset(0, 300, 0, 300); }, kUiStatusNegative, {1, 302, 300, 0}},
        {"place with a negative size", [] { ui_place(-10, 50, 0, 0); }, kUiStatusNegative, {1, 2, 0, 50}},
        {"oversized take", [] { ui_push_column(0, 0); ui_take(401); }, kUiStatusOverrun, {1, 2, 300, 401}},
        {"oversized take from the end", [] { ui_push_row(0, 1); ui_take(301); }, kUiStatusOverrun,
         {0, 2, 301, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_begin_layout(1, 2, 300, 400);
        c.misuse();
        EXPECT_EQ(ui_status_value, c.bit);
        expect_rect(c.expect[0], c.expect[1], c.expect[2], c.expect[3]);
    }
}

TEST_F(Layout, AFullStackRefusesPushesUntilTheirPops) {
    ui_begin_layout(0, 0, 1000, 1000);
    for (int32_t i = 0; i < 32; ++i) {
        ui_push_column(0, 0);
        ui_take(10);
    }
    EXPECT_EQ(ui_stack_depth, 32);
    EXPECT_EQ(ui_status_value, 0);
    // The 33rd and 34th pushes are refused; the rectangle is the one asked for.
    ui_push_scope(0, 0, 5, 6, 7, 8, 0);
    expect_rect(5, 6, 7, 8);
    ui_push_row(0, 0);
    EXPECT_EQ(ui_status_value, kUiStatusStackFull);
    EXPECT_EQ(ui_scope_overflow_count, 2);
    EXPECT_EQ(ui_stack_depth, 32);
    ui_take(10);
    expect_rect(0, 0, 0, 0);
    ui_set_rect(1, 1, 1, 1);
    ui_rest();
    expect_rect(0, 0, 0, 0);
    // Each pop cancels one refused push; no real scope closes.
    ui_pop();
    expect_rect(0, 0, 0, 0);
    ui_pop();
    EXPECT_EQ(ui_scope_overflow_count, 0);
    EXPECT_EQ(ui_stack_depth, 32);
    // Normal behaviour again: the innermost real scope (a column on the
    // 10-high take it was pushed on, already full) gives its next item past
    // its end, then pops back to that take.
    ui_take(4);
    expect_rect(0, 10, 1000, 4);
    ui_pop();
    EXPECT_EQ(ui_stack_depth, 31);
    expect_rect(0, 0, 1000, 10);
    EXPECT_EQ(ui_status_value, kUiStatusStackFull | kUiStatusOverrun);
}

TEST_F(Layout, UnbalancedUseNeverLeavesTheCollections) {
    // Far more pushes and pops than the stack holds, and a depth slot holding
    // values no push leaves: every operation stays inside entries 0..31
    // (an index outside a collection would stop the test program).
    ui_begin_layout(0, 0, 500, 500);
    for (int32_t i = 0; i < 100; ++i) ui_push_column(1, i % 2);
    for (int32_t i = 0; i < 150; ++i) {
        ui_take(3);
        ui_rest();
        ui_rest();
        ui_pop();
    }
    EXPECT_EQ(ui_stack_depth, 0);
    EXPECT_EQ(ui_scope_overflow_count, 0);
    EXPECT_EQ(ui_status_value, kUiStatusStackFull | kUiStatusNoScope | kUiStatusRestTwice);
    for (int32_t depth : {33, 1000, -1, -2147483647}) {
        SCOPED_TRACE(depth);
        ui_stack_depth = depth;
        ui_scope_overflow_count = 0;
        ui_take(5);
        ui_rest();
        ui_push_column(0, 0);
        ui_pop();
        ui_pop();
    }
}

TEST_F(Layout, PlaceAlignsABoxInTheRectangle) {
    const struct {
        int32_t ha, va;
        float x, y;
    } cases[] = {
        {0, 0, 100, 200}, {1, 1, 175, 340}, {2, 2, 250, 480}, {2, 0, 250, 200}, {7, -1, 100, 200},
    };
    for (const auto& c : cases) {
        ui_begin_layout(100, 200, 300, 400);
        ui_place(150, 120, c.ha, c.va);
        expect_rect(c.x, c.y, 150, 120);
        EXPECT_EQ(ui_status_value, 0);
    }
    // A box larger than the rectangle overhangs it.
    ui_begin_layout(100, 200, 300, 400);
    ui_place(500, 400, 1, 2);
    expect_rect(0, 200, 500, 400);
}

TEST_F(Layout, TheRootKeepsClearOfTheSafeAreaAndAMargin) {
    const struct {
        const char* name;
        float safe[4];
        float expect[4];
    } cases[] = {
        {"whole canvas safe", {0, 0, 2000, 900}, {20, 20, 1960, 860}},
        {"notch left, bar at the bottom", {30, 10, 1920, 840}, {50, 30, 1880, 800}},
        {"insets above 96 are held at 96", {200, 150, 1500, 500}, {116, 116, 1768, 668}},
        {"no safe width: no left or right inset", {300, 10, 1, 880}, {20, 30, 1960, 840}},
        {"no safe area at all", {300, 40, 0, 0}, {20, 20, 1960, 860}},
        {"a safe area past the canvas gives no negative inset", {-10, -10, 2100, 1000}, {20, 20, 1960, 860}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app::frame::display::safe_x = c.safe[0];
        app::frame::display::safe_y = c.safe[1];
        app::frame::display::safe_width = c.safe[2];
        app::frame::display::safe_height = c.safe[3];
        ui_stack_depth = 5;
        ui_status_value = 31;
        ui_scope_overflow_count = 2;
        ui_root();
        expect_rect(c.expect[0], c.expect[1], c.expect[2], c.expect[3]);
        EXPECT_EQ(ui_stack_depth, 0);
        EXPECT_EQ(ui_status_value, 0);
        EXPECT_EQ(ui_scope_overflow_count, 0);
    }
}

TEST_F(Layout, BeginLayoutResetsTheScrollArea) {
    ui_scroll_current_slot = 4;
    ui_scroll_current_x = ui_scroll_current_y = ui_scroll_current_w = ui_scroll_current_h = 9.0f;
    ui_scroll_current_content_h = ui_scroll_current_max_offset = 9.0f;
    ui_scroll_clip_active = 1;
    ui_begin_layout(0, 0, 10, 10);
    EXPECT_EQ(ui_scroll_current_slot, -1);
    EXPECT_EQ(ui_scroll_current_x, 0.0f);
    EXPECT_EQ(ui_scroll_current_y, 0.0f);
    EXPECT_EQ(ui_scroll_current_w, 0.0f);
    EXPECT_EQ(ui_scroll_current_h, 0.0f);
    EXPECT_EQ(ui_scroll_current_content_h, 0.0f);
    EXPECT_EQ(ui_scroll_current_max_offset, 0.0f);
    EXPECT_EQ(ui_scroll_clip_active, 0);
}

}  // namespace
