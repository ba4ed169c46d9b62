// Graphics on a real SDL software renderer (offscreen video driver): sprites
// from real PNG and SVG files, fonts from the game's TTF files, and frames
// drawn and read back pixel by pixel.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "atlas_pages.h"
#include "font_mutations.h"
#include "fonts.h"
#include "frame_draw.h"
#include "gfx_context.h"
#include "kelvra_guest_abi.h"
#include "gfx_submit.h"
#include "gfx_test_window.h"
#include "gfx_texture_format.h"
#include "sprite_bake.h"
#include "sprite_table.h"

using namespace gfx_layout;
namespace fs = std::filesystem;

namespace {

fs::path g_root;

bool test_resolver(const char* path, char* out, size_t capacity) {
    if (std::strstr(path, "..") != nullptr) return false;
    const std::string full = (g_root / path).string();
    if (full.size() + 1 > capacity) return false;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return true;
}

struct Pixel {
    int r, g, b, a;
};

// A PNG written by SDL_image from the given pixels (RGBA bytes).
void write_png(const fs::path& file, int w, int h, const std::vector<uint8_t>& rgba) {
    SDL_Surface* s = SDL_CreateSurfaceFrom(w, h, SDL_PIXELFORMAT_ABGR8888, const_cast<uint8_t*>(rgba.data()), w * 4);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(IMG_SavePNG(s, file.string().c_str())) << SDL_GetError();
    SDL_DestroySurface(s);
}

void write_text(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A w x h PNG: the left half one colour, the right half another, opaque.
void write_halves_png(const fs::path& file, int w, int h, Pixel left, Pixel right) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Pixel& c = x < w / 2 ? left : right;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(c.r);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.b);
            p[3] = 255;
        }
    }
    write_png(file, w, h, rgba);
}

// Log lines written while a test runs.
std::vector<std::string> g_log;
void SDLCALL capture_log(void*, int, SDL_LogPriority, const char* message) { g_log.emplace_back(message); }
bool logged(const std::string& line) { return std::find(g_log.begin(), g_log.end(), line) != g_log.end(); }

class GfxRender : public ::testing::Test {
protected:
    static constexpr int kLogicalW = 320, kLogicalH = 180;
    static constexpr int kWindowW = 320, kWindowH = 180;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<int32_t> i32 = std::vector<int32_t>(kI32Count, 0);
    std::vector<float> f32 = std::vector<float>(kF32Count, 0.0f);
    std::vector<uint8_t> u8 = std::vector<uint8_t>(kU8Count, 0);

    static void SetUpTestSuite() {
        g_root = fs::temp_directory_path() / ("kelvra_gfx_test_" + std::to_string(getpid()));
        fs::create_directories(g_root / "assets");
        // 4 x 2 image: left half red, right half blue, all opaque.
        std::vector<uint8_t> rb(4 * 2 * 4);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                uint8_t* p = &rb[(y * 4 + x) * 4];
                p[0] = x < 2 ? 255 : 0;
                p[2] = x < 2 ? 0 : 255;
                p[3] = 255;
            }
        }
        write_png(g_root / "assets/redblue.png", 4, 2, rb);
        // 64 x 32 image, transparent but for an opaque red 8 x 8 square at
        // (40, 8): most of it is margin, as in the game's part sheets.
        std::vector<uint8_t> patch(64 * 32 * 4, 0);
        for (int y = 8; y < 16; ++y) {
            for (int x = 40; x < 48; ++x) {
                patch[(y * 64 + x) * 4] = 255;
                patch[(y * 64 + x) * 4 + 3] = 255;
            }
        }
        write_png(g_root / "assets/patch.png", 64, 32, patch);
        write_png(g_root / "assets/clear.png", 16, 8, std::vector<uint8_t>(16 * 8 * 4, 0));
        std::vector<uint8_t> half(32 * 32 * 4);
        for (size_t p = 0; p < 32 * 32; ++p) {
            half[4 * p] = 200;
            half[4 * p + 1] = 100;
            half[4 * p + 2] = 50;
            half[4 * p + 3] = 128;
        }
        write_png(g_root / "assets/half.png", 32, 32, half);
        write_text(g_root / "assets/wide.svg",
                   "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
                   "<rect x='0' y='0' width='100' height='50' fill='#00ff00'/></svg>");
        write_text(g_root / "assets/empty.png", "");
        write_text(g_root / "assets/notimage.png", "this is not an image at all");
        std::ifstream full(g_root / "assets/redblue.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(full)), std::istreambuf_iterator<char>());
        write_text(g_root / "assets/truncated.png", bytes.substr(0, bytes.size() / 2));
        write_text(g_root / "assets/broken.svg", "<svg this is not svg");
        write_text(g_root / "assets/bad.ttf", "not a font");
        write_text(g_root / "assets/empty.ttf", "");
        fs::create_directories(g_root / "assets/fonts");
        const fs::path fonts = fs::path(KELVRA_SOURCE_DIR) / "assets/fonts";
        for (const char* name : {"LilitaOne-Regular.ttf", "VarelaRound-Regular.ttf"}) {
            if (fs::exists(fonts / name)) fs::copy_file(fonts / name, g_root / "assets/fonts" / name);
        }
    }
    static void TearDownTestSuite() { fs::remove_all(g_root); }

    void SetUp() override {
        bool renderer_missing = false;
        ASSERT_EQ(open_gfx_window({"test", kWindowW, kWindowH, kLogicalW, kLogicalH, "software", 0}, window, renderer,
                                  &renderer_missing),
                  "");
        gfx_set_path_resolver(test_resolver);
        GfxDisplay d{};
        d.logical_width = kLogicalW;
        d.logical_height = kLogicalH;
        d.native_width = d.drawable_width = kWindowW;
        d.native_height = d.drawable_height = kWindowH;
        d.safe_x = 0.5f;
        d.safe_y = 1.5f;
        d.safe_width = 300.2f;
        d.safe_height = 170.0f;
        d.generation = 4;
        d.density_generation = 2;
        d.viewport_width = kLogicalW;
        d.viewport_height = kLogicalH;
        d.measured = true;
        gfx_set_display(d);
        reset_frame();
    }
    void TearDown() override {
        close_gfx_window(window, renderer);
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        g_log.clear();
    }
    void capture_logs() {
        g_log.clear();
        SDL_SetLogOutputFunction(capture_log, nullptr);
    }
    // Starts again from a shut-down graphics layer, so that the switches
    // are read anew at the next load.
    void restart() {
        close_gfx_window(window, renderer);
        SetUp();
        capture_logs();
    }
    // The whole output, bars included: the read-back covers only the
    // logical viewport while the logical presentation is on.
    Pixel read_output(int x, int y) {
        int lw = 0, lh = 0;
        SDL_RendererLogicalPresentation mode{};
        SDL_GetRenderLogicalPresentation(renderer, &lw, &lh, &mode);
        SDL_SetRenderLogicalPresentation(renderer, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
        const Pixel p = read(x, y);
        SDL_SetRenderLogicalPresentation(renderer, lw, lh, mode);
        return p;
    }

    void reset_frame() {
        std::fill(i32.begin(), i32.begin() + 32, 0);
        i32[kHeaderMagic] = kMagic;
        i32[kHeaderVersion] = kVersion;
        i32[kHeaderFlags] = kFlagComplete;
    }
    void clear_to(float r, float g, float b) {
        i32[kHeaderFlags] |= kFlagClear;
        f32[0] = r;
        f32[1] = g;
        f32[2] = b;
        f32[3] = 1.0f;
    }
    void order(int32_t kind, int32_t index) { i32[order_i32(i32[kHeaderOrder]++)] = kind * 16384 + index; }
    void rect(float x, float y, float w, float h, float r, float g, float b, float a) {
        const int32_t j = i32[kHeaderRects]++;
        const float v[8] = {x, y, w, h, r, g, b, a};
        for (int k = 0; k < 8; ++k) f32[rect_f32(j) + k] = v[k];
        order(kKindRect, j);
    }
    void sprite(int32_t handle, float x, float y, float w, float h, float px, float sx, int32_t clip = -1) {
        const int32_t i = i32[kHeaderInstances]++;
        i32[instance_i32(i)] = handle;
        i32[instance_i32(i) + 1] = -1;
        const float v[13] = {x, y, w, h, 0, 0, 0, 0, px, 0, sx, 1, 0};
        for (int k = 0; k < 13; ++k) f32[instance_f32(i) + k] = v[k];
        const int32_t r = i32[kHeaderRuns]++;
        i32[run_i32(r)] = i;
        i32[run_i32(r) + 1] = 1;
        i32[run_i32(r) + 2] = clip;
        order(kKindRun, r);
    }
    // A run of one instance with all thirteen floats given: x, y, w, h, the
    // source rectangle, pivot, scale and rotation in degrees.
    void turned_sprite(int32_t handle, const std::array<float, 13>& v) {
        const int32_t i = i32[kHeaderInstances]++;
        i32[instance_i32(i)] = handle;
        i32[instance_i32(i) + 1] = -1;
        for (int k = 0; k < 13; ++k) f32[instance_f32(i) + k] = v[static_cast<size_t>(k)];
        const int32_t r = i32[kHeaderRuns]++;
        i32[run_i32(r)] = i;
        i32[run_i32(r) + 1] = 1;
        i32[run_i32(r) + 2] = -1;
        order(kKindRun, r);
    }
    void submit() { gfx_submit_frame(i32.data(), f32.data(), u8.data()); }

    // One pixel of what was drawn, in logical coordinates (the read-back
    // covers the logical viewport).
    Pixel at(int x, int y) { return read(x, y); }
    Pixel read(int x, int y) {
        SDL_Surface* s = SDL_RenderReadPixels(renderer, nullptr);
        EXPECT_NE(s, nullptr);
        if (s == nullptr) return {-1, -1, -1, -1};
        SDL_Surface* rgba = SDL_ConvertSurface(s, SDL_PIXELFORMAT_ABGR8888);
        SDL_DestroySurface(s);
        EXPECT_TRUE(x < rgba->w && y < rgba->h);
        const uint8_t* p = static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        const Pixel px{p[0], p[1], p[2], p[3]};
        SDL_DestroySurface(rgba);
        return px;
    }
    // Draws without presenting, so the target still holds the frame.
    void draw_only() {
        ASSERT_TRUE(gfx_frame_start());
        gfx_draw_frame(i32.data(), f32.data(), u8.data(), gfx_clamp_counts(i32.data()));
    }
};

