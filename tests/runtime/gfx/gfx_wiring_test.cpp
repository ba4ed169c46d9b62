// The graphics layer behind the host spine: the real runtime driving the
// real guest on the offscreen video driver with the software renderer, the
// presented pixels read back, and sprite and font paths going through the
// spine's asset resolver.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display_metrics.h"
#include "fonts.h"
#include "perf_overlay.h"
#include "startup_render_test.h"
#include "kelvra_guest_abi.h"
#include "runtime_driver.h"
#include "sprite_table.h"
#include "state_slots.h"
#include "window.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
};

// The whole renderer output, bars included, as RGBA bytes.
struct Output {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    Rgb at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

// SDL_RenderReadPixels reads the logical viewport while a logical
// presentation is on, so it is switched off for the read and restored after.
Output read_whole_output() {
    SDL_Renderer* r = window_renderer();
    Output out;
    SDL_SetRenderLogicalPresentation(r, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
    SDL_Surface* s = SDL_RenderReadPixels(r, nullptr);
    window_apply_logical_presentation();
    if (s == nullptr) return out;
    SDL_Surface* rgba = SDL_ConvertSurface(s, SDL_PIXELFORMAT_ABGR8888);
    SDL_DestroySurface(s);
    if (rgba == nullptr) return out;
    out.w = rgba->w;
    out.h = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.w) * out.h * 4);
    for (int y = 0; y < out.h; ++y) {
        std::memcpy(&out.rgba[static_cast<size_t>(y) * out.w * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<size_t>(out.w) * 4);
    }
    SDL_DestroySurface(rgba);
    return out;
}

// Paints the whole output, bars included, so that a frame which fails to
// blacken the bars is seen.
void paint_whole_output(Uint8 r, Uint8 g, Uint8 b) {
    SDL_Renderer* renderer = window_renderer();
    SDL_SetRenderLogicalPresentation(renderer, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    SDL_RenderClear(renderer);
    window_apply_logical_presentation();
}

void write_png(const fs::path& file, Uint8 r, Uint8 g, Uint8 b) {
    std::vector<uint8_t> rgba(4 * 4 * 4);
    for (size_t p = 0; p < 16; ++p) {
        rgba[4 * p] = r;
        rgba[4 * p + 1] = g;
        rgba[4 * p + 2] = b;
        rgba[4 * p + 3] = 255;
    }
    SDL_Surface* s = SDL_CreateSurfaceFrom(4, 4, SDL_PIXELFORMAT_ABGR8888, rgba.data(), 16);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(IMG_SavePNG(s, file.string().c_str())) << SDL_GetError();
    SDL_DestroySurface(s);
}

fs::path g_base;  // holds the asset root and a file beside it
fs::path g_root;

class SpineGraphics : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_base = fs::temp_directory_path() / ("kelvra_gfx_wiring_" + std::to_string(getpid()));
        g_root = g_base / "package";
        fs::create_directories(g_root / "assets/fonts");
        fs::create_directories(g_base / "home");
        write_png(g_root / "assets/inside.png", 0, 0, 255);
        write_png(g_base / "outside.png", 255, 0, 0);
        const fs::path fonts = fs::path(KELVRA_SOURCE_DIR) / "assets/fonts";
        const fs::path font = fonts / "VarelaRound-Regular.ttf";
        if (fs::exists(font)) {
            fs::copy_file(font, g_root / "assets/fonts/inside.ttf");
            fs::copy_file(font, g_base / "outside.ttf");
        }
        // The asset root is fixed on first use, once per process.
        setenv("KELVRA_ASSET_ROOT", g_root.c_str(), 1);
        setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("KELVRA_WINDOW_HIDDEN", "1", 1);
        // The game's save goes to a data home of its own.
        setenv("HOME", (g_base / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (g_base / "home").c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(g_base); }

    void SetUp() override {
        HostConfig c{};
        c.width = 1280;
        c.height = 720;
        c.title = "Tobrel Raroz";
        ASSERT_EQ(runtime_init(&c, &kelvra_guest_entries), 0);
        ASSERT_NE(window_renderer(), nullptr);
        ASSERT_STREQ(SDL_GetRendererName(window_renderer()), "software");
    }
    void TearDown() override { runtime_shutdown(); }
};

TEST_F(SpineGraphics, LiveStartShowsTheClearColourInsideTheLetterboxWithBlackBars) {
    // The guest asked for 2000 x 900 in main; in a 1000 x 1000 window the
    // canvas is letterboxed to (0, 275, 1000, 450).
    SDL_Window* window = window_handle();
    ASSERT_TRUE(SDL_SetWindowSize(window, 1000, 1000));
    SDL_SyncWindow(window);
    paint_whole_output(255, 255, 255);
    ASSERT_EQ(runtime_step(), 0);
    EXPECT_EQ(window_presented_frames(), 1u);

    const DisplayMetrics& m = display_state().metrics;
    EXPECT_EQ(m.logical_w, 2000);
    EXPECT_EQ(m.logical_h, 900);
    EXPECT_EQ(m.drawable_w, 1000);
    EXPECT_EQ(m.drawable_h, 1000);
    EXPECT_EQ(m.drawable_viewport.y, 275.0f);
    EXPECT_EQ(m.drawable_viewport.h, 450.0f);

    const Output out = read_whole_output();
    ASSERT_EQ(out.w, 1000);
    ASSERT_EQ(out.h, 1000);
    // Inside: the clear colour (0.8, 0.9, 0.97) as trunc(v * 255) bytes.
    for (int y : {276, 500, 723}) {
        for (int x : {0, 500, 999}) {
            const Rgb p = out.at(x, y);
            EXPECT_EQ(p.r, 204) << x << "," << y;
            EXPECT_EQ(p.g, 229) << x << "," << y;
            EXPECT_EQ(p.b, 247) << x << "," << y;
        }
    }
    // Bars above and below: black, although the output was white before.
    for (int y : {0, 150, 273, 726, 850, 999}) {
        for (int x : {0, 500, 999}) {
            const Rgb p = out.at(x, y);
            EXPECT_EQ(p.r + p.g + p.b, 0) << x << "," << y;
        }
    }
    // The accepted frame carries the display back in its header.
    EXPECT_EQ(gfx_cmd_i32[10], 2000);
    EXPECT_EQ(gfx_cmd_i32[11], 900);
    EXPECT_EQ(gfx_cmd_i32[14], 1000);
    EXPECT_EQ(gfx_cmd_i32[15], 1000);
    EXPECT_EQ(gfx_cmd_i32[20], static_cast<int32_t>(display_state().display_generation));
}

TEST_F(SpineGraphics, GraphicsShutdownReleasesTheWindowAndANewStartCountsFromZero) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(runtime_step(), 0);
    EXPECT_EQ(window_presented_frames(), 3u);
    testing::internal::CaptureStderr();
    runtime_shutdown();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Kelvra graphics shutdown\n"), std::string::npos) << log;
    EXPECT_EQ(window_handle(), nullptr);
    EXPECT_EQ(window_renderer(), nullptr);

    HostConfig c{};
    c.width = 1280;
    c.height = 720;
    c.title = "Tobrel Raroz";
    ASSERT_EQ(runtime_init(&c, &kelvra_guest_entries), 0);
    EXPECT_EQ(window_presented_frames(), 0u);
    ASSERT_EQ(runtime_step(), 0);
    EXPECT_EQ(window_presented_frames(), 1u);
}

TEST_F(SpineGraphics, SpritesAndFontsLoadOnlyFromBelowTheAssetRoot) {
    EXPECT_GT(gfx_load_sprite("assets/inside.png", 8, 8), 0);
    EXPECT_GT(gfx_load_sprite("/assets/inside.png", 9, 9), 0);  // rooted at the package
    const std::string outside = (g_base / "outside.png").string();
    const std::string leaving[] = {"../outside.png",
                                   "assets/../../outside.png",
                                   "assets\\..\\..\\outside.png",
                                   "/assets/../../outside.png",
                                   outside,
                                   "file://" + outside,
                                   "C:/outside.png"};
    for (const std::string& path : leaving) {
        SDL_ClearError();
        EXPECT_EQ(gfx_load_sprite(path.c_str(), 8, 8), 0) << path;
    }
    // A path outside is refused before any file is read.
    EXPECT_STREQ(SDL_GetError(), "Sprite path could not be resolved: C:/outside.png");
    EXPECT_EQ(gfx_live_sprite_count(), 2);

    if (!fs::exists(g_root / "assets/fonts/inside.ttf")) GTEST_SKIP() << "fonts not installed";
    EXPECT_GT(kelvra_load_font("assets/fonts/inside.ttf", 20), 0);
    const std::string outside_font = (g_base / "outside.ttf").string();
    for (const std::string& path : {std::string("../outside.ttf"), std::string("assets/fonts/../../../outside.ttf"),
                                    outside_font}) {
        EXPECT_EQ(kelvra_load_font(path.c_str(), 20), 0) << path;
    }
}

void push_f3(bool repeat) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.windowID = SDL_GetWindowID(window_handle());
    e.key.scancode = SDL_SCANCODE_F3;
    e.key.key = SDLK_F3;
    e.key.down = true;
    e.key.repeat = repeat;
    ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
}

