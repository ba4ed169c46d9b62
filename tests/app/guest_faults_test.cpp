/*
 * Checks that an index, a span or a float-to-int conversion outside its range stops the program
 * with a message, and that values right at the edges still work. Each death test runs its
 * statement in a child process, so the stop does not end the test program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "state_slots.h"

TEST(GuestFaultsDeathTest, IndexOutsideACollectionStopsTheProgram) {
    EXPECT_DEATH((void)app::sim::cx[6], "Kelvra guest fault: index 6 is outside app\\.sim\\.cx \\(capacity 6\\)");
    EXPECT_DEATH((void)app::tower::edges::kind[-1], "index -1 is outside app\\.tower\\.edges\\.kind \\(capacity 56\\)");
    EXPECT_DEATH(app::frame::pointers::x_logical[8] = 1.0f, "app\\.frame\\.pointers\\.x_logical");
}

TEST(GuestFaultsDeathTest, ASpanStopsWhereIndexingElementByElementWould) {
    // app.sim.cx has 6 elements: a span stops at its first index outside them.
    struct Case {
        int32_t first, count;
        const char* message;
    };
    // The span from 4 with count 3 covers 4, 5 and 6, so it stops at 6. In the last row 5 +
    // 2147483647 does not fit an int32_t, and the message must still name index 6.
    const Case cases[] = {{-1, 2, "index -1 is outside"}, {6, 1, "index 6 is outside"},
                          {4, 3, "index 6 is outside"},   {0, 7, "index 6 is outside"},
                          {5, 2147483647, "index 6 is outside"}};
    for (const Case& c : cases) {
        EXPECT_DEATH((void)app::sim::cx.span(c.first, c.count), c.message) << c.first << " " << c.count;
    }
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
    float* whole = app::sim::cx.span(0, 6);
    EXPECT_EQ(whole + 5, &app::sim::cx[5]);
    EXPECT_EQ(app::sim::cx.span(5, 1), &app::sim::cx[5]);
    // Conversion drops the fraction towards zero: -1.9 gives -1, not -2.
    EXPECT_EQ(kelvra::to_i32(-1.9f), -1);
    EXPECT_EQ(kelvra::to_i32(2.99f), 2);
    EXPECT_EQ(kelvra::to_i32(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(kelvra::to_i32(2147483520.0f), 2147483520);  // largest float below 2^31
}
