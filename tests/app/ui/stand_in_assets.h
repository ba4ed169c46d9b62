// Stand-in images for the resource set, written into a test's own asset
// root: every file at its real path and grid, with plain shapes in known
// colours so that pixel tests can tell the layers apart.
#pragma once

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace stand_in {

struct Rgb {
    int r, g, b;
};

// The colours the pixel tests look for.
inline constexpr Rgb kGerbil = {240, 150, 60};
inline constexpr Rgb kGerbilOutline = {90, 50, 20};
inline constexpr Rgb kWheel = {50, 90, 210};
inline constexpr Rgb kSand = {235, 205, 120};
inline constexpr Rgb kGlass = {255, 255, 255};
inline constexpr Rgb kHeart = {255, 79, 109};
inline constexpr Rgb kWalls[8] = {{214, 232, 196}, {246, 214, 200}, {206, 218, 244}, {244, 234, 190},
                                  {226, 206, 236}, {196, 230, 228}, {240, 220, 220}, {222, 226, 206}};

// An RGBA image being painted.
struct Image {
    int w, h;
    std::vector<uint8_t> px;
    Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height * 4, 0) {}
    void put(int x, int y, Rgb c, int a = 255) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = static_cast<uint8_t>(c.r);
        p[1] = static_cast<uint8_t>(c.g);
        p[2] = static_cast<uint8_t>(c.b);
        p[3] = static_cast<uint8_t>(a);
    }
    void rect(int x, int y, int rw, int rh, Rgb c, int a = 255) {
        for (int j = y; j < y + rh; ++j) {
            for (int i = x; i < x + rw; ++i) put(i, j, c, a);
        }
    }
    void ellipse(double cx, double cy, double rx, double ry, Rgb c) {
        for (int j = static_cast<int>(cy - ry) - 1; j <= static_cast<int>(cy + ry) + 1; ++j) {
            for (int i = static_cast<int>(cx - rx) - 1; i <= static_cast<int>(cx + rx) + 1; ++i) {
                const double dx = (i + 0.5 - cx) / rx;
                const double dy = (j + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) put(i, j, c);
            }
        }
    }
    bool save(const std::filesystem::path& file) const {
        SDL_Surface* s = SDL_CreateSurfaceFrom(w, h, SDL_PIXELFORMAT_ABGR8888, const_cast<uint8_t*>(px.data()), w * 4);
        if (s == nullptr) return false;
        const bool ok = IMG_SavePNG(s, file.string().c_str());
        SDL_DestroySurface(s);
        return ok;
    }
};

// Part p of a coat: an ellipse along the bone's x axis from the pivot at
// (96, 96) of its 192-pixel cell (the trunk's pivot is at (48, 96)); the
// outline cell holds the same ellipse 7 pixels larger.
inline void part_shape(Image& img, int cell, int part, Rgb c, double grow) {
    const double ox = (cell % 10) * 192.0;
    const double oy = (cell / 10) * 192.0;
    struct Shape {
        double cx, cy, rx, ry;
    };
    static const Shape shapes[18] = {
        {86, 96, 52, 32},  // 0 trunk, from its pivot at 48 forward along the body
        {110, 92, 30, 24}, {110, 92, 30, 24}, {110, 92, 30, 24},  // 1..3 heads
        {96, 82, 10, 18},                                          // 4 ear
        {112, 96, 18, 6},  {112, 96, 18, 5},  {112, 96, 18, 4},    // 5..7 tail
        {104, 96, 16, 12}, {104, 96, 14, 7},  {100, 96, 10, 5},    // 8..10 hind leg
        {102, 96, 12, 8},  {102, 96, 12, 5},                       // 11, 12 fore leg
        {96, 120, 46, 40}, {96, 110, 40, 52},                      // 13, 14 front bodies
        {96, 96, 34, 28},  {96, 96, 34, 28},                       // 15, 16 front heads
        {96, 100, 12, 18},                                         // 17 front ear
    };
    const Shape& s = shapes[part];
    img.ellipse(ox + s.cx, oy + s.cy, s.rx + grow, s.ry + grow, c);
    if (part == 1 || part == 3 || part == 15) img.ellipse(ox + s.cx + 10, oy + s.cy - 6, 4, 4, {20, 20, 20});
}

