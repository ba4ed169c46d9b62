// The fourteen images of the resource set, decoded the way the game decodes
// them (PNG through SDL_image, SVG through the sprite baker's vector
// rasteriser): each has the size of its grid, every cell the game draws
// holds a picture, and the pictures line up with the rig, the toys' anchors,
// the scene's regions and the interface palette.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sprite_bake.h"

namespace {

const std::string kAssets = std::string(KELVRA_SOURCE_DIR) + "/assets/";

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // straight alpha, R G B A bytes
    const uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * w + x) * 4; }
    int alpha(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : at(x, y)[3]; }
};

bool ends_with(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Pixels per logical pixel of the PNG sheets: a display up to this density
// only ever gets them reduced.
constexpr int kBakeDensity = 2;

// The size of a PNG file as the image decoder reads it.
void png_size(const std::string& path, int* w, int* h) {
    *w = *h = -1;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    EXPECT_NE(loaded, nullptr) << path << ": " << SDL_GetError();
    if (loaded == nullptr) return;
    *w = loaded->w;
    *h = loaded->h;
    SDL_DestroySurface(loaded);
}

// A PNG sheet as the game prepares it at density 1: decoded and reduced to
// its logical size (w x h) by the sprite baker, in straight alpha.
Image load_png(const std::string& path, int w, int h) {
    Image img;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    RasterBake info;
    if (!bake_raster_into(path.c_str(), w, h, img.rgba.data(), static_cast<size_t>(w) * 4, info)) {
        ADD_FAILURE() << "cannot decode " << path;
        img.rgba.clear();
        return img;
    }
    EXPECT_FALSE(info.underprovisioned) << path;
    img.w = w;
    img.h = h;
    return img;
}

Image load_svg(const std::string& path, int w, int h) {
    Image img;
    if (!bake_svg_to_rgba_sized(path.c_str(), w, h, img.rgba)) {
        ADD_FAILURE() << "cannot rasterise " << path;
        return img;
    }
    img.w = w;
    img.h = h;
    return img;
}

// The width and height the SVG's root element declares.
void svg_declared_size(const std::string& path, int* w, int* h) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const size_t root = text.find("<svg");
    *w = *h = -1;
    if (root == std::string::npos) return;
    const size_t close = text.find('>', root);
    const std::string tag = text.substr(root, close - root);
    const auto attr = [&](const char* name) {
        const size_t p = tag.find(std::string(" ") + name + "=\"");
        return p == std::string::npos ? -1 : std::atoi(tag.c_str() + p + std::strlen(name) + 3);
    };
    *w = attr("width");
    *h = attr("height");
}

struct Sheet {
    const char* path;
    int columns, rows, cell_w, cell_h;
};

// Paths, grids and cell sizes of the resource set, in loading order.
const Sheet kSheets[] = {
    {"parts_0.png", 10, 4, 192, 192}, {"parts_1.png", 10, 4, 192, 192}, {"parts_2.png", 10, 4, 192, 192},
    {"parts_3.png", 10, 4, 192, 192}, {"parts_4.png", 10, 4, 192, 192}, {"parts_5.png", 10, 4, 192, 192},
    {"toys_0.png", 8, 6, 256, 256},   {"toys_1.png", 8, 6, 256, 256},   {"rig_props.png", 1, 1, 640, 340},
    {"bedding.png", 1, 1, 256, 256},  {"ui/discs.svg", 10, 2, 128, 128}, {"ui/icons.svg", 8, 6, 128, 128},
    {"ui/walls.svg", 8, 1, 256, 256}, {"ui/roof.svg", 1, 1, 1024, 256},
};

Image load(const Sheet& s) {
    const std::string path = kAssets + s.path;
    const int w = s.columns * s.cell_w, h = s.rows * s.cell_h;
    return ends_with(path, ".svg") ? load_svg(path, w, h) : load_png(path, w, h);
}

// Pixels of a cell (or any rectangle) with alpha at least `min_alpha`.
int covered(const Image& img, int x0, int y0, int w, int h, int min_alpha = 128) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += img.alpha(x, y) >= min_alpha ? 1 : 0;
    return n;
}

int cell_x(const Sheet& s, int cell) { return (cell % s.columns) * s.cell_w; }
int cell_y(const Sheet& s, int cell) { return (cell / s.columns) * s.cell_h; }

// Rig measures, in the game's body scale units; a part cell draws 0.75
// world units per pixel and the body scale is 1.5, so one unit is 2 pixels.
constexpr float kPx = 2.0f;
const float kBodyLength[6] = {31.016f, 30.154f, 33.043f, 29.381f, 28.912f, 29.182f};
const float kTailLength[6] = {10.943f, 14.172f, 11.093f, 11.454f, 13.053f, 13.019f};

}  // namespace

