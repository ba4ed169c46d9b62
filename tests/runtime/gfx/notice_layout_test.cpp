// The notice's lines and panel without a window: breaking text by
// characters (SDL's debug font) and by measured widths, and the size and
// place the notice takes in its room. Expected lines are worked out by hand
// from the rule: as many characters as fit, broken at the last space.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "notice_layout.h"
#include "notice_overlay.h"

namespace {

using Lines = std::vector<std::string>;

// Every character one unit wide but 'W', three.
float narrow_and_wide(const void*, const char* text) {
    float w = 0.0f;
    for (const char* p = text; *p; ++p) w += *p == 'W' ? 3.0f : 1.0f;
    return w;
}

float one_a_character(const void*, const char* text) { return static_cast<float>(std::strlen(text)); }

TEST(NoticeLayout, WrappingByCharacters) {
    struct Case {
        const char* what;
        const char* text;
        size_t columns, max_lines;
        Lines lines;
    };
    const Case cases[] = {
        {"broken at the last space that fits", "Saving works again. Your progress is stored.", 20, 4,
         {"Saving works again.", "Your progress is", "stored."}},
        {"a line exactly as long as the columns", "aaa bbb ccc ddd", 7, 2, {"aaa bbb", "ccc ddd"}},
        {"text left over ends the last line in dots", "aaaa bbbb cccc", 8, 1, {"aaaa..."}},
        {"the dots take the last line's end when it is full", "abcdefgh ijk", 8, 1, {"abcde..."}},
        {"a word longer than a line is cut", "abcdefghij", 4, 3, {"abcd", "efgh", "ij"}},
        {"leading and trailing spaces go", "   hello   ", 10, 2, {"hello"}},
        {"no columns", "hello", 0, 2, {}},
        {"no lines", "hello", 10, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(notice_wrap(c.text, c.columns, c.max_lines), c.lines) << c.what;
}

TEST(NoticeLayout, WrappingByMeasuredWidth) {
    const NoticeFace face{nullptr, narrow_and_wide, 1.0f};
    struct Case {
        const char* what;
        const char* text;
        float size, max_width;
        size_t max_lines;
        Lines lines;
    };
    const Case cases[] = {
        // "WW aa" is 3 + 3 + 1 + 2 = 9 units; "WW " the most that fits in 7.
        {"wide letters take more room", "WW aa", 1.0f, 7.0f, 3, {"WW", "aa"}},
        {"the same text where it fits", "WW aa", 1.0f, 9.0f, 3, {"WW aa"}},
        // At size 2 every width doubles: 18 units do not fit in 14.
        {"widths grow with the size", "WW aa", 2.0f, 14.0f, 3, {"WW", "aa"}},
        // "Wab..." is 3 + 2 + 3 = 8 units: "Wabc" is cut to "Wab" for the dots.
        {"the dots are measured too", "Wabc defg", 1.0f, 8.0f, 1, {"Wab..."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(notice_wrap_measured(c.text, face, c.size, c.max_width, c.max_lines), c.lines) << c.what;
    }
}

// Six words of nine letters: 59 characters.
const std::string kSixWords = "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff";

TEST(NoticeLayout, TheLargestSizeThatHoldsTheWholeTextAtTheRoomsTopRight) {
    const NoticeFace face{nullptr, one_a_character, 1.5f};
    const float sizes[] = {20.0f, 10.0f};
    const NoticeRect room{100.0f, 20.0f, 400.0f, 120.0f};
    // At 20: padding 12 a side, a stripe of 5, so 371 units hold 18
    // characters, one word a line; (120 - 2 * 8) / 30 gives 3 lines of the 6
    // needed. At 10: padding 6, stripe 2.5, 385.5 units hold 38 characters,
    // three words a line, in 2 of the (120 - 8) / 15 = 7 lines (6 at most).
    const NoticeLayout l = notice_layout(kSixWords, room, face, sizes, 2);
    EXPECT_EQ(l.size, 10.0f);
    EXPECT_EQ(l.lines, (Lines{"aaaaaaaaa bbbbbbbbb ccccccccc", "ddddddddd eeeeeeeee fffffffff"}));
    EXPECT_EQ(l.line_height, 15.0f);
    // 29 characters at 10, the padding and the stripe: 304.5, rounded up.
    EXPECT_EQ(l.panel.w, 305.0f);
    EXPECT_EQ(l.panel.h, 38.0f);  // 2 lines of 15 and 4 above and below
    EXPECT_EQ(l.panel.x, 500.0f - 305.0f);
    EXPECT_EQ(l.panel.y, 20.0f);
    EXPECT_EQ(l.text_x, 195.0f + 2.5f + 6.0f);
    EXPECT_EQ(l.text_y, 24.0f);
}

TEST(NoticeLayout, WhatDoesNotFitAnywhereIsCutAtTheSmallestSize) {
    const NoticeFace face{nullptr, one_a_character, 1.5f};
    const float sizes[] = {20.0f, 10.0f};
    // 25 high: no line at 20 (25 - 16 < 30); one at 10 (25 - 8 >= 15).
    const NoticeLayout l = notice_layout(kSixWords, {0.0f, 0.0f, 400.0f, 25.0f}, face, sizes, 2);
    EXPECT_EQ(l.size, 10.0f);
    EXPECT_EQ(l.lines, (Lines{"aaaaaaaaa bbbbbbbbb ccccccccc..."}));
    EXPECT_LE(l.panel.h, 25.0f);
    // A room no line fits in at any size: nothing is drawn.
    EXPECT_TRUE(notice_layout(kSixWords, {0.0f, 0.0f, 400.0f, 10.0f}, face, sizes, 2).lines.empty());
    EXPECT_TRUE(notice_layout(kSixWords, {0.0f, 0.0f, 10.0f, 100.0f}, face, sizes, 2).lines.empty());
}

TEST(NoticeLayout, ThePanelStaysInsideItsRoom) {
    const NoticeFace face{nullptr, narrow_and_wide, 1.2f};
    const float sizes[] = {24.0f, 21.0f, 18.0f};
    const std::string texts[] = {
        "Saving works again. Your progress is stored.",
        "Saving failed (No space left on device). Your progress since the last save is not stored yet; the game "
        "keeps trying.",
        "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    };
    const NoticeRect rooms[] = {{302.0f, 20.0f, 550.0f, 126.0f}, {302.0f, 20.0f, 950.0f, 126.0f},
                                {302.0f, 20.0f, 330.0f, 400.0f}};
    for (const NoticeRect& room : rooms) {
        for (const std::string& text : texts) {
            const NoticeLayout l = notice_layout(text, room, face, sizes, 3);
            ASSERT_FALSE(l.lines.empty()) << text;
            EXPECT_GE(l.panel.x, room.x) << text;
            EXPECT_LE(l.panel.x + l.panel.w, room.x + room.w) << text;
            EXPECT_EQ(l.panel.y, room.y) << text;
            EXPECT_LE(l.panel.y + l.panel.h, room.y + room.h) << text;
            for (const std::string& line : l.lines) {
                EXPECT_LE(narrow_and_wide(nullptr, line.c_str()) * l.size, l.panel.x + l.panel.w - l.text_x) << line;
            }
        }
    }
}

}  // namespace