#define EXPECT_PIXEL(p, R, G, B)  \
    do {                          \
        const Pixel q_ = (p);     \
        EXPECT_NEAR(q_.r, R, 2);  \
        EXPECT_NEAR(q_.g, G, 2);  \
        EXPECT_NEAR(q_.b, B, 2);  \
    } while (0)

TEST_F(GfxRender, ClearFillsTheLogicalArea) {
    clear_to(0.8f, 0.9f, 0.97f);
    draw_only();
    EXPECT_PIXEL(at(0, 0), 204, 229, 247);  // trunc(v * 255)
    EXPECT_PIXEL(at(319, 179), 204, 229, 247);
}

TEST_F(GfxRender, SubmissionWritesTheDisplayBackAndPresentsCompleteFramesOnly) {
    clear_to(0, 0, 0);
    const uint64_t presented = gfx_presented_frames();
    i32[kHeaderFlags] = kFlagClear;  // version 8 without the complete flag: skipped
    submit();
    EXPECT_EQ(gfx_presented_frames(), presented);
    EXPECT_EQ(i32[10], 0);  // nothing written back
    i32[kHeaderFlags] = kFlagClear | kFlagComplete;
    submit();
    EXPECT_EQ(gfx_presented_frames(), presented + 1);
    const int32_t expected[12] = {320, 180, 320, 180, 320, 180, 0, 1, 301, 170, 4, 2};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(i32[10 + k], expected[k]) << "header slot " << 10 + k;
    i32[kHeaderMagic] = 5;  // rejected: not drawn, not presented
    submit();
    EXPECT_EQ(gfx_presented_frames(), presented + 1);
}

TEST_F(GfxRender, RectanglesAndClipping) {
    clear_to(0, 0, 0);
    i32[kHeaderClips] = 2;
    const float clip0[4] = {100, 0, 50, 180};
    const float clip1[4] = {400, 0, 50, 50};  // wholly outside: empty
    for (int k = 0; k < 4; ++k) {
        f32[clip_f32(0) + k] = clip0[k];
        f32[clip_f32(1) + k] = clip1[k];
    }
    order(kKindClipPush, 0);
    rect(50, 10, 200, 20, 1, 0, 0, 1);  // only x 100..149 is drawn
    order(kKindClipPop, 0);
    order(kKindClipPush, 1);
    rect(0, 100, 320, 20, 0, 1, 0, 1);  // nothing drawn
    order(kKindClipPop, 0);
    rect(10, 150, 10, 10, 0, 0, 1, 1);
    draw_only();
    EXPECT_PIXEL(at(60, 20), 0, 0, 0);
    EXPECT_PIXEL(at(120, 20), 255, 0, 0);
    EXPECT_PIXEL(at(160, 20), 0, 0, 0);
    EXPECT_PIXEL(at(10, 110), 0, 0, 0);
    EXPECT_PIXEL(at(15, 155), 0, 0, 255);
}