TEST(ArtAssets, EveryImageHasTheSizeOfItsGrid) {
    for (const Sheet& s : kSheets) {
        SCOPED_TRACE(s.path);
        const int w = s.columns * s.cell_w, h = s.rows * s.cell_h;
        if (ends_with(s.path, ".svg")) {
            int dw = 0, dh = 0;
            svg_declared_size(kAssets + s.path, &dw, &dh);
            EXPECT_EQ(dw, w);
            EXPECT_EQ(dh, h);
        } else {
            // The raster sheets hold twice the pixels of their grid; the
            // props, whose ramp board the scene stretches to 1.8 times its
            // height, four times.
            const int density = std::string(s.path) == "rig_props.png" ? 2 * kBakeDensity : kBakeDensity;
            int pw = 0, ph = 0;
            png_size(kAssets + s.path, &pw, &ph);
            EXPECT_EQ(pw, w * density);
            EXPECT_EQ(ph, h * density);
        }
        const Image img = load(s);
        EXPECT_EQ(img.w, w);
        EXPECT_EQ(img.h, h);
        EXPECT_GT(covered(img, 0, 0, img.w, img.h), 0);
    }
}

TEST(ArtAssets, PartSheetsHoldAFillAndAnOutlineForEveryPart) {
    for (int look = 0; look < 6; ++look) {
        const Sheet& s = kSheets[look];
        SCOPED_TRACE(s.path);
        const Image img = load(s);
        ASSERT_EQ(img.w, 1920);
        for (int p = 0; p < 18; ++p) {
            SCOPED_TRACE(p);
            const int fx = cell_x(s, p), fy = cell_y(s, p), ox = cell_x(s, p + 18), oy = cell_y(s, p + 18);
            const int fill = covered(img, fx, fy, 192, 192), outline = covered(img, ox, oy, 192, 192);
            EXPECT_GT(fill, 60);
            // The outline is the fill's shape grown on every side: it covers
            // every solid pixel of the fill, and more (fine translucent
            // strokes such as whiskers may reach beyond it).
            int uncovered = 0;
            for (int y = 0; y < 192; ++y)
                for (int x = 0; x < 192; ++x)
                    if (img.alpha(fx + x, fy + y) == 255 && img.alpha(ox + x, oy + y) < 128) ++uncovered;
            EXPECT_EQ(uncovered, 0);
            EXPECT_GT(outline, fill + fill / 10);
            // Drawn parts keep clear of the cell's border (no neighbour bleed).
            const int border = covered(img, fx, fy, 192, 2, 1) + covered(img, fx, fy + 190, 192, 2, 1) +
                               covered(img, fx, fy, 2, 192, 1) + covered(img, fx + 190, fy, 2, 192, 1) +
                               covered(img, ox, oy, 192, 2, 1) + covered(img, ox, oy + 190, 192, 2, 1) +
                               covered(img, ox, oy, 2, 192, 1) + covered(img, ox + 190, oy, 2, 192, 1);
            EXPECT_EQ(border, 0);
        }
    }
}

TEST(ArtAssets, PartsCoverTheirPivotsAndTheJointsHungOnThem) {
    struct Point {
        int part;
        float x, y;  // cell pixels
        const char* what;
    };
    for (int look = 0; look < 6; ++look) {
        const Sheet& s = kSheets[look];
        SCOPED_TRACE(s.path);
        const Image img = load(s);
        const float L = kBodyLength[look] * kPx, T = kTailLength[look] * kPx;
        std::vector<Point> points = {
            {0, 48, 96, "pelvis (trunk pivot)"},
            {0, 48 + L, 96, "shoulder girdle"},
            {0, 48 + L + 3 * kPx, 96 - 3 * kPx, "head joint"},
            {0, 48 + L - 3 * kPx, 96 + 6 * kPx, "fore leg joint"},
            {0, 48 + 2 * kPx, 96 + 7 * kPx, "hind leg joint"},
            {0, 48 - 9 * kPx, 96 + 2 * kPx, "tail root"},
            {5, 96 + T, 96, "tail middle joint"},
            {6, 96 + T, 96, "tail tip joint"},
            {8, 96 + 8 * kPx, 96, "knee"},
            {9, 96 + 7.5f * kPx, 96, "ankle"},
            {11, 96 + 7 * kPx, 96, "elbow"},
            {12, 96 + 7.5f * kPx, 96, "paw"},
            {13, 96, 150 - 14 * kPx, "front head seat"},
            {14, 96, 150 - 30 * kPx, "front head seat, reared"},
        };
        for (int head = 1; head <= 3; ++head) {
            points.push_back({head, 96 + 0.5f * kPx, 96 - 11.6f * kPx, "far ear joint"});
            points.push_back({head, 96 + 4 * kPx, 96 - 11.2f * kPx, "near ear joint"});
        }
        for (int head = 15; head <= 16; ++head) {
            points.push_back({head, 96 + 8.8f * kPx, 150 - 19.5f * kPx, "right ear joint"});
            points.push_back({head, 96 - 8.8f * kPx, 150 - 19.5f * kPx, "left ear joint"});
        }
        for (int p = 1; p < 18; ++p) {
            const bool front = p >= 13;
            points.push_back({p, 96, front ? 150.0f : 96.0f, "pivot"});
        }
        for (const Point& pt : points) {
            const int x = cell_x(s, pt.part) + static_cast<int>(std::lround(pt.x));
            const int y = cell_y(s, pt.part) + static_cast<int>(std::lround(pt.y));
            EXPECT_GE(img.alpha(x, y), 250) << "part " << pt.part << ": " << pt.what;
        }
    }
}

