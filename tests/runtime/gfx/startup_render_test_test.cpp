// The startup render test on a real software renderer, and with read-back
// doubles standing in for renderers that return other byte orders, black,
// or no read-back at all.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "overlay_window.h"
#include "startup_render_test.h"

using namespace overlay_test;

namespace {

// The raw bytes the double hands back. A case picks a byte order by arranging them, so the code
// under test gets no hint which channel is which.
uint8_t g_double_pixel[4];
// False plays a renderer without read-back. The value outlives a test, so SetUp puts it back to
// true.
bool g_double_reads = true;
int g_double_x = -1, g_double_y = -1;

// The position is noted before the failure branch, so a refused read can still be checked for
// where it was aimed.
bool readback_double(SDL_Renderer*, int32_t x, int32_t y, uint8_t out[4]) {
    g_double_x = x;
    g_double_y = y;
    if (!g_double_reads) {
        // This text must turn up in the warning line, which quotes the SDL error after
        // "SDL_RenderReadPixels failed:".
        SDL_SetError("no read-back here");
        return false;
    }
    std::memcpy(out, g_double_pixel, 4);
    return true;
}

class StartupRenderTest : public OverlayWindow {
protected:
    void SetUp() override {
        OverlayWindow::SetUp();
        // Both variables are cleared first, so the environment the tests were started from cannot
        // decide a result.
        set_env("KELVRA_RUN_RENDER_TEST", nullptr);
        set_env("KELVRA_SKIP_RENDER_TEST", nullptr);
        gfx_set_render_test_readback(nullptr);
        g_double_reads = true;
    }
    // The read-back hook and the environment belong to the whole process. Left set, they would
    // reach whatever test runs next.
    void TearDown() override {
        gfx_set_render_test_readback(nullptr);
        set_env("KELVRA_RUN_RENDER_TEST", nullptr);
        set_env("KELVRA_SKIP_RENDER_TEST", nullptr);
        OverlayWindow::TearDown();
    }
    // Leaves g_double_reads alone, so a case that wants a failing read has to set that flag as
    // well.
    void use_double(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        const uint8_t px[4] = {a, b, c, d};
        std::memcpy(g_double_pixel, px, 4);
        gfx_set_render_test_readback(readback_double);
    }
};

TEST_F(StartupRenderTest, TheSoftwareRendererPassesWithMagenta) {
    EXPECT_EQ(gfx_startup_render_test(renderer, kW, kH), 1);
    EXPECT_TRUE(logged("STARTUP TEST PASSED: SDL rendering verified"));
    // SDL reads back ARGB8888, on a little-endian machine the bytes B, G, R, A.
    EXPECT_TRUE(logged("  Test pixel readback: [0]=255 [1]=0 [2]=255 [3]=255 (magenta pattern detected)"));
    const RenderTestReport& r = gfx_render_test_report();
    EXPECT_STREQ(r.renderer_name, "software");
    EXPECT_STREQ(r.info, "SDL3 renderer");
    EXPECT_EQ(r.pixels_tested, 1);
    EXPECT_EQ(r.pixels_correct, 1);
}

// The first case is magenta as the bytes A, R, G, B: 255, 255, 0, 255. The second is magenta in no
// order but is not black either, so it still passes. The third is black although its fourth byte
// is 77, so that byte does not count. In the last the read fails, which gives a warning and a
// pass.
TEST_F(StartupRenderTest, ReadBackDoubles) {
    const struct {
        uint8_t px[4];
        bool reads;
        int32_t result;
        const char* lines[2];
        int correct;
    } cases[] = {
        {{255, 255, 0, 255}, true, 1,
         {"STARTUP TEST PASSED: SDL rendering verified",
          "  Test pixel readback: [0]=255 [1]=255 [2]=0 [3]=255 (magenta pattern detected)"}, 1},
        {{10, 200, 30, 255}, true, 1,
         {"STARTUP TEST PASSED: SDL rendering verified (unexpected format)",
          "  Test pixel readback: [0]=10 [1]=200 [2]=30 [3]=255"}, 1},
        {{0, 0, 0, 77}, true, 0,
         {"STARTUP TEST FAILED: SDL pixel verification failed: got black [0,0,0,77]. Rendering may not be working.",
          "  SDL_Renderer: software"}, 0},
        {{0, 0, 0, 0}, false, 1,
         {"STARTUP TEST WARNING: SDL_RenderReadPixels failed: no read-back here",
          "STARTUP TEST PASSED: SDL renderer works (readback not available)"}, 0},
    };
    for (const auto& c : cases) {
        g_log.clear();
        use_double(c.px[0], c.px[1], c.px[2], c.px[3]);
        g_double_reads = c.reads;
        // Odd sizes pin the rounding of the centre: 301 / 2 = 150 and 99 / 2 = 49 in integer
        // division.
        EXPECT_EQ(gfx_startup_render_test(renderer, 301, 99), c.result) << c.lines[0];
        EXPECT_EQ(g_double_x, 150);
        EXPECT_EQ(g_double_y, 49);
        for (const char* line : c.lines) EXPECT_TRUE(logged(line)) << line;
        // The log was cleared for this case, so a count of two rules out any line beyond the
        // expected pair.
        EXPECT_EQ(g_log.size(), 2u) << c.lines[0];
        // A failed read counts as no pixel tested, even though the result is 1.
        EXPECT_EQ(gfx_render_test_report().pixels_tested, c.reads ? 1 : 0);
        EXPECT_EQ(gfx_render_test_report().pixels_correct, c.correct);
    }
}

// The run variable asks with any value here but "0", so "yes" works too. A skip of "1" wins over
// it, while a skip of "0" does not count as set.
TEST_F(StartupRenderTest, WhenItRuns) {
    const struct {
        const char* run;
        const char* skip;
        bool asked;
    } cases[] = {{nullptr, nullptr, false}, {"1", nullptr, true},  {"0", nullptr, false}, {"yes", nullptr, true},
                 {"1", "1", false},         {"1", "0", true},      {nullptr, "1", false}, {"0", "0", false}};
    for (const auto& c : cases) {
        set_env("KELVRA_RUN_RENDER_TEST", c.run);
        set_env("KELVRA_SKIP_RENDER_TEST", c.skip);
        EXPECT_EQ(gfx_render_test_asked(), c.asked) << (c.run ? c.run : "-") << " " << (c.skip ? c.skip : "-");
    }
    // Not asked: nothing runs, even with a renderer that draws black.
    use_double(0, 0, 0, 255);
    set_env("KELVRA_RUN_RENDER_TEST", "1");
    set_env("KELVRA_SKIP_RENDER_TEST", "1");
    g_log.clear();
    // True here means "nothing wrong", not "tested": the black double would have made a real run
    // fail and log.
    EXPECT_TRUE(gfx_run_startup_render_test(renderer, kW, kH));
    EXPECT_TRUE(g_log.empty());
}

TEST_F(StartupRenderTest, APassClearsTheWindowToBlack) {
    // The window starts white, so black pixels afterwards can come only from the run and not from
    // an untouched target.
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    set_env("KELVRA_RUN_RENDER_TEST", "1");
    EXPECT_TRUE(gfx_run_startup_render_test(renderer, kW, kH));
    const std::vector<Pixel> img = read_back();
    ASSERT_EQ(img.size(), static_cast<size_t>(kW * kH));
    for (const auto& xy : {std::pair{0, 0}, std::pair{160, 90}, std::pair{319, 179}}) {
        const Pixel p = at(img, xy.first, xy.second);
        // Colour channels are not negative, so their sum is 0 only when each is 0. Alpha is left
        // out.
        EXPECT_EQ(p.r + p.g + p.b, 0) << xy.first << "," << xy.second;
    }
}

TEST_F(StartupRenderTest, ABlackRendererWritesTheFailureBlock) {
    use_double(0, 0, 0, 255);
    set_env("KELVRA_RUN_RENDER_TEST", "1");
    // Capturing has to start before the run, since the block goes to stderr and not to the SDL
    // log.
    testing::internal::CaptureStderr();
    const bool passed = gfx_run_startup_render_test(renderer, kW, kH);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(passed);
    const std::string block =
        "\n"
        "=== KELVRA GRAPHICS STARTUP TEST FAILED ===\n"
        "Error: SDL pixel verification failed: got black [0,0,0,255]. Rendering may not be working.\n"
        "\n"
        "Diagnostics:\n"
        "  Mode: SDL Renderer\n"
        "  Renderer: software\n"
        "  Info: SDL3 renderer\n"
        "  Pixels Tested: 1\n"
        "  Pixels Correct: 0\n"
        "\n"
        "Possible causes:\n"
        "  - Running in a headless environment without display\n"
        "  - GPU driver not properly installed\n"
        "  - Remote desktop or virtual machine without GPU passthrough\n"
        "  - Incompatible graphics hardware\n"
        "\n"
        "To disable this test, unset: KELVRA_RUN_RENDER_TEST (or set to 0)\n"
        "================================================\n"
        "\n";
    // The whole output is compared, so a changed blank line or an extra message fails the test as
    // well.
    EXPECT_EQ(err, block);
}

}  // namespace