TEST_F(GfxRender, MirroredSpriteInBothPaths) {
    const int32_t h = gfx_load_sprite("assets/redblue.png", 40, 20);
    ASSERT_GT(h, 0);
    clear_to(0, 0, 0);
    // Batched path: scale x -1 with pivot 0 mirrors about x = 100, onto 60..100.
    sprite(h, 100, 50, 40, 20, 0, -1);
    draw_only();
    EXPECT_PIXEL(at(65, 60), 0, 0, 255);  // the blue right half now lies on the left
    EXPECT_PIXEL(at(95, 60), 255, 0, 0);
    EXPECT_PIXEL(at(110, 60), 0, 0, 0);
    // Unordered path: the image flips inside 100..140.
    i32[kHeaderOrder] = 0;
    draw_only();
    EXPECT_PIXEL(at(105, 60), 0, 0, 255);
    EXPECT_PIXEL(at(135, 60), 255, 0, 0);
    EXPECT_PIXEL(at(80, 60), 0, 0, 0);
}

// Turned sprites (drawn on the software renderer as rotated copies, not as
// triangles) land where the batched quad's corners put them: flipped by the
// signs of the scale, then turned clockwise about the pivot. The image is
// 40 x 20, red on its left half and blue on its right; the expected places
// of a red and a blue point are worked out by hand.
TEST_F(GfxRender, TurnedSpritesLandWhereTheirCornersSay) {
    const int32_t h = gfx_load_sprite("assets/redblue.png", 40, 20);
    ASSERT_GT(h, 0);
    struct Case {
        const char* what;
        float px, py, sx, sy, degrees;
        int red_x, red_y, blue_x, blue_y, empty_x, empty_y;
    };
    // The sprite's top-left corner is at (100, 50); local (10, 10) is red,
    // local (30, 10) is blue.
    const Case cases[] = {
        {"a quarter turn about the corner", 0, 0, 1, 1, 90, 90, 60, 90, 80, 110, 60},
        {"mirrored, then a quarter turn", 0, 0, -1, 1, 90, 90, 40, 90, 20, 110, 60},
        {"a half turn about the middle", 20, 10, 1, 1, 180, 130, 60, 110, 60, 90, 60},
        {"a half turn, flipped upside down", 20, 10, 1, -1, 180, 130, 60, 110, 60, 150, 60},
        {"a quarter turn back, twice as large", 0, 0, 2, 2, -90, 120, 30, 0, -1, 90, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_frame();
        clear_to(0, 0, 0);
        turned_sprite(h, {100, 50, 40, 20, 0, 0, 0, 0, c.px, c.py, c.sx, c.sy, c.degrees});
        draw_only();
        EXPECT_PIXEL(at(c.red_x, c.red_y), 255, 0, 0);
        if (c.blue_y >= 0) EXPECT_PIXEL(at(c.blue_x, c.blue_y), 0, 0, 255);
        EXPECT_PIXEL(at(c.empty_x, c.empty_y), 0, 0, 0);
    }
}

// A sprite that is mostly transparent margin is drawn over only the part
// that can show anything; its visible square still lands where the whole
// quad puts it, straight, mirrored and turned, and nothing else is drawn.
TEST_F(GfxRender, MostlyTransparentSpritesDrawTheirVisiblePartInPlace) {
    // A wholly transparent sprite first, so that this one lies clear of the
    // page's reserved corner and can be trimmed on every side.
    ASSERT_GT(gfx_load_sprite("assets/clear.png", 64, 32), 0);
    const int32_t h = gfx_load_sprite("assets/patch.png", 64, 32);
    ASSERT_GT(h, 0);
    struct Case {
        const char* what;
        float sx, degrees;
        int red_x, red_y;  // the middle of the red square, by hand
    };
    // Top-left corner at (100, 50), pivot there; the square's middle is at
    // local (44, 12).
    const Case cases[] = {
        {"straight", 1, 0, 144, 62},
        {"mirrored", -1, 0, 56, 62},
        {"a quarter turn", 1, 90, 88, 94},
        {"mirrored, then a quarter turn", -1, 90, 88, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_frame();
        clear_to(0, 0, 1);
        turned_sprite(h, {100, 50, 64, 32, 0, 0, 0, 0, 0, 0, c.sx, 1, c.degrees});
        draw_only();
        EXPECT_PIXEL(at(c.red_x, c.red_y), 255, 0, 0);
        // Everywhere else the clear colour shows.
        SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
        ASSERT_NE(shot, nullptr);
        SDL_Surface* rgba = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_ABGR8888);
        SDL_DestroySurface(shot);
        ASSERT_NE(rgba, nullptr);
        int red = 0, other = 0;
        for (int y = 0; y < rgba->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                const uint8_t* p = row + 4 * x;
                if (p[0] > 128 && p[2] < 128) {
                    ++red;
                } else if (!(p[0] == 0 && p[1] == 0 && p[2] == 255)) {
                    ++other;  // a blend of the square's edge with the clear colour
                }
            }
        }
        SDL_DestroySurface(rgba);
        EXPECT_GE(red, 36) << "the 8 x 8 square";
        EXPECT_LE(red, 100);
        EXPECT_LE(other, 60) << "only the square's edge is blended";
    }
}

// On the software renderer a rectangle is filled directly, in its place in
// the order, between the geometry calls of the sprites around it (the
// OpenGL test below checks that both share one call there).
TEST_F(GfxRender, RectanglesAreFilledInOrderBetweenSpriteBatches) {
    const int32_t h = gfx_load_sprite("assets/redblue.png", 40, 20);
    ASSERT_GT(h, 0);
    clear_to(0, 0, 0);
    rect(0, 0, 10, 10, 1, 1, 0, 1);
    sprite(h, 20, 20, 40, 20, 0, 1);
    rect(200, 100, 10, 10, 0, 1, 1, 1);
    sprite(h, 100, 20, 40, 20, 0, 1);
    rect(110, 25, 10, 10, 0, 1, 0, 1);  // over the second sprite's red half
    draw_only();
    EXPECT_EQ(gfx_geometry_calls_last_frame(), 2);
    EXPECT_PIXEL(at(115, 30), 0, 255, 0);
    EXPECT_PIXEL(at(5, 5), 255, 255, 0);
    EXPECT_PIXEL(at(205, 105), 0, 255, 255);
    EXPECT_PIXEL(at(25, 30), 255, 0, 0);
    EXPECT_PIXEL(at(135, 30), 0, 0, 255);
}

TEST_F(GfxRender, BadHandlesDrawTheFallbackChecker) {
    const int32_t h = gfx_load_sprite("assets/redblue.png", 40, 20);
    gfx_release_sprite(h);
    clear_to(0, 0, 1);
    sprite(h, 0, 0, 40, 40, 0, 1);  // stale handle
    draw_only();
    EXPECT_PIXEL(at(5, 5), 255, 0, 255);  // magenta top-left cell
    EXPECT_PIXEL(at(35, 5), 24, 24, 24);
    EXPECT_PIXEL(at(5, 35), 24, 24, 24);
    EXPECT_PIXEL(at(35, 35), 255, 0, 255);
}