TEST(ArtAssets, TheSixCoatsLookDifferent) {
    // Mean colour of each coat's trunk fill; every pair differs clearly.
    float mean[6][3] = {};
    for (int look = 0; look < 6; ++look) {
        const Image img = load(kSheets[look]);
        double sum[3] = {0, 0, 0};
        int n = 0;
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 192; ++x)
                if (img.alpha(x, y) == 255) {
                    for (int c = 0; c < 3; ++c) sum[c] += img.at(x, y)[c];
                    ++n;
                }
        ASSERT_GT(n, 0);
        for (int c = 0; c < 3; ++c) mean[look][c] = static_cast<float>(sum[c] / n);
    }
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) {
            const float d = std::fabs(mean[a][0] - mean[b][0]) + std::fabs(mean[a][1] - mean[b][1]) +
                            std::fabs(mean[a][2] - mean[b][2]);
            EXPECT_GT(d, 30.0f) << "coats " << a << " and " << b;
        }
}

TEST(ArtAssets, EveryToyFrameStandsOnTheFloorLine) {
    // A toy cell is drawn 128 toy units square with its point (64, 116) on
    // the floor: row 232 of 256 is the floor line.
    for (int kind = 0; kind < 8; ++kind) {
        const Sheet& s = kSheets[6 + kind / 4];
        const Image img = load(s);
        for (int f = 0; f < 12; ++f) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " frame " << f);
            const int cell = f + 12 * (kind % 4);
            const int x0 = cell_x(s, cell), y0 = cell_y(s, cell);
            EXPECT_GT(covered(img, x0, y0, 256, 256), 1500);
            int lowest = -1;
            for (int y = 255; y >= 0 && lowest < 0; --y)
                if (covered(img, x0, y0 + y, 256, 1) > 20) lowest = y;
            EXPECT_GE(lowest, 226);
            EXPECT_LE(lowest, 238);
        }
    }
}

TEST(ArtAssets, TheBallIsRoundAboutItsTurningPoint) {
    // The ball turns about cell point (128, 180) (its pivot, 26 toy units
    // above the floor) and has a radius of 26 toy units: 52 pixels.
    const Sheet& s = kSheets[7];
    const Image img = load(s);
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        const int x0 = cell_x(s, 4 * v), y0 = cell_y(s, 4 * v);
        for (int a = 0; a < 360; a += 30) {
            const double r = a * 3.14159265 / 180;
            EXPECT_GE(img.alpha(x0 + 128 + static_cast<int>(std::lround(46 * std::cos(r))),
                                y0 + 180 + static_cast<int>(std::lround(46 * std::sin(r)))), 250);
            EXPECT_EQ(img.alpha(x0 + 128 + static_cast<int>(std::lround(60 * std::cos(r))),
                                y0 + 180 + static_cast<int>(std::lround(60 * std::sin(r)))), 0);
        }
    }
}

