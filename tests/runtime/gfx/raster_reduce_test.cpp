// Area-averaging reduction: expected pixels worked out by hand from the
// areas each output pixel covers, weighted by alpha.
#include "raster_reduce.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Px = std::array<int, 4>;

struct Case {
    const char* what;
    int32_t sw, sh;
    std::vector<Px> source;  // row by row
    double scale;
    int32_t fw, fh;
    std::vector<Px> want;
};

std::vector<Px> reduce(const Case& c, bool* ok) {
    std::vector<uint8_t> src;
    for (const Px& p : c.source)
        for (int v : p) src.push_back(static_cast<uint8_t>(v));
    // A wider destination row than needed: only fw pixels of each row change.
    const size_t stride = static_cast<size_t>(c.fw + 1) * 4;
    std::vector<uint8_t> dst(stride * static_cast<size_t>(c.fh), 0xab);
    *ok = gfx_reduce_area(src.data(), c.sw, c.sh, static_cast<size_t>(c.sw) * 4, c.scale, c.fw, c.fh, dst.data(),
                          stride);
    std::vector<Px> out;
    for (int32_t y = 0; y < c.fh; ++y) {
        for (int32_t x = 0; x < c.fw; ++x) {
            const uint8_t* p = &dst[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4];
            out.push_back({p[0], p[1], p[2], p[3]});
        }
        const uint8_t* spare = &dst[static_cast<size_t>(y) * stride + static_cast<size_t>(c.fw) * 4];
        EXPECT_TRUE(spare[0] == 0xab && spare[1] == 0xab && spare[2] == 0xab && spare[3] == 0xab) << "row " << y;
    }
    return out;
}

}  // namespace

TEST(RasterReduce, EachOutputPixelIsTheAlphaWeightedMeanOfItsArea) {
    const Px red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0}, white_clear{255, 255, 255, 0};
    const Case cases[] = {
        // Halving: red and blue over two transparent pixels. Alpha
        // (255 + 255 + 2) / 4 = 128; red (255 * 255 + 255) / 510 = 128.
        {"half of red, blue and clear", 2, 2, {red, blue, clear, clear}, 0.5, 1, 1, {{128, 0, 128, 128}}},
        // A transparent pixel's colour lends nothing to the mean.
        {"half, clear white ignored",
         2, 2, {{200, 100, 50, 255}, white_clear, white_clear, white_clear}, 0.5, 1, 1, {{200, 100, 50, 64}}},
        // Half alpha and full alpha: colours weighted 128 : 255.
        // (0 * 128 + 255 * 255 + 191) / 383 = 170; alpha (128 + 255 + 2) / 4 = 96.
        {"half, alpha weights colour",
         2, 2, {{0, 0, 0, 128}, {255, 255, 255, 255}, clear, clear}, 0.5, 1, 1, {{170, 170, 170, 96}}},
        // Two thirds: output 0 covers pixel 0 and half of pixel 1, output 1
        // the other half and pixel 2. Greys 0, 90, 180: (0 + 45) / 1.5 = 30,
        // (45 + 180) / 1.5 = 150.
        {"two thirds across",
         3, 1, {{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}}, 2.0 / 3.0, 2, 1,
         {{30, 30, 30, 255}, {150, 150, 150, 255}}},
        // The same down a column.
        {"two thirds down",
         1, 3, {{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}}, 2.0 / 3.0, 1, 2,
         {{30, 30, 30, 255}, {150, 150, 150, 255}}},
        // An odd width halved: the last output pixel covers one source
        // pixel only and keeps its full alpha.
        {"odd width halved",
         3, 2, {red, red, {10, 20, 30, 255}, red, red, {10, 20, 30, 255}}, 0.5, 2, 1,
         {{255, 0, 0, 255}, {10, 20, 30, 255}}},
        // Scale 1: every pixel as it was.
        {"scale one", 2, 1, {{1, 2, 3, 4}, {250, 251, 252, 253}}, 1.0, 2, 1, {{1, 2, 3, 4}, {250, 251, 252, 253}}},
        // A coverage edge at a third of the alpha: transparent pixels lower
        // alpha by area, not colour. Three pixels to one at scale 1/3:
        // alpha 255 / 3 = 85, colour the opaque pixel's.
        {"thirds, coverage", 3, 1, {clear, {40, 80, 120, 255}, white_clear}, 1.0 / 3.0, 1, 1, {{40, 80, 120, 85}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        const std::vector<Px> got = reduce(c, &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            for (int k = 0; k < 4; ++k) EXPECT_EQ(got[i][k], c.want[i][k]) << "pixel " << i << " channel " << k;
        }
    }
}

TEST(RasterReduce, RefusesScalesThatWouldEnlargeAndEmptySizes) {
    const uint8_t src[4] = {1, 2, 3, 4};
    uint8_t dst[16] = {};
    EXPECT_FALSE(gfx_reduce_area(src, 1, 1, 4, 2.0, 1, 1, dst, 4));
    EXPECT_FALSE(gfx_reduce_area(src, 1, 1, 4, 0.0, 1, 1, dst, 4));
    EXPECT_FALSE(gfx_reduce_area(src, 0, 1, 4, 0.5, 1, 1, dst, 4));
    EXPECT_FALSE(gfx_reduce_area(src, 1, 1, 4, 0.5, 0, 1, dst, 4));
}