TEST_F(SpineGraphics, F3KeyTogglesTheOverlayAndTheEntriesAreTimed) {
    ASSERT_EQ(runtime_step(), 0);
    EXPECT_FALSE(gfx_overlay_visible());
    testing::internal::CaptureStderr();
    push_f3(false);
    ASSERT_EQ(runtime_step(), 0);
    push_f3(true);  // a key repeat does not toggle
    ASSERT_EQ(runtime_step(), 0);
    ASSERT_EQ(runtime_step(), 0);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("performance HUD on (F3 toggles)\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("performance HUD off"), std::string::npos) << log;
    EXPECT_TRUE(gfx_overlay_visible());
    EXPECT_TRUE(gfx_timing_switch());
    // Every frame presented since the toggle has a record; the host loop's
    // entries were timed and add up with the host part to the frame work.
    EXPECT_EQ(gfx_frame_timing_count(), 3);
    const FrameTiming t = gfx_latest_frame_timing();
    EXPECT_GE(t.tick, 0);
    EXPECT_GE(t.guest_render, 0);
    EXPECT_GE(t.host, 0);
    EXPECT_EQ(t.frame_work, t.tick + t.guest_render + t.host);
    EXPECT_EQ(t.commands, t.lines + t.rects + t.sprites + t.text);

    testing::internal::CaptureStderr();
    push_f3(false);
    ASSERT_EQ(runtime_step(), 0);
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("performance HUD off (F3 toggles)\n"), std::string::npos) << log;
    EXPECT_FALSE(gfx_overlay_visible());
    EXPECT_EQ(gfx_frame_timing_count(), 0);
}

