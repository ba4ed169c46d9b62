// The guest's unpack of the host frame lanes into its app.frame slots,
// through the registry filled by its own register_state.
#include "frame_unpack.h"

#include <gtest/gtest.h>

#include <cstring>

#include "state_registry.h"
#include "state_slots.h"

// SetUp calls it after each registry_reset to enter the app.frame slots in the registry, which
// frame_unpack needs in order to reach them.
void kelvra_register_state();

namespace {

// The host lanes and the registry are global, so both are put back to a known start before each
// test; otherwise a lane set by one test would be unpacked in the next.
class FrameUnpack : public ::testing::Test {
protected:
    void SetUp() override {
        registry_reset();
        kelvra_register_state();
        // These bounds take in every lane the tests use: keys in integer lanes 32 to 543, pointer
        // records in 544 to 575, and float lanes up to 57.
        for (int32_t i = 0; i < 768; ++i) host_i32[i] = 0;
        for (int32_t i = 0; i < 64; ++i) host_f32[i] = 0.0f;
    }
    void TearDown() override { registry_reset(); }
};

// Lanes 9, 11, 17 and 18 are left out of the table because they are reduced to 0 or 1 rather than
// copied. Lane 7 is clamped, so its value of 3 stays within the limit of 8.
TEST_F(FrameUnpack, ScalarLanesLandInTheirSlots) {
    const struct {
        int32_t lane, value;
        int32_t* slot;
    } ints[] = {
        {0, 123456, &app::frame::time_ms},
        {7, 3, &app::frame::pointer_count},
        {8, 2, &app::frame::dropped_pointer_count},
        {10, 77, &app::frame::tick_index},
        {12, 1920, &app::frame::display::screen_width_px},
        {13, 1040, &app::frame::display::screen_height_px},
        {14, 4, &app::frame::version},
        {15, 11, &app::frame::flags},
        {16, 60, &app::frame::tick_hz},
        {19, -5, &app::frame::time_us},
        {22, 1280, &app::frame::display::native_width_px},
        {23, 720, &app::frame::display::native_height_px},
        {24, 2560, &app::frame::display::drawable_width_px},
        {25, 1440, &app::frame::display::drawable_height_px},
        {30, 9, &app::frame::display::generation},
        {31, 2, &app::frame::display::density_generation},
    };
    // All lanes are filled before the single unpack, so a slot fed from another lane in the table
    // usually shows that lane's value in the failure.
    for (const auto& c : ints) host_i32[c.lane] = c.value;
    const struct {
        int32_t lane;
        float value;
        float* slot;
    } floats[] = {
        {48, 2.5f, &app::frame::display::content_scale},   {49, 2.0f, &app::frame::display::raster_scale},
        {50, 2000.0f, &app::frame::display::logical_width}, {51, 900.0f, &app::frame::display::logical_height},
        {52, 1.5f, &app::frame::display::safe_x},           {53, 2.5f, &app::frame::display::safe_y},
        {54, 1990.0f, &app::frame::display::safe_width},    {55, 880.0f, &app::frame::display::safe_height},
        {56, 1920.0f, &app::frame::display::available_width}, {57, 1040.0f, &app::frame::display::available_height},
    };
    for (const auto& c : floats) host_f32[c.lane] = c.value;
    frame_unpack();
    for (const auto& c : ints) EXPECT_EQ(*c.slot, c.value) << "lane " << c.lane;
    // Exact comparison of floats is right here because the values are copied without arithmetic.
    for (const auto& c : floats) EXPECT_EQ(*c.slot, c.value) << "float lane " << c.lane;
}

TEST_F(FrameUnpack, BoolLanesBecomeZeroOrOne) {
    host_i32[9] = 5;
    host_i32[11] = -1;
    host_i32[17] = 2;
    host_i32[18] = 0;
    // Starts at 1 so that the 0 expected below proves the unpack wrote the slot, not that it was
    // already clear.
    app::frame::window_minimized = 1;
    frame_unpack();
    EXPECT_EQ(app::frame::quit_requested, 1);
    EXPECT_EQ(app::frame::display::resized, 1);
    EXPECT_EQ(app::frame::window_focused, 1);
    EXPECT_EQ(app::frame::window_minimized, 0);
}

TEST_F(FrameUnpack, PointerCountIsClamped) {
    // Pairs of lane value and expected count. The count is held to 0 to 8, the number of pointer
    // records, so 9 becomes 8 and -3 becomes 0.
    const int32_t cases[][2] = {{-3, 0}, {0, 0}, {8, 8}, {9, 8}, {1000, 8}};
    for (const auto& c : cases) {
        host_i32[7] = c[0];
        frame_unpack();
        EXPECT_EQ(app::frame::pointer_count, c[1]) << c[0];
    }
}

TEST_F(FrameUnpack, KeysAndAllPointerRecords) {
    // Key k is in lane 32 + k, so key 511 is in lane 543, directly below the first pointer record
    // at 544.
    for (int32_t k = 0; k < 512; ++k) host_i32[32 + k] = (k % 3 == 0) ? 1 : 0;
    host_i32[7] = 1;  // records beyond the count are copied all the same
    for (int32_t p = 0; p < 8; ++p) {
        // Each pointer takes four integer lanes and six float lanes. Pointer 7 ends at integer
        // lane 575 and float lane 47, just before the content scale in float lane 48.
        host_i32[544 + 4 * p] = p;
        host_i32[545 + 4 * p] = p % 2 == 0 ? 3 : 0;  // any nonzero is down
        host_i32[546 + 4 * p] = p == 5 ? 1 : 0;
        host_i32[547 + 4 * p] = p == 7 ? 1 : 0;
        // The value names its pointer and field: pointer 2, field 3 gives 203.25. A wrong stride
        // or a swapped field therefore shows, and the quarter is exact in a float.
        for (int32_t f = 0; f < 6; ++f) host_f32[6 * p + f] = static_cast<float>(100 * p + f) + 0.25f;
    }
    frame_unpack();
    // ASSERT ends the test at the first wrong key, where EXPECT could report up to 512 failures
    // for one shifted lane.
    for (int32_t k = 0; k < 512; ++k) ASSERT_EQ(app::frame::keys[k], (k % 3 == 0) ? 1 : 0) << k;
    for (int32_t p = 0; p < 8; ++p) {
        EXPECT_EQ(app::frame::pointers::id[p], p);
        EXPECT_EQ(app::frame::pointers::is_down[p], p % 2 == 0 ? 1 : 0);
        EXPECT_EQ(app::frame::pointers::went_down[p], p == 5 ? 1 : 0);
        EXPECT_EQ(app::frame::pointers::went_up[p], p == 7 ? 1 : 0);
        EXPECT_EQ(app::frame::pointers::x_logical[p], static_cast<float>(100 * p + 0) + 0.25f);
        EXPECT_EQ(app::frame::pointers::y_logical[p], static_cast<float>(100 * p + 1) + 0.25f);
        EXPECT_EQ(app::frame::pointers::dx_logical[p], static_cast<float>(100 * p + 2) + 0.25f);
        EXPECT_EQ(app::frame::pointers::dy_logical[p], static_cast<float>(100 * p + 3) + 0.25f);
        EXPECT_EQ(app::frame::pointers::x_normalized[p], static_cast<float>(100 * p + 4) + 0.25f);
        EXPECT_EQ(app::frame::pointers::y_normalized[p], static_cast<float>(100 * p + 5) + 0.25f);
    }
}

TEST_F(FrameUnpack, WritesGoThroughTheRegistry) {
    // With nothing registered the unpack cannot reach the slots.
    registry_reset();
    // The slot is cleared and the lane set to 99, so a direct write that bypassed the registry
    // would be seen.
    app::frame::time_ms = 0;
    host_i32[0] = 99;
    frame_unpack();
    EXPECT_EQ(app::frame::time_ms, 0);
}

}  // namespace
