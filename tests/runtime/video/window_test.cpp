// The window module makes the window and its renderer and is the one that
// destroys them: graphics, handed both, draws on them and lets them be.
#include "window.h"

#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gfx_context.h"
#include "gfx_submit.h"
#include "host_context.h"
#include "host_report.h"

namespace {

// GoogleTest runs TearDown even when an ASSERT leaves the body early, so a window made by a failed
// test does not reach the next one.
class Window : public ::testing::Test {
protected:
    void SetUp() override { setenv("KELVRA_WINDOW_HIDDEN", "1", 1); }
    void TearDown() override {
        // This also runs after a body that destroyed its window already or never got one, so
        // window_destroy must accept having nothing to destroy.
        window_destroy();
        // Hints are process-wide: without the reset, the driver name forced below would stop later
        // tests from starting video.
        SDL_ResetHint(SDL_HINT_VIDEO_DRIVER);
    }
};

TEST_F(Window, GraphicsShutdownLeavesTheWindowToItsMaker) {
    ASSERT_EQ(window_create(320, 200, "window test"), 1) << host_last_failure();
    SDL_Window* window = window_handle();
    SDL_Renderer* renderer = window_renderer();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(renderer, nullptr);
    // The id is taken while the window surely exists; looking it up later asks SDL itself, where
    // window_handle() only shows what the module still holds.
    const SDL_WindowID id = SDL_GetWindowID(window);
    gfx_attach(window, renderer);

    gfx_shutdown();
    EXPECT_EQ(window_handle(), window);
    EXPECT_EQ(SDL_GetWindowFromID(id), window) << "the window outlives graphics";
    EXPECT_EQ(SDL_GetRenderer(window), renderer) << "so does its renderer";
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "graphics does not stop the window system";

    window_destroy();
    EXPECT_EQ(window_handle(), nullptr);
    EXPECT_EQ(window_renderer(), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the maker stops the window system after its window";
}

TEST_F(Window, AWindowSystemThatCannotStartIsRecordedAsAWindowFailure) {
    // Override priority makes the hint win even over a driver chosen in the environment.
    ASSERT_TRUE(SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, "no_such_driver", SDL_HINT_OVERRIDE));
    testing::internal::CaptureStderr();
    EXPECT_EQ(window_create(320, 200, "window test"), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(window_handle(), nullptr);
    EXPECT_EQ(host_last_failure_status(), kStatusWindowFailed);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(host_last_failure()).rfind("SDL initialization failed: ", 0), 0u) << host_last_failure();
    EXPECT_NE(log.find("SDL_Init failed: "), std::string::npos) << log;
}

}  // namespace