TEST_F(GfxRender, HandlesReuseReleaseAndGenerations) {
    const int32_t a = gfx_load_sprite("assets/redblue.png", 40, 20);
    ASSERT_GT(a, 0);
    EXPECT_EQ(a & 0xFFFFF, 1);
    EXPECT_EQ(a >> 20, 0);
    EXPECT_EQ(gfx_load_sprite("assets/redblue.png", 40, 20), a);
    const int32_t b = gfx_load_sprite("assets/redblue.png", 41, 20);  // other size, other slot
    EXPECT_EQ(b & 0xFFFFF, 2);
    gfx_release_sprite(a);
    EXPECT_NE(gfx_lookup_sprite(a), nullptr);
    gfx_release_sprite(a);
    EXPECT_EQ(gfx_lookup_sprite(a), nullptr);
    const int32_t c = gfx_load_sprite("assets/half.png", 10, 10);
    EXPECT_EQ(c & 0xFFFFF, 1);
    EXPECT_EQ(c >> 20, 1);  // same slot, next generation
    EXPECT_EQ(gfx_live_sprite_count(), 2);
}

TEST_F(GfxRender, PreparedPixelsAndSvgFitting) {
    // (200, 100, 50, 128) is premultiplied and uploaded straight as (199, 100, 50, 128).
    const int32_t h = gfx_load_sprite("assets/half.png", 32, 32);
    ASSERT_GT(h, 0);
    const SpriteRecord* r = gfx_lookup_sprite(h);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->atlas_x, 2);
    EXPECT_EQ(r->atlas_y, 7);  // first cell of a fresh page at (1, 6)
    EXPECT_EQ(r->underprovisioned, 0);
    clear_to(0, 0, 0);
    // Blending (199, 100, 50) at alpha 128 over black gives about half of it.
    sprite(h, 0, 0, 32, 32, 0, 1);
    draw_only();
    const Pixel p = at(16, 16);
    EXPECT_NEAR(p.r, 199 * 128 / 255, 3);
    EXPECT_NEAR(p.g, 100 * 128 / 255, 3);

    // A 100 x 50 SVG at 64 x 64 is drawn 64 x 32 with bands above and below.
    const int32_t s = gfx_load_sprite("assets/wide.svg", 64, 64);
    ASSERT_GT(s, 0);
    reset_frame();
    clear_to(0, 0, 0);
    sprite(s, 100, 0, 64, 64, 0, 1);
    draw_only();
    EXPECT_PIXEL(at(130, 10), 0, 0, 0);
    EXPECT_PIXEL(at(130, 32), 0, 255, 0);
    EXPECT_PIXEL(at(130, 54), 0, 0, 0);
}

// Sprites are decoded straight into a cell buffer that still holds the
// previous sprite: every pixel of the image area is written (the margins
// of a fitted image transparent black), in straight alpha, and nothing
// outside it.
TEST_F(GfxRender, DecodingIntoACellWritesTheImageAreaAndNothingElse) {
    constexpr int32_t W = 8, H = 8, kStridePixels = W + 3, kRows = H + 2;
    constexpr uint8_t kOld = 0xab;
    const size_t stride = kStridePixels * 4;
    struct Case {
        const char* file;
        bool svg;
    };
    for (const Case c : {Case{"assets/redblue.png", false}, Case{"assets/wide.svg", true}, Case{"assets/half.png", false}}) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> buffer(stride * kRows, kOld);
        const std::string path = (g_root / c.file).string();
        RasterBake info;
        ASSERT_TRUE(c.svg ? bake_svg_into(path.c_str(), W, H, buffer.data(), stride)
                          : bake_raster_into(path.c_str(), W, H, buffer.data(), stride, info));
        for (int32_t y = 0; y < kRows; ++y) {
            for (int32_t x = 0; x < kStridePixels; ++x) {
                const uint8_t* p = &buffer[y * stride + x * 4];
                const bool inside = x < W && y < H;
                if (!inside) {
                    EXPECT_TRUE(p[0] == kOld && p[1] == kOld && p[2] == kOld && p[3] == kOld) << x << "," << y;
                    continue;
                }
                // Both sources are twice as wide as tall: fitted 8 x 4 with
                // bands of two rows above and below.
                const bool band = y < 2 || y >= 6;
                int want[4] = {0, 0, 0, 0};
                if (!band && std::string(c.file) == "assets/redblue.png") {
                    want[0] = x < 4 ? 255 : 0;
                    want[2] = x < 4 ? 0 : 255;
                    want[3] = 255;
                } else if (!band && c.svg) {
                    want[1] = 255;
                    want[3] = 255;
                } else if (std::string(c.file) == "assets/half.png") {
                    // Square: fills the area, left straight (not premultiplied).
                    want[0] = 200;
                    want[1] = 100;
                    want[2] = 50;
                    want[3] = 128;
                }
                // The vector rasteriser gives transparent pixels next to a
                // shape that shape's colour; only their alpha is fixed.
                const bool colour_free = c.svg && band;
                EXPECT_TRUE((colour_free || (p[0] == want[0] && p[1] == want[1] && p[2] == want[2])) && p[3] == want[3])
                    << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
            }
        }
    }
}

// Pages and font atlases are made in the byte order the renderer stores:
// B, G, R, A for a software renderer drawing into XRGB8888, R, G, B, A for
// one drawing into XBGR8888, and R, G, B, A when there is no renderer.
TEST_F(GfxRender, TexturesAreMadeInTheRenderersOwnByteOrder) {
    struct Case {
        SDL_PixelFormat target;
        SDL_PixelFormat want;
        bool bgra;
    };
    for (const Case c : {Case{SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_BGRA32, true},
                         Case{SDL_PIXELFORMAT_XBGR8888, SDL_PIXELFORMAT_RGBA32, false}}) {
        SDL_Surface* target = SDL_CreateSurface(4, 4, c.target);
        ASSERT_NE(target, nullptr);
        SDL_Renderer* soft = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(soft, nullptr) << SDL_GetError();
        const GfxTextureLayout layout = gfx_texture_layout(soft);
        EXPECT_EQ(layout.format, c.want) << SDL_GetPixelFormatName(c.target);
        EXPECT_EQ(layout.bgra, c.bgra) << SDL_GetPixelFormatName(c.target);
        SDL_DestroyRenderer(soft);
        SDL_DestroySurface(target);
    }
    EXPECT_EQ(gfx_texture_layout(nullptr).format, SDL_PIXELFORMAT_RGBA32);
    EXPECT_FALSE(gfx_texture_layout(nullptr).bgra);
}

TEST_F(GfxRender, BadSpriteFilesFailWithoutAHandle) {
    const char* bad[] = {"assets/missing.png", "assets/empty.png", "assets/notimage.png", "assets/truncated.png",
                         "assets/broken.svg",  "assets/../secret.png", ""};
    for (const char* path : bad) EXPECT_EQ(gfx_load_sprite(path, 16, 16), 0) << path;
    EXPECT_EQ(gfx_load_sprite("assets/redblue.png", 0, 16), 0);
    EXPECT_EQ(gfx_live_sprite_count(), 0);
}