// SDL keeps its own copy of the environment once it has read it.
void set_env(const char* name, const char* value) {
    if (value == nullptr) {
        unsetenv(name);
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), name);
    } else {
        setenv(name, value, 1);
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), name, value, true);
    }
}

bool black_readback(SDL_Renderer*, int32_t, int32_t, uint8_t out[4]) {
    const uint8_t px[4] = {0, 0, 0, 255};
    std::memcpy(out, px, 4);
    return true;
}

TEST_F(SpineGraphics, StartupRenderTestAtGraphicsStart) {
    HostConfig c{};
    c.width = 1280;
    c.height = 720;
    c.title = "Tobrel Raroz";
    struct Case {
        const char* run;
        const char* skip;
        bool black;
        bool starts;
        const char* expect;  // in the log; nullptr: no STARTUP TEST line
    };
    const Case cases[] = {
        {"1", nullptr, false, true, "STARTUP TEST PASSED: SDL rendering verified\n"},
        {nullptr, nullptr, true, true, nullptr},
        {"1", "1", true, true, nullptr},
        {"1", "0", true, false, "=== KELVRA GRAPHICS STARTUP TEST FAILED ===\n"},
    };
    for (const Case& k : cases) {
        runtime_shutdown();
        set_env("KELVRA_RUN_RENDER_TEST", k.run);
        set_env("KELVRA_SKIP_RENDER_TEST", k.skip);
        gfx_set_render_test_readback(k.black ? black_readback : nullptr);
        testing::internal::CaptureStderr();
        const int32_t started = runtime_init(&c, &kelvra_guest_entries);
        const std::string log = testing::internal::GetCapturedStderr();
        set_env("KELVRA_RUN_RENDER_TEST", nullptr);
        set_env("KELVRA_SKIP_RENDER_TEST", nullptr);
        gfx_set_render_test_readback(nullptr);
        EXPECT_EQ(started == 0, k.starts) << log;
        if (k.expect != nullptr) {
            EXPECT_NE(log.find(k.expect), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("STARTUP TEST"), std::string::npos) << log;
        }
        if (k.starts) {
            ASSERT_EQ(runtime_step(), 0);
        } else {
            EXPECT_EQ(window_renderer(), nullptr);
            EXPECT_EQ(window_handle(), nullptr);
            EXPECT_NE(log.find("Error: SDL pixel verification failed: got black [0,0,0,255]. Rendering may not be "
                               "working.\n"),
                      std::string::npos)
                << log;
        }
    }
    // A normal start after a refused one works.
    runtime_shutdown();
    ASSERT_EQ(runtime_init(&c, &kelvra_guest_entries), 0);
    ASSERT_EQ(runtime_step(), 0);
}

}  // namespace
