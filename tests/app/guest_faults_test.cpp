#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "state_slots.h"

TEST(GuestFaultsDeathTest, IndexOutsideACollectionStopsTheProgram) {
    EXPECT_DEATH((void)app::sim::cx[6], "Kelvra guest fault: index 6 is outside app\\.sim\\.cx \\(capacity 6\\)");
    EXPECT_DEATH((void)app::tower::edges::kind[-1], "index -1 is outside app\\.tower\\.edges\\.kind \\(capacity 56\\)");
    EXPECT_DEATH(app::frame::pointers::x_logical[8] = 1.0f, "app\\.frame\\.pointers\\.x_logical");
}

TEST(GuestFaultsDeathTest, ImpossibleFloatToIntConversionsStopTheProgram) {
    EXPECT_DEATH((void)kelvra::to_i32(std::numeric_limits<float>::quiet_NaN()), "cannot be converted to an int");
    EXPECT_DEATH((void)kelvra::to_i32(2147483648.0f), "cannot be converted to an int");
    EXPECT_DEATH((void)kelvra::to_i32(-2147483904.0f), "cannot be converted to an int");
    EXPECT_DEATH((void)kelvra::to_i32(std::numeric_limits<float>::infinity()), "cannot be converted");
}

TEST(GuestFaults, ValidIndicesAndConversions) {
    app::sim::cx[5] = 3.0f;
    EXPECT_EQ(app::sim::cx[5], 3.0f);
    EXPECT_EQ(kelvra::to_i32(-1.9f), -1);
    EXPECT_EQ(kelvra::to_i32(2.99f), 2);
    EXPECT_EQ(kelvra::to_i32(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(kelvra::to_i32(2147483520.0f), 2147483520);  // largest float below 2^31
}