TEST_F(GfxRender, SizeLimitsAndTheTableLimit) {
    close_gfx_window(window, renderer);
    SetUp();
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_GFX_MAX_SPRITE_DIMENSION", "100", true);
    GfxDisplay d = gfx_display();
    d.viewport_width = 2 * kLogicalW;
    d.viewport_height = 2 * kLogicalH;
    gfx_set_display(d);  // ratio 2 / 1: a 64-unit sprite needs 128 pixels
    EXPECT_EQ(gfx_load_sprite("assets/redblue.png", 64, 64), 0);
    EXPECT_GT(gfx_load_sprite("assets/redblue.png", 50, 50), 0);
    SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_GFX_MAX_SPRITE_DIMENSION");
    close_gfx_window(window, renderer);
    SetUp();
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_GFX_MAX_SPRITES", "3", true);
    for (int i = 1; i <= 3; ++i) EXPECT_GT(gfx_load_sprite("assets/redblue.png", i, 1), 0);
    EXPECT_EQ(gfx_load_sprite("assets/redblue.png", 4, 1), 0);
    SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_GFX_MAX_SPRITES");
}

TEST_F(GfxRender, DrawingLargerRaisesTheMultiplierOnce) {
    const int32_t h = gfx_load_sprite("assets/redblue.png", 20, 10);
    ASSERT_GT(h, 0);
    clear_to(0, 0, 0);
    sprite(h, 0, 0, 40, 20, 0, 1);  // twice the logical size
    submit();
    const SpriteRecord* r = gfx_lookup_sprite(h);
    EXPECT_EQ(r->sampling_multiplier, 2.0);
    EXPECT_EQ(r->raster_width, 40);
    reset_frame();
    i32[kHeaderInstances] = i32[kHeaderRuns] = i32[kHeaderOrder] = 0;
    sprite(h, 0, 0, 10, 5, 0, 1);
    submit();
    EXPECT_EQ(r->sampling_multiplier, 2.0);  // never goes down
}

TEST_F(GfxRender, FontsBakeMeasureAndDraw) {
    if (!fs::exists(g_root / "assets/fonts/VarelaRound-Regular.ttf")) GTEST_SKIP() << "fonts not installed";
    const int32_t f = kelvra_load_font("assets/fonts/VarelaRound-Regular.ttf", 32);
    ASSERT_GT(f, 0);
    GfxFontInfo info{};
    ASSERT_TRUE(gfx_font_info(f, info));
    EXPECT_EQ(info.raster_size, 64);  // viewport equals the logical size: ratio 2 / 1
    EXPECT_EQ(info.atlas_size, 1024);
    EXPECT_FLOAT_EQ(info.raster_scale, 2.0f);
    EXPECT_EQ(kelvra_load_font("assets/fonts/VarelaRound-Regular.ttf", 32), f);
    const int32_t g = kelvra_load_font("assets/fonts/VarelaRound-Regular.ttf", 46);
    EXPECT_NE(g, f);
    ASSERT_TRUE(gfx_font_info(f, info));
    EXPECT_EQ(info.reference_count, 2);

    EXPECT_FLOAT_EQ(gfx_measure_text_bytes(f, "Ab\nC"), gfx_measure_text_bytes(f, "AbC"));
    EXPECT_FLOAT_EQ(gfx_measure_text_bytes(f, "A\xC3\xA9"), gfx_measure_text_bytes(f, "A"));
    EXPECT_GT(gfx_measure_text_bytes(f, "AbC"), gfx_measure_text_bytes(f, "Ab"));
    EXPECT_EQ(gfx_measure_text_bytes(f + 64 * 5, "A"), 0.0f);  // wrong generation
    EXPECT_EQ(gfx_fonts_ready((f & ~0x3F) | 33), 0);
    EXPECT_EQ(gfx_fonts_ready(f & ~0x3F), 0);

    // Glyphs appear where the text item was placed and nowhere else.
    clear_to(0, 0, 0);
    const char text[] = "HH";
    std::memcpy(u8.data(), text, 3);
    i32[kHeaderTextBytes] = 3;
    i32[kHeaderTexts] = 1;
    i32[text_i32(0)] = f;
    i32[text_i32(0) + 1] = 0;
    i32[text_i32(0) + 2] = 2;
    const float item[6] = {200, 100, 1, 1, 1, 2};  // alpha above 1 is drawn as 255
    for (int k = 0; k < 6; ++k) f32[text_f32(0) + k] = item[k];
    order(kKindText, 0);
    draw_only();
    int lit_inside = 0, lit_outside = 0;
    for (int y = 0; y < kLogicalH; ++y) {
        for (int x = 0; x < kLogicalW; x += 2) {
            const bool inside = x >= 200 && static_cast<float>(x) < 200.0f + gfx_measure_text_bytes(f, "HH") + 2.0f && y >= 100 && y < 140;
            if (at(x, y).r > 128) ++(inside ? lit_inside : lit_outside);
        }
    }
    EXPECT_GT(lit_inside, 20);
    EXPECT_EQ(lit_outside, 0);
}

TEST_F(GfxRender, BadFontFilesAndSlots) {
    EXPECT_EQ(kelvra_load_font("assets/bad.ttf", 20), 0);
    EXPECT_EQ(kelvra_load_font("assets/empty.ttf", 20), 0);
    EXPECT_EQ(kelvra_load_font("assets/none.ttf", 20), 0);
    EXPECT_EQ(kelvra_load_font("assets/../x.ttf", 20), 0);
    if (!fs::exists(g_root / "assets/fonts/LilitaOne-Regular.ttf")) GTEST_SKIP() << "fonts not installed";
    EXPECT_EQ(kelvra_load_font("assets/fonts/LilitaOne-Regular.ttf", 0), 0);
    for (int size = 1; size <= 32; ++size) {
        ASSERT_GT(kelvra_load_font("assets/fonts/LilitaOne-Regular.ttf", size), 0) << size;
    }
    EXPECT_EQ(kelvra_load_font("assets/fonts/LilitaOne-Regular.ttf", 33), 0);  // no free font slots
}

// A font broken where stb_truetype reads without bounds (its table
// directory, table sizes, character map, glyph locations, boxes, outlines,
// composite glyphs) is refused through the loader's failure path instead of
// being read past its end; a sound font loads after all of them.
TEST_F(GfxRender, MalformedFontsAreRefused) {
    const fs::path real = g_root / "assets/fonts/LilitaOne-Regular.ttf";
    if (!fs::exists(real)) GTEST_SKIP() << "fonts not installed";
    const font_mutations::Bytes original = font_mutations::read_file(real.string());
    capture_logs();
    int n = 0;
    for (const font_mutations::Mutation& m : font_mutations::mutations()) {
        font_mutations::Bytes bytes = original;
        m.apply(bytes);
        const std::string name = "assets/broken_" + std::to_string(n++) + ".ttf";
        write_text(g_root / name, std::string(bytes.begin(), bytes.end()));
        char resolved[1024];
        ASSERT_TRUE(test_resolver(name.c_str(), resolved, sizeof resolved));
        g_log.clear();
        EXPECT_EQ(kelvra_load_font(name.c_str(), 24), 0) << m.name;
        EXPECT_EQ(std::string(SDL_GetError()), std::string("Font data is invalid: ") + resolved) << m.name;
        EXPECT_TRUE(logged(std::string("kelvra_load_font: stbtt_InitFont failed for ") + resolved)) << m.name;
    }
    EXPECT_GT(kelvra_load_font("assets/fonts/LilitaOne-Regular.ttf", 24), 0) << "no slot was taken by a refused font";
}

