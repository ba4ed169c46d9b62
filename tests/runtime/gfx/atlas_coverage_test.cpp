// Block coverage of atlas pages: which part of a source rectangle can show
// anything. Expected rectangles are worked out by hand from 8-pixel blocks
// and the one-pixel filtering margin.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "atlas_coverage.h"

namespace {

// RGBA pixels, all transparent black, with an opaque red w x h patch at (x, y).
std::vector<uint8_t> image_with_patch(int width, int height, int x, int y, int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            uint8_t* p = &rgba[(static_cast<size_t>(row) * width + column) * 4];
            p[0] = 255;
            p[3] = 255;
        }
    }
    return rgba;
}

class AtlasCoverage : public ::testing::Test {
  protected:
    CoverageTable table;
    void SetUp() override { coverage_reset(table); }
    void TearDown() override { coverage_reset(table); }
};

TEST_F(AtlasCoverage, TrimsToTheMarkedBlocksWithAOnePixelMargin) {
    coverage_page_created(table, 3, 256, 256);
    // A 64 x 64 cell at (16, 32) whose visible patch is 10 x 6 pixels at
    // (20..29, 40..45) of the page: blocks 2..3 across, block 5 down.
    const std::vector<uint8_t> cell = image_with_patch(64, 64, 4, 8, 10, 6);
    coverage_mark(table, 3, 16, 32, 64, 64, cell.data());

    struct Case {
        const char* what;
        CoverageRect source;
        bool visible;
        CoverageRect expected;
    };
    const Case cases[] = {
        // Blocks 2..3 are pixels 16..31, block 5 is 40..47: widened by one
        // pixel each way and kept inside the source.
        {"the whole cell", {16, 32, 64, 64}, true, {16, 39, 17, 10}},
        {"a source inside the patch stays as it is", {21, 41, 4, 3}, true, {21, 41, 4, 3}},
        {"transparent blocks only", {40, 60, 30, 30}, false, {}},
        {"fractional source edges", {16.5f, 32.25f, 40.0f, 40.0f}, true, {16.5f, 39, 16.5f, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoverageRect t{-1, -1, -1, -1};
        ASSERT_EQ(coverage_trim(table, 3, c.source, &t), c.visible);
        if (!c.visible) continue;
        EXPECT_FLOAT_EQ(t.x, c.expected.x);
        EXPECT_FLOAT_EQ(t.y, c.expected.y);
        EXPECT_FLOAT_EQ(t.w, c.expected.w);
        EXPECT_FLOAT_EQ(t.h, c.expected.h);
    }
}

TEST_F(AtlasCoverage, OnlyAlphaCounts) {
    coverage_page_created(table, 0, 64, 64);
    std::vector<uint8_t> colour_without_alpha(16 * 16 * 4, 200);
    for (size_t i = 3; i < colour_without_alpha.size(); i += 4) colour_without_alpha[i] = 0;
    coverage_mark(table, 0, 0, 0, 16, 16, colour_without_alpha.data());
    CoverageRect t;
    EXPECT_FALSE(coverage_trim(table, 0, {0, 0, 16, 16}, &t)) << "colour under alpha 0 shows nothing";
    const std::vector<uint8_t> one_faint = image_with_patch(16, 16, 15, 15, 1, 1);
    coverage_mark(table, 0, 0, 0, 16, 16, one_faint.data());
    ASSERT_TRUE(coverage_trim(table, 0, {0, 0, 16, 16}, &t)) << "a mark made after a cached answer is seen";
    EXPECT_FLOAT_EQ(t.x, 7);
    EXPECT_FLOAT_EQ(t.w, 9);
}

TEST_F(AtlasCoverage, MarksOnlyGrowUntilThePageIsMadeAgain) {
    coverage_page_created(table, 1, 64, 64);
    const std::vector<uint8_t> patch = image_with_patch(8, 8, 0, 0, 8, 8);
    coverage_mark(table, 1, 8, 8, 8, 8, patch.data());
    const std::vector<uint8_t> empty(8 * 8 * 4, 0);
    coverage_mark(table, 1, 8, 8, 8, 8, empty.data());  // a transparent image uploaded over it later
    CoverageRect t;
    EXPECT_TRUE(coverage_trim(table, 1, {8, 8, 8, 8}, &t)) << "a block once visible is never trimmed away";
    coverage_page_created(table, 1, 64, 64);
    EXPECT_FALSE(coverage_trim(table, 1, {8, 8, 8, 8}, &t)) << "a new page starts with nothing marked";
    coverage_mark_all(table, 1, 30, 30, 2, 2);
    ASSERT_TRUE(coverage_trim(table, 1, {0, 0, 64, 64}, &t));
    EXPECT_FLOAT_EQ(t.x, 23);
    EXPECT_FLOAT_EQ(t.w, 10);
}

TEST_F(AtlasCoverage, PagesWithoutCoverageAreDrawnWhole) {
    const CoverageRect source{5, 6, 7, 8};
    for (const int32_t page : {-1, 2, kCoveragePages, 1000}) {
        CoverageRect t{};
        ASSERT_TRUE(coverage_trim(table, page, source, &t)) << page;
        EXPECT_EQ(t.x, 5);
        EXPECT_EQ(t.h, 8);
    }
    coverage_page_created(table, 4, 0, 0);  // a page that was given up
    CoverageRect t{};
    EXPECT_TRUE(coverage_trim(table, 4, source, &t));
    EXPECT_EQ(t.w, 7);
}

}  // namespace