inline bool write_parts(const std::filesystem::path& file) {
    Image img(1920, 768);
    for (int p = 0; p < 18; ++p) {
        part_shape(img, p + 18, p, kGerbilOutline, 7);
        part_shape(img, p, p, kGerbil, 0);
    }
    return img.save(file);
}

// Toys: kinds 4k .. 4k + 3 on sheet k, frames f of kind k in cells
// f + 12 (k mod 4). A toy's cell stands on the floor at (128, 232).
inline bool write_toys(const std::filesystem::path& file, int sheet) {
    Image img(2048, 1536);
    for (int local = 0; local < 4; ++local) {
        const int kind = sheet * 4 + local;
        for (int f = 0; f < 12; ++f) {
            const int cell = f + 12 * local;
            const int ox = (cell % 8) * 256;
            const int oy = (cell / 8) * 256;
            switch (kind) {
                case 0:  // wheel
                    img.ellipse(ox + 128, oy + 120, 100, 100, kWheel);
                    img.ellipse(ox + 128, oy + 120, 10, 10, {30, 40, 90});
                    img.rect(ox + 118, oy + 120, 20, 112, {110, 110, 130});
                    break;
                case 1:  // tunnel
                    img.rect(ox + 20, oy + 150, 216, 82, {120, 160, 90});
                    img.ellipse(ox + 28, oy + 191, 12, 41, {40, 60, 30});
                    break;
                case 2:  // chew block
                    if (f % 4 < 3) img.rect(ox + 80, oy + 160 + 20 * (f % 4), 96, 72 - 20 * (f % 4), {200, 160, 100});
                    break;
                case 3:  // hut
                    img.rect(ox + 50, oy + 130, 156, 102, {190, 120, 80});
                    img.ellipse(ox + 128, oy + 200, 30, 32, {60, 30, 20});
                    break;
                case 4:  // ball
                    img.ellipse(ox + 128, oy + 180, 40, 40, {230, 60, 60});
                    img.rect(ox + 124, oy + 140, 8, 80, {250, 240, 240});
                    break;
                case 5:  // sand bath: a tub below the sand line
                    img.rect(ox + 16, oy + 176, 224, 56, kSand);
                    break;
                case 6:  // seed dish
                    if (f % 4 < 3) img.ellipse(ox + 128, oy + 210, 60, 16 - 4 * (f % 4), {160, 110, 40});
                    img.rect(ox + 68, oy + 214, 120, 18, {120, 150, 200});
                    break;
                default:
                    break;
            }
        }
    }
    return img.save(file);
}

inline bool write_props(const std::filesystem::path& file) {
    Image img(640, 340);
    img.rect(20, 20, 600, 26, {150, 100, 50});   // ramp and seesaw board
    img.rect(200, 70, 76, 256, kGlass);          // tube
    img.rect(40, 70, 80, 110, {110, 70, 40});    // seesaw stand
    return img.save(file);
}

inline bool write_bedding(const std::filesystem::path& file) {
    Image img(256, 256);
    img.rect(0, 0, 256, 12, {220, 190, 110});
    return img.save(file);
}