// A glyph wider than the first atlas does not fit it: the atlas doubles,
// as for glyphs that do not fit by their number, instead of the baker being
// handed a row too narrow for the glyph.
TEST_F(GfxRender, AGlyphWiderThanTheAtlasMovesToALargerOne) {
    using namespace font_mutations;
    const fs::path real = g_root / "assets/fonts/LilitaOne-Regular.ttf";
    if (!fs::exists(real)) GTEST_SKIP() << "fonts not installed";
    Bytes bytes = read_file(real.string());
    stbtt_fontinfo info{};
    ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), 0));
    const uint32_t wide = static_cast<uint32_t>(stbtt_FindGlyphIndex(&info, 'M'));
    // Logical size 24 on this display bakes at 48 pixels; 'M' becomes about
    // 1200 pixels wide: more than the first atlas (1024), less than 2048.
    const int height = static_cast<int16_t>(get16(bytes, table_of(bytes, "hhea") + 4)) -
                       static_cast<int16_t>(get16(bytes, table_of(bytes, "hhea") + 6));
    bool found = false;
    each_glyph(bytes, [&](uint32_t g, size_t at, size_t) {
        if (g != wide) return;
        const int x_min = static_cast<int16_t>(get16(bytes, at + 2));
        put16(bytes, at + 6, static_cast<uint32_t>(x_min + 1200 * height / 48));
        found = true;
    });
    ASSERT_TRUE(found);
    write_text(g_root / "assets/wide.ttf", std::string(bytes.begin(), bytes.end()));
    const int32_t f = kelvra_load_font("assets/wide.ttf", 24);
    ASSERT_GT(f, 0);
    GfxFontInfo font{};
    ASSERT_TRUE(gfx_font_info(f, font));
    EXPECT_EQ(font.raster_size, 48);
    EXPECT_EQ(font.atlas_size, 2048);
    kelvra_gfx_release_font(f);
}