TEST(ArtAssets, PropsFillTheRegionsTheSceneCutsOut) {
    const Image img = load(kSheets[8]);
    // Ramp and seesaw board (20, 20, 600, 26): solid along its whole length.
    EXPECT_EQ(covered(img, 20, 33, 600, 1, 250), 600);
    EXPECT_GT(covered(img, 20, 20, 600, 26, 250), 600 * 26 * 8 / 10);
    // Tube (200, 70, 76, 256): glass, solid at the walls, see-through inside.
    for (int y = 70; y < 326; y += 37) {
        EXPECT_GE(img.alpha(201, y), 200);
        EXPECT_GE(img.alpha(274, y), 200);
        EXPECT_LE(img.alpha(238, y), 80);
        EXPECT_GT(img.alpha(238, y), 0);
    }
    // Seesaw stand (20, 70, 120, 110): its top at the board's pivot (60, 6),
    // its feet on the floor 98 below.
    EXPECT_GE(img.alpha(80, 76 + 4), 250);
    int lowest = -1;
    for (int y = 179; y >= 70 && lowest < 0; --y)
        if (covered(img, 20, y, 120, 1) > 10) lowest = y - 70;
    EXPECT_GE(lowest, 100);
    EXPECT_LE(lowest, 108);
}

TEST(ArtAssets, BeddingLinesTheFloorWithoutGaps) {
    const Image img = load(kSheets[9]);
    // Only the top 12 rows are used; their lower part is a solid band.
    for (int y = 6; y < 12; ++y) EXPECT_EQ(covered(img, 0, y, 256, 1, 255), 256) << y;
    EXPECT_GT(covered(img, 0, 0, 256, 6, 128), 256);
}

TEST(ArtAssets, DiscCellsArePaletteColours) {
    const float palette[20][3] = {
        {1.0f, 0.9647f, 0.8863f}, {1.0f, 1.0f, 1.0f},         {0.2314f, 0.1647f, 0.149f},
        {0.4863f, 0.4f, 0.3529f}, {0.949f, 0.3333f, 0.3529f}, {1.0f, 0.7882f, 0.2353f},
        {0.2314f, 0.5608f, 0.8784f}, {0.2471f, 0.6824f, 0.3529f}, {0.5412f, 0.3725f, 0.8392f},
        {1.0f, 0.8627f, 0.7373f}, {0.9255f, 0.8627f, 0.7529f}, {0.7882f, 0.5529f, 0.3333f},
        {0.4941f, 0.3176f, 0.1882f}, {1.0f, 0.5608f, 0.6706f}, {1.0f, 0.3098f, 0.4275f},
        {0.1686f, 0.1333f, 0.2f},  {1.0f, 0.9451f, 0.7608f}, {0.8353f, 0.9451f, 0.8471f},
        {0.8471f, 0.7804f, 0.651f}, {0.7882f, 0.6549f, 0.4863f}};
    const Sheet& s = kSheets[10];
    const Image img = load(s);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const int x0 = cell_x(s, i), y0 = cell_y(s, i);
        for (const auto& p : {std::pair{64, 64}, std::pair{64, 3}, std::pair{3, 64}, std::pair{124, 64}}) {
            const uint8_t* px = img.at(x0 + p.first, y0 + p.second);
            EXPECT_EQ(px[3], 255);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], palette[i][c] * 255.0f, 1.01f);
        }
        EXPECT_EQ(img.alpha(x0 + 4, y0 + 4), 0);  // round: the corners stay clear
        EXPECT_EQ(img.alpha(x0 + 123, y0 + 123), 0);
    }
}

TEST(ArtAssets, IconsFillAllSixteenCellsOfEachStyle) {
    const Sheet& s = kSheets[11];
    const Image img = load(s);
    for (int cell = 0; cell < 48; ++cell) {
        SCOPED_TRACE(cell);
        const int x0 = cell_x(s, cell), y0 = cell_y(s, cell);
        EXPECT_GT(covered(img, x0, y0, 128, 128), 1000);
        EXPECT_EQ(covered(img, x0, y0, 128, 1, 1) + covered(img, x0, y0 + 127, 128, 1, 1) +
                      covered(img, x0, y0, 1, 128, 1) + covered(img, x0 + 127, y0, 1, 128, 1),
                  0);
    }
}

TEST(ArtAssets, WallpapersCoverTheirWholeCell) {
    const Image img = load(kSheets[12]);
    EXPECT_EQ(covered(img, 0, 0, 2048, 256, 255), 2048 * 256);
}

TEST(ArtAssets, TheRoofReachesAcrossTheTower) {
    // Drawn from world x -100 to 2100 over 1024 pixels, its eaves (bottom
    // rows) must cover the tower's posts and walls, x 0..2000.
    const Image img = load(kSheets[13]);
    const int left = static_cast<int>(100.0 / 2200.0 * 1024.0), right = static_cast<int>(2100.0 / 2200.0 * 1024.0);
    for (int y = 236; y < 250; y += 4) EXPECT_EQ(covered(img, left, y, right - left, 1, 250), right - left) << y;
    EXPECT_GT(covered(img, 0, 0, 1024, 256), 1024 * 256 / 3);
}