inline std::string hex(Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

inline bool write_text(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The kit's palette as bytes, for the discs sheet.
inline Rgb palette_byte(int i) {
    static const double p[20][3] = {
        {1.0, 0.9647, 0.8863},    {1.0, 1.0, 1.0},       {0.2314, 0.1647, 0.149}, {0.4863, 0.4, 0.3529},
        {0.949, 0.3333, 0.3529},  {1.0, 0.7882, 0.2353}, {0.2314, 0.5608, 0.8784}, {0.2471, 0.6824, 0.3529},
        {0.5412, 0.3725, 0.8392}, {1.0, 0.8627, 0.7373}, {0.9255, 0.8627, 0.7529}, {0.7882, 0.5529, 0.3333},
        {0.4941, 0.3176, 0.1882}, {1.0, 0.5608, 0.6706}, {1.0, 0.3098, 0.4275},   {0.1686, 0.1333, 0.2},
        {1.0, 0.9451, 0.7608},    {0.8353, 0.9451, 0.8471}, {0.8471, 0.7804, 0.651}, {0.7882, 0.6549, 0.4863}};
    return {static_cast<int>(std::lround(p[i][0] * 255)), static_cast<int>(std::lround(p[i][1] * 255)),
            static_cast<int>(std::lround(p[i][2] * 255))};
}

inline std::string svg_open(int w, int h) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\">\n";
}

inline bool write_discs(const std::filesystem::path& file) {
    std::string s = svg_open(1280, 256);
    for (int i = 0; i < 20; ++i) {
        s += "<circle cx=\"" + std::to_string((i % 10) * 128 + 64) + "\" cy=\"" + std::to_string((i / 10) * 128 + 64) +
             "\" r=\"63\" fill=\"" + hex(palette_byte(i)) + "\"/>\n";
    }
    return write_text(file, s + "</svg>\n");
}

// Icon i of style s in cell i + 16 s: a heart-pink disc for icon 0 of style 2
// (the heart), a dark rounded mark for every other one.
inline bool write_icons(const std::filesystem::path& file) {
    std::string s = svg_open(1024, 768);
    for (int cell = 0; cell < 48; ++cell) {
        const int x = (cell % 8) * 128;
        const int y = (cell / 8) * 128;
        if (cell == 32) {
            s += "<circle cx=\"" + std::to_string(x + 64) + "\" cy=\"" + std::to_string(y + 64) + "\" r=\"60\" fill=\"" +
                 hex(kHeart) + "\"/>\n";
        } else {
            s += "<rect x=\"" + std::to_string(x + 34) + "\" y=\"" + std::to_string(y + 34) +
                 "\" width=\"60\" height=\"60\" rx=\"14\" fill=\"#5a3a2a\"/>\n";
        }
    }
    return write_text(file, s + "</svg>\n");
}

inline bool write_walls(const std::filesystem::path& file) {
    std::string s = svg_open(2048, 256);
    for (int i = 0; i < 8; ++i) {
        s += "<rect x=\"" + std::to_string(i * 256) + "\" y=\"0\" width=\"256\" height=\"256\" fill=\"" +
             hex(kWalls[i]) + "\"/>\n";
    }
    return write_text(file, s + "</svg>\n");
}

inline bool write_roof(const std::filesystem::path& file) {
    return write_text(file, svg_open(1024, 256) +
                                "<polygon points=\"40,250 512,12 984,250\" fill=\"#b4463c\"/>\n"
                                "<rect x=\"20\" y=\"236\" width=\"984\" height=\"20\" fill=\"#7e4a2a\"/>\n</svg>\n");
}

// All fourteen images under root/assets, and the two fonts copied from
// `fonts` (the source tree's assets/fonts) when they are there.
inline bool write_all(const std::filesystem::path& root, const std::filesystem::path& fonts) {
    namespace fs = std::filesystem;
    fs::create_directories(root / "assets/ui");
    fs::create_directories(root / "assets/fonts");
    bool ok = true;
    for (int i = 0; i < 6; ++i) ok = ok && write_parts(root / ("assets/parts_" + std::to_string(i) + ".png"));
    ok = ok && write_toys(root / "assets/toys_0.png", 0) && write_toys(root / "assets/toys_1.png", 1);
    ok = ok && write_props(root / "assets/rig_props.png") && write_bedding(root / "assets/bedding.png");
    ok = ok && write_discs(root / "assets/ui/discs.svg") && write_icons(root / "assets/ui/icons.svg");
    ok = ok && write_walls(root / "assets/ui/walls.svg") && write_roof(root / "assets/ui/roof.svg");
    for (const char* font : {"LilitaOne-Regular.ttf", "VarelaRound-Regular.ttf"}) {
        std::error_code ec;
        if (fs::exists(fonts / font)) fs::copy_file(fonts / font, root / "assets/fonts" / font, ec);
    }
    return ok;
}

}  // namespace stand_in