TEST_F(GfxRender, LetterboxBarsAreBlackAndTheCanvasGetsTheClearColour) {
    // A 160 x 180 canvas in the 320 x 180 output: pillarboxed to x 80..239.
    ASSERT_TRUE(SDL_SetRenderLogicalPresentation(renderer, 160, 180, SDL_LOGICAL_PRESENTATION_LETTERBOX));
    GfxDisplay d = gfx_display();
    d.logical_width = 160;
    d.viewport_width = 320;  // 2 drawable pixels per logical unit across
    gfx_set_display(d);
    // Paint the whole output white first, so that bars left alone would show.
    SDL_SetRenderLogicalPresentation(renderer, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderLogicalPresentation(renderer, 160, 180, SDL_LOGICAL_PRESENTATION_LETTERBOX);
    clear_to(0.8f, 0.9f, 0.97f);
    draw_only();
    for (int x : {0, 40, 79, 240, 280, 319}) {
        for (int y : {0, 90, 179}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_PIXEL(read_output(x, y), 0, 0, 0);
        }
    }
    for (int x : {80, 160, 239}) {
        for (int y : {0, 90, 179}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_PIXEL(read_output(x, y), 204, 229, 247);
        }
    }
}

TEST_F(GfxRender, SpriteFileSizeLimit) {
    const uint64_t size = fs::file_size(g_root / "assets/half.png");
    const std::string bytes = std::to_string(size);
    struct Case {
        std::string value;
        bool loads;
        std::string line;  // "" when the switch is taken silently
    };
    const Case cases[] = {
        {std::to_string(size - 1), false, ""},
        {bytes, true, ""},
        {"0", false, "KELVRA_GFX_MAX_SPRITE_FILE_BYTES: clamping 0 to 1"},
        {"12abc", true, "KELVRA_GFX_MAX_SPRITE_FILE_BYTES: invalid integer '12abc'; using 67108864"},
        {"3000000000", true, "KELVRA_GFX_MAX_SPRITE_FILE_BYTES: clamping 3000000000 to 2147483647"},
    };
    for (const Case& c : cases) {
        restart();
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_GFX_MAX_SPRITE_FILE_BYTES", c.value.c_str(), true);
        const int32_t h = gfx_load_sprite("assets/half.png", 32, 32);
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_GFX_MAX_SPRITE_FILE_BYTES");
        EXPECT_EQ(h > 0, c.loads) << c.value;
        if (!c.line.empty()) {
            EXPECT_TRUE(logged(c.line)) << c.value;
        }
        if (!c.loads) {
            const int64_t limit = c.value == "0" ? 1 : static_cast<int64_t>(size - 1);
            EXPECT_TRUE(logged("gfx_load_sprite: sprite_file_too_large bytes=" + bytes +
                               " limit=" + std::to_string(limit)))
                << c.value;
            EXPECT_STREQ(SDL_GetError(), "Sprite failed to load: assets/half.png");
        }
    }
}

TEST_F(GfxRender, OversizedSpritesGetADedicatedPageOfTheirOwn) {
    // Red left half, blue right half; ratio 1 / 1, so raster = logical size.
    write_halves_png(g_root / "assets/long.png", 2046, 100, {255, 0, 0, 255}, {0, 0, 255, 255});
    const int32_t fits = gfx_load_sprite("assets/long.png", 2045, 100);  // 2045 + 3 = 2048
    const int32_t big = gfx_load_sprite("assets/long.png", 2046, 100);
    ASSERT_GT(fits, 0);
    ASSERT_GT(big, 0);
    const SpriteRecord* shared = gfx_lookup_sprite(fits);
    const SpriteRecord* own = gfx_lookup_sprite(big);
    ASSERT_NE(shared->page, own->page);
    const AtlasPage* shared_page = gfx_atlas_page(shared->page);
    const AtlasPage* own_page = gfx_atlas_page(own->page);
    EXPECT_EQ(shared_page->dedicated, 0);
    EXPECT_EQ(own_page->dedicated, 1);
    float w = 0, h = 0;
    ASSERT_TRUE(SDL_GetTextureSize(own_page->texture, &w, &h));
    EXPECT_EQ(w, 2056.0f);  // 2046 + 10
    EXPECT_EQ(h, 108.0f);   // 100 + 8
    ASSERT_TRUE(SDL_GetTextureSize(shared_page->texture, &w, &h));
    EXPECT_EQ(w, 2048.0f);

    // Both drawn in one frame, a tenth of their size: two pages, two calls.
    clear_to(0, 0, 0);
    sprite(big, 0, 0, 204.6f, 10, 0, 1);
    sprite(fits, 0, 50, 204.5f, 10, 0, 1);
    draw_only();
    EXPECT_EQ(gfx_geometry_calls_last_frame(), 2);
    EXPECT_PIXEL(at(10, 5), 255, 0, 0);
    EXPECT_PIXEL(at(195, 5), 0, 0, 255);
    EXPECT_PIXEL(at(10, 55), 255, 0, 0);
    EXPECT_PIXEL(at(195, 55), 0, 0, 255);

    // Releasing the sprite destroys its page; the shared page stays.
    const int32_t pages = gfx_atlas_page_count();
    const int32_t own_index = own->page;
    gfx_release_sprite(big);
    const AtlasPage* gone = own_index < gfx_atlas_page_count() ? gfx_atlas_page(own_index) : nullptr;
    EXPECT_TRUE(gone == nullptr || gone->texture == nullptr);
    EXPECT_LE(gfx_atlas_page_count(), pages);
    EXPECT_NE(gfx_atlas_page(shared->page)->texture, nullptr);
}

class GfxWatch : public GfxRender {
protected:
    // Rewrites a file and moves its modification time forward, as an editor
    // saving it a little later would.
    static void rewrite(const fs::path& file, int seconds_later, const std::function<void()>& write) {
        const auto before = fs::exists(file) ? fs::last_write_time(file) : fs::file_time_type::clock::now();
        write();
        fs::last_write_time(file, before + std::chrono::seconds(seconds_later));
    }
    // Runs frame starts (each polls the watcher) until `done` or 10 s pass.
    static bool poll_until(const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            gfx_frame_start();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void draw_at_origin(int32_t handle) {
        reset_frame();
        i32[kHeaderInstances] = i32[kHeaderRuns] = i32[kHeaderOrder] = 0;
        clear_to(0, 0, 0);
        sprite(handle, 0, 0, 16, 16, 0, 1);
        draw_only();
    }
    void TearDown() override {
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_GFX_WATCH_ASSETS");
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_DEV");
        GfxRender::TearDown();
    }
};

TEST_F(GfxWatch, ChangedPngAndSvgFilesArePreparedAgain) {
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_GFX_WATCH_ASSETS", "1", true);
    capture_logs();
    const fs::path png = g_root / "assets/watched.png";
    const fs::path svg = g_root / "assets/watched.svg";
    write_halves_png(png, 4, 4, {255, 0, 0, 255}, {255, 0, 0, 255});
    write_text(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                    "<rect width='10' height='10' fill='#ff0000'/></svg>");
    const int32_t p = gfx_load_sprite("assets/watched.png", 16, 16);
    const int32_t v = gfx_load_sprite("assets/watched.svg", 16, 16);
    ASSERT_GT(p, 0);
    ASSERT_GT(v, 0);
    gfx_start(g_root.string().c_str());
    draw_at_origin(p);
    EXPECT_PIXEL(at(8, 8), 255, 0, 0);

    const int64_t png_time = gfx_lookup_sprite(p)->modification_time;
    rewrite(png, 10, [&] { write_halves_png(png, 4, 4, {0, 0, 255, 255}, {0, 0, 255, 255}); });
    ASSERT_TRUE(poll_until([&] { return gfx_lookup_sprite(p)->modification_time > png_time; }));
    draw_at_origin(p);
    EXPECT_PIXEL(at(8, 8), 0, 0, 255);

    const int64_t svg_time = gfx_lookup_sprite(v)->modification_time;
    rewrite(svg, 10, [&] {
        write_text(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                        "<rect width='10' height='10' fill='#00ff00'/></svg>");
    });
    ASSERT_TRUE(poll_until([&] { return gfx_lookup_sprite(v)->modification_time > svg_time; }));
    draw_at_origin(v);
    EXPECT_PIXEL(at(8, 8), 0, 255, 0);

    // A file that no longer decodes keeps the previous image.
    const std::string line = "gfx_watch: reload failed for " + png.string();
    rewrite(png, 20, [&] { write_text(png, "not a png any more"); });
    ASSERT_TRUE(poll_until([&] { return logged(line); }));
    draw_at_origin(p);
    EXPECT_PIXEL(at(8, 8), 0, 0, 255);
    EXPECT_NE(gfx_lookup_sprite(p), nullptr);
}

TEST_F(GfxWatch, WatchingIsOffUnlessSwitchedOn) {
    // KELVRA_GFX_WATCH_ASSETS decides when it is set; KELVRA_DEV only counts
    // when it is absent or empty.
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_GFX_WATCH_ASSETS", "0", true);
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_DEV", "1", true);
    const fs::path png = g_root / "assets/unwatched.png";
    write_halves_png(png, 4, 4, {255, 0, 0, 255}, {255, 0, 0, 255});
    const int32_t p = gfx_load_sprite("assets/unwatched.png", 16, 16);
    ASSERT_GT(p, 0);
    gfx_start(g_root.string().c_str());
    const int64_t time = gfx_lookup_sprite(p)->modification_time;
    rewrite(png, 10, [&] { write_halves_png(png, 4, 4, {0, 0, 255, 255}, {0, 0, 255, 255}); });
    for (int i = 0; i < 25; ++i) {
        gfx_frame_start();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(gfx_lookup_sprite(p)->modification_time, time);
    draw_at_origin(p);
    EXPECT_PIXEL(at(8, 8), 255, 0, 0);

    // With KELVRA_GFX_WATCH_ASSETS empty, KELVRA_DEV=1 turns it on. (SDL's
    // copy of the environment goes with SDL_Quit, so both are set again.)
    close_gfx_window(window, renderer);
    SetUp();
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_GFX_WATCH_ASSETS", "", true);
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_DEV", "1", true);
    const int32_t q = gfx_load_sprite("assets/unwatched.png", 16, 16);
    ASSERT_GT(q, 0);
    gfx_start(g_root.string().c_str());
    const int64_t q_time = gfx_lookup_sprite(q)->modification_time;
    rewrite(png, 10, [&] { write_halves_png(png, 4, 4, {0, 255, 0, 255}, {0, 255, 0, 255}); });
    ASSERT_TRUE(poll_until([&] { return gfx_lookup_sprite(q)->modification_time > q_time; }));
    draw_at_origin(q);
    EXPECT_PIXEL(at(8, 8), 0, 255, 0);
}

// The game's canvas is letterboxed into windows of other sizes, so a
// logical unit is a fraction of a pixel (1024 x 768 shows a 1200 x 900
// canvas, 1366 x 768 one of 1601 x 900). The interface builds a panel from
// overlapping rectangles, as its rounded rectangles do: a strip r + 1 wide at
// each side over the middle's edge. Wherever the panel lies, the pixels
// across it are all the panel's, as they are on a renderer that fills by
// pixel centres.
TEST_F(GfxRender, OverlappingRectanglesLeaveNoGapAtAFractionalScale) {
    struct Case {
        const char* what;
        int window_w, window_h, logical_w, logical_h;
    };
    const Case cases[] = {
        {"1024 x 768", 1024, 768, 1200, 900},
        {"1366 x 768", 1366, 768, 1601, 900},
        {"1920 x 1080", 1920, 1080, 1600, 900},
        {"1366 x 768 at density 2", 2732, 1536, 1601, 900},
    };
    const float r = 40.0f, y = 30.0f, h = 840.0f;
    for (const Case& c : cases) {
        close_gfx_window(window, renderer);
        bool renderer_missing = false;
        ASSERT_EQ(open_gfx_window({"scaled", c.window_w, c.window_h, c.logical_w, c.logical_h, "software", 0}, window,
                                  renderer, &renderer_missing),
                  "");
        GfxDisplay d{};
        d.logical_width = c.logical_w;
        d.logical_height = c.logical_h;
        d.native_width = d.drawable_width = c.window_w;
        d.native_height = d.drawable_height = c.window_h;
        d.viewport_width = c.window_w;
        d.viewport_height = c.window_h;
        d.measured = true;
        gfx_set_display(d);
        const float w = static_cast<float>(c.logical_w) - 120.0f;
        // A row through the side strips, in output pixels.
        const float scale = std::min(static_cast<float>(c.window_w) / static_cast<float>(c.logical_w),
                                     static_cast<float>(c.window_h) / static_cast<float>(c.logical_h));
        const int row = static_cast<int>((y + h / 2.0f) * scale);
        for (float x = 20.0f; x < 24.0f; x += 0.125f) {
            reset_frame();
            clear_to(0, 0, 0);
            rect(x + r, y, w - 2.0f * r, h, 1, 1, 1, 1);
            rect(x, y + r, r + 1.0f, h - 2.0f * r, 1, 1, 1, 1);
            rect(x + w - r - 1.0f, y + r, r + 1.0f, h - 2.0f * r, 1, 1, 1, 1);
            draw_only();
            int lw = 0, lh = 0;
            SDL_RendererLogicalPresentation mode{};
            SDL_GetRenderLogicalPresentation(renderer, &lw, &lh, &mode);
            SDL_SetRenderLogicalPresentation(renderer, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
            const SDL_Rect line{0, row, c.window_w, 1};
            SDL_Surface* got = SDL_RenderReadPixels(renderer, &line);
            SDL_SetRenderLogicalPresentation(renderer, lw, lh, mode);
            ASSERT_NE(got, nullptr);
            SDL_Surface* rgba = SDL_ConvertSurface(got, SDL_PIXELFORMAT_ABGR8888);
            SDL_DestroySurface(got);
            ASSERT_NE(rgba, nullptr);
            const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels);
            int first = -1, last = -1, dark = 0;
            for (int i = 0; i < rgba->w; ++i) {
                if (p[4 * i] < 128) continue;
                if (first < 0) first = i;
                last = i;
            }
            for (int i = first; i >= 0 && i <= last; ++i) dark += p[4 * i] < 128 ? 1 : 0;
            SDL_DestroySurface(rgba);
            ASSERT_GE(first, 0) << c.what << ", x " << x;
            EXPECT_EQ(dark, 0) << c.what << ": panel at x " << x << " has " << dark << " dark pixels between "
                               << first << " and " << last;
        }
    }
}

// The OpenGL renderer on the offscreen driver reports a maximum texture
// size, which the software renderer does not.
class GfxOpenGl : public GfxRender {
protected:
    int64_t max_texture = 0;
    void SetUp() override {
        bool renderer_missing = false;
        const std::string failure = open_gfx_window(
            {"gl", kWindowW, kWindowH, kLogicalW, kLogicalH, "opengl", SDL_WINDOW_HIDDEN}, window, renderer,
            &renderer_missing);
        if (renderer_missing) GTEST_SKIP() << failure;
        ASSERT_EQ(failure, "");
        max_texture =
            SDL_GetNumberProperty(SDL_GetRendererProperties(renderer), SDL_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER, 0);
        gfx_set_path_resolver(test_resolver);
        GfxDisplay d{};
        d.logical_width = d.native_width = d.drawable_width = d.viewport_width = kLogicalW;
        d.logical_height = d.native_height = d.drawable_height = d.viewport_height = kLogicalH;
        d.measured = true;
        gfx_set_display(d);
        reset_frame();
    }
};

TEST_F(GfxOpenGl, DedicatedPagesStopAtTheRendererTextureLimit) {
    if (max_texture < 256 || max_texture > 65536) GTEST_SKIP() << "maximum texture size " << max_texture;
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_GFX_MAX_SPRITE_DIMENSION", "65536", true);
    capture_logs();
    const int32_t w = static_cast<int32_t>(max_texture) - 9;  // page width w + 10 = max + 1
    EXPECT_EQ(gfx_load_sprite("assets/redblue.png", w, 1), 0);
    EXPECT_TRUE(logged("gfx_load_sprite: SDL atlas allocation/upload failed: sprite exceeds renderer texture limit: "
                       "requested=" + std::to_string(max_texture + 1) + "x9 max=" + std::to_string(max_texture)));
    EXPECT_STREQ(SDL_GetError(), "Sprite failed to load: assets/redblue.png");
    const int32_t at_limit = gfx_load_sprite("assets/redblue.png", w - 1, 1);  // page exactly max wide
    ASSERT_GT(at_limit, 0);
    float tw = 0, th = 0;
    ASSERT_TRUE(SDL_GetTextureSize(gfx_atlas_page(gfx_lookup_sprite(at_limit)->page)->texture, &tw, &th));
    EXPECT_EQ(tw, static_cast<float>(max_texture));
    EXPECT_EQ(th, 9.0f);
    SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_GFX_MAX_SPRITE_DIMENSION");
}

TEST_F(GfxOpenGl, SpritesAndRectanglesDrawAsInSoftware) {
    const int32_t h = gfx_load_sprite("assets/redblue.png", 40, 20);
    ASSERT_GT(h, 0);
    clear_to(0, 0, 0);
    rect(0, 0, 10, 10, 1, 1, 0, 1);  // before any run: borrows the next run's page
    sprite(h, 20, 20, 40, 20, 0, 1);
    rect(200, 100, 20, 20, 0, 1, 0, 1);
    sprite(h, 100, 20, 40, 20, 0, 1);
    draw_only();
    EXPECT_EQ(gfx_geometry_calls_last_frame(), 1) << "runs and rectangles on one page share one call";
    EXPECT_PIXEL(at(5, 5), 255, 255, 0);
    EXPECT_PIXEL(at(135, 30), 0, 0, 255);
    EXPECT_PIXEL(at(25, 30), 255, 0, 0);
    EXPECT_PIXEL(at(55, 30), 0, 0, 255);
    EXPECT_PIXEL(at(210, 110), 0, 255, 0);
    EXPECT_PIXEL(at(150, 150), 0, 0, 0);
}

}  // namespace
