// The window's presentation under a real X server with a real window
// manager: maximised, fullscreen, windowed, started minimised or hidden, and
// resized from outside. The runtime runs with a small test guest that posts
// its window requests through the host request slots and keeps the lanes it
// receives. What the window manager did is read back from the X server on a
// connection of our own, not from the window system layer under test.
//
// Run by window_manager_test.sh, which starts Xvfb (1600 x 1200) and the
// window manager; the screen size is passed in KELVRA_TEST_SCREEN.
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "display_metrics.h"
#include "frame_record.h"
#include "runtime_driver.h"
#include "window.h"
#include "x11_window_state.h"

namespace {

// ---- the test guest -------------------------------------------------------

int32_t g_i32[768];
float g_f32[64];
int32_t g_cmd_i32[67888];
float g_cmd_f32[146564];
uint8_t g_cmd_u8[65536];
int32_t g_req_seq, g_req_flags, g_req_w, g_req_h;
// The lanes as the guest's last tick received them.
int32_t g_seen_i32[768];
float g_seen_f32[64];
int g_ticks;

void guest_register_state() {
    bind_i32_collection(name_hash("host_i32"), 0, g_i32, 768);
    bind_f32_collection(name_hash("host_f32"), 0, g_f32, 64);
    bind_i32_collection(name_hash("gfx_cmd_i32"), 0, g_cmd_i32, 67888);
    bind_f32_collection(name_hash("gfx_cmd_f32"), 0, g_cmd_f32, 146564);
    bind_u8_collection(name_hash("gfx_cmd_u8"), 0, g_cmd_u8, 65536);
    bind_i32_scalar(name_hash("host_req_seq"), &g_req_seq);
    bind_i32_scalar(name_hash("host_req_flags"), &g_req_flags);
    bind_i32_scalar(name_hash("host_req_window_w_px"), &g_req_w);
    bind_i32_scalar(name_hash("host_req_window_h_px"), &g_req_h);
}
int32_t guest_main() { return 0; }
int32_t guest_tick() {
    std::memcpy(g_seen_i32, g_i32, sizeof g_seen_i32);
    std::memcpy(g_seen_f32, g_f32, sizeof g_seen_f32);
    ++g_ticks;
    return 0;
}
// An empty, complete frame (magic, contract version 8, complete flag).
int32_t guest_render() {
    g_cmd_i32[0] = 0x47584631;
    g_cmd_i32[1] = 8;
    g_cmd_i32[2] = 2;
    return 0;
}
const GuestEntries kEntries = {guest_register_state, guest_main, guest_tick, guest_render};

// The guest asks for something: new sequence number, flags and size.
void post(int32_t flags, int32_t w, int32_t h) {
    g_req_flags = flags;
    g_req_w = w;
    g_req_h = h;
    ++g_req_seq;
}

// ---- the X server, seen from our own connection ---------------------------

int g_screen_w = 0, g_screen_h = 0;

uint64_t x_window() {
    const SDL_PropertiesID props = SDL_GetWindowProperties(window_handle());
    return static_cast<uint64_t>(SDL_GetNumberProperty(props, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
}
X11WindowState x_state() { return x11_window_state(x_window()); }

// ---- running the runtime ----------------------------------------------------

// Runs steps until `done` holds (at most `cap` steps); false when it never did.
bool step_until(const std::function<bool()>& done, int cap = 400) {
    for (int i = 0; i < cap; ++i) {
        if (done()) return true;
        if (runtime_step() != 0) return false;
        SDL_Delay(5);
    }
    return done();
}

// Runs `steps` steps.
void run_steps(int steps) {
    for (int i = 0; i < steps; ++i) ASSERT_EQ(runtime_step(), 0);
}

// Environment switches are read through SDL, which keeps its own copy of
// the environment: both are set.
void set_switch(const char* name, const char* value) {
    setenv(name, value, 1);
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), name, value, true);
}
void clear_switch(const char* name) {
    unsetenv(name);
    SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), name);
}

bool has_line(const std::string& log, const std::string& line) {
    return ("\n" + log).find("\n" + line + "\n") != std::string::npos;
}

class WindowManager : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        x11_open();
        const char* screen = std::getenv("KELVRA_TEST_SCREEN");
        if (screen != nullptr) std::sscanf(screen, "%dx%d", &g_screen_w, &g_screen_h);
        // The window manager starts beside us: wait for it to announce itself.
        for (int i = 0; i < 200 && !x11_window_manager_running(); ++i) SDL_Delay(50);
    }
    static void TearDownTestSuite() {
        x11_close();
    }
    void SetUp() override {
        ASSERT_TRUE(x11_open()) << "no X display";
        ASSERT_GT(g_screen_w, 0) << "KELVRA_TEST_SCREEN not set";
        ASSERT_TRUE(x11_window_manager_running()) << "no window manager on the display";
        clear_switch("KELVRA_WINDOW_HIDDEN");
        clear_switch("KELVRA_WINDOW_START_MINIMIZED");
        clear_switch("KELVRA_RECORDING_PRESENTATION");
        set_switch("KELVRA_CONSOLE_START_MINIMIZED", "0");
        std::memset(g_seen_i32, 0, sizeof g_seen_i32);
        std::memset(g_seen_f32, 0, sizeof g_seen_f32);
        g_req_seq = g_req_flags = g_req_w = g_req_h = 0;
        g_ticks = 0;
    }
    void TearDown() override {
        runtime_shutdown();
        clear_switch("KELVRA_WINDOW_HIDDEN");
        clear_switch("KELVRA_WINDOW_START_MINIMIZED");
    }

    // Starts the runtime (1280 x 720, like the game) and keeps what it logged.
    void start() {
        HostConfig c{};
        c.width = 1280;
        c.height = 720;
        c.title = "window manager test";
        testing::internal::CaptureStderr();
        const int32_t status = runtime_init(&c, &kEntries);
        start_log_ = testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, 0) << start_log_;
        ASSERT_NE(x_window(), 0u);
        ASSERT_TRUE(x11_work_area(work_area_));
    }

    // Posts a request, runs the step that acts on it, and returns its log.
    std::string request(int32_t flags, int32_t w, int32_t h) {
        post(flags, w, h);
        testing::internal::CaptureStderr();
        const int32_t status = runtime_step();
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0) << log;
        return log;
    }

    std::string start_log_;
    int32_t work_area_[4] = {};
};

// The window manager maximises the new window: with its frame it fills the
// work area, and the first record tells the guest the maximised size.
TEST_F(WindowManager, TheWindowStartsMaximised) {
    start();
    const X11WindowState x = x_state();
    EXPECT_TRUE(x.maximised);
    EXPECT_FALSE(x.fullscreen);
    EXPECT_TRUE(x.viewable);
    EXPECT_EQ(x.wm_state, 1) << "normal state";
    ASSERT_TRUE(x.has_frame);
    EXPECT_EQ(x.frame_left + x.width + x.frame_right, work_area_[2]);
    EXPECT_EQ(x.frame_top + x.height + x.frame_bottom, work_area_[3]);
    EXPECT_EQ(work_area_[2], g_screen_w) << "no panels: the work area is the screen";
    EXPECT_EQ(work_area_[3], g_screen_h);

    // 1280 x 720 in a window as wide as the screen (1600) and nearly as tall:
    // the width limits, so the scale is 1600 / 1280; one refresh so far.
    char line[256];
    std::snprintf(line, sizeof line,
                  "Kelvra display metrics: logical=1280x720 native=%dx%d drawable=%dx%d scale=1.250 "
                  "display_scale=1.000 display_generation=1 density_generation=1",
                  x.width, x.height, x.width, x.height);
    EXPECT_TRUE(has_line(start_log_, line)) << line << "\n" << start_log_;

    run_steps(1);
    EXPECT_EQ(g_seen_i32[kLaneNativeWidth], x.width);
    EXPECT_EQ(g_seen_i32[kLaneNativeHeight], x.height);
    EXPECT_EQ(g_seen_i32[kLaneDrawableWidth], x.width) << "no pixel scaling under Xvfb";
    EXPECT_EQ(g_seen_i32[kLaneDrawableHeight], x.height);
    EXPECT_EQ(g_seen_i32[kLaneScreenWidth], g_screen_w);
    EXPECT_EQ(g_seen_i32[kLaneScreenHeight], g_screen_h);
    EXPECT_EQ(g_seen_i32[kLaneMinimised], 0);
    EXPECT_EQ(g_seen_i32[kLaneDisplayGeneration], 1);
    EXPECT_EQ(g_seen_f32[kLaneLogicalWidth], 1280.0f);
    EXPECT_EQ(g_seen_f32[kLaneContentScale], 1.25f);
}

// Windowed at a size, then maximised again at a new logical size.
TEST_F(WindowManager, WindowedAndMaximisedRequests) {
    start();
    ASSERT_TRUE(x_state().maximised);
    run_steps(1);
    ASSERT_EQ(g_seen_i32[kLaneDisplayGeneration], 1);

    std::string log = request(1, 1000, 600);
    X11WindowState x = x_state();
    EXPECT_FALSE(x.maximised) << "a windowed request restores the maximised window";
    EXPECT_EQ(x.width, 1000);
    EXPECT_EQ(x.height, 600);
    // Leaving fullscreen succeeds (there was none to leave), then the window
    // is sized. One change of the display; the density goes from 1600/1280
    // to 1000/1000.
    EXPECT_TRUE(has_line(log, "Kelvra window presentation: mode=windowed")) << log;
    EXPECT_TRUE(has_line(log,
                         "Kelvra window presentation: mode=windowed logical=1000x600 native=1000x600 "
                         "drawable=1000x600 display_scale=1.000 display_generation=2 density_generation=2"))
        << log;
    run_steps(1);
    EXPECT_EQ(g_seen_i32[kLaneNativeWidth], 1000);
    EXPECT_EQ(g_seen_i32[kLaneNativeHeight], 600);
    EXPECT_EQ(g_seen_i32[kLaneResized], 1);
    EXPECT_EQ(g_seen_i32[kLaneFlags] & 8, 8) << "resized bit";
    EXPECT_EQ(g_seen_i32[kLaneDisplayGeneration], 2);
    EXPECT_EQ(g_seen_i32[kLaneDensityGeneration], 2);
    EXPECT_EQ(g_seen_f32[kLaneLogicalWidth], 1000.0f);
    run_steps(1);
    EXPECT_EQ(g_seen_i32[kLaneResized], 0) << "the flag is cleared once read";
    EXPECT_EQ(g_seen_i32[kLaneDisplayGeneration], 2) << "nothing changed";

    log = request(4, 1400, 800);
    x = x_state();
    EXPECT_TRUE(x.maximised);
    // 1400 x 800 is limited by the width (1600 / 1400 = 8 / 7), a new
    // density. The bounds are the window plus the frame the window manager
    // announces, which may still be the old frame right after the change;
    // they are pinned exactly in MaximisingAMaximisedWindow.
    char prefix[160], suffix[160];
    std::snprintf(prefix, sizeof prefix,
                  "Kelvra window presentation: mode=maximized logical=1400x800 native=%dx%d drawable=%dx%d bounds=",
                  x.width, x.height, x.width, x.height);
    std::snprintf(suffix, sizeof suffix,
                  " usable=%dx%d display_scale=1.000 display_generation=3 density_generation=3", work_area_[2],
                  work_area_[3]);
    const size_t at = log.find(prefix);
    ASSERT_NE(at, std::string::npos) << prefix << "\n" << log;
    int bounds_w = 0, bounds_h = 0, used = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at + std::strlen(prefix), "%dx%d%n", &bounds_w, &bounds_h, &used), 2);
    EXPECT_GE(bounds_w, x.width);
    EXPECT_GT(bounds_h, x.height) << "the frame has a title bar";
    EXPECT_EQ(log.compare(at + std::strlen(prefix) + static_cast<size_t>(used), std::strlen(suffix), suffix), 0)
        << suffix << "\n" << log;
    run_steps(1);
    EXPECT_EQ(g_seen_i32[kLaneNativeWidth], x.width);
    EXPECT_EQ(g_seen_i32[kLaneNativeHeight], x.height);
    EXPECT_EQ(g_seen_i32[kLaneResized], 1);
    EXPECT_EQ(g_seen_i32[kLaneDisplayGeneration], 3);
    EXPECT_EQ(g_seen_f32[kLaneLogicalWidth], 1400.0f);
    EXPECT_EQ(g_seen_f32[kLaneLogicalHeight], 800.0f);
}

// Asked to maximise while maximised, the window keeps its place; the bounds
// (window plus frame) are the work area the window manager announces.
TEST_F(WindowManager, MaximisingAMaximisedWindow) {
    start();
    // The frame of a maximised window has no side borders: wait until the
    // window system has seen the window manager's final frame.
    ASSERT_TRUE(step_until([] {
        const X11WindowState x = x_state();
        int top = -1, left = -1, bottom = -1, right = -1;
        SDL_GetWindowBordersSize(window_handle(), &top, &left, &bottom, &right);
        return x.maximised && x.has_frame && top == x.frame_top && left == x.frame_left &&
               bottom == x.frame_bottom && right == x.frame_right;
    }));
    const int32_t generation = static_cast<int32_t>(display_state().display_generation);
    const std::string log = request(4, 1600, 900);
    const X11WindowState x = x_state();
    EXPECT_TRUE(x.maximised);
    // 1600 x 900 in 1600 x (1200 - title bar): limited by the width, 1 / 1.
    char line[320];
    std::snprintf(line, sizeof line,
                  "Kelvra window presentation: mode=maximized logical=1600x900 native=%dx%d drawable=%dx%d "
                  "bounds=%dx%d usable=%dx%d display_scale=1.000 display_generation=%d density_generation=2",
                  x.width, x.height, x.width, x.height, work_area_[2], work_area_[3], work_area_[2], work_area_[3],
                  generation + 1);
    EXPECT_TRUE(has_line(log, line)) << line << "\n" << log;
}

// Fullscreen covers the whole screen without a frame; a windowed request
// leaves it; a maximise request leaves it too. Flags 6 ask for fullscreen
// only: the logical size of bit 4 is not taken.
TEST_F(WindowManager, FullscreenAndBack) {
    start();
    run_steps(1);
    const int32_t generation = g_seen_i32[kLaneDisplayGeneration];

    std::string log = request(6, 1400, 800);
    X11WindowState x = x_state();
    EXPECT_TRUE(x.fullscreen);
    EXPECT_FALSE(x.maximised);
    EXPECT_EQ(x.x, 0);
    EXPECT_EQ(x.y, 0);
    EXPECT_EQ(x.width, g_screen_w);
    EXPECT_EQ(x.height, g_screen_h);
    EXPECT_NE(SDL_GetWindowFlags(window_handle()) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_TRUE(has_line(log, "Kelvra window presentation: mode=fullscreen")) << log;
    EXPECT_EQ(log.find("mode=maximized"), std::string::npos) << log;
    run_steps(1);
    EXPECT_EQ(g_seen_i32[kLaneNativeWidth], g_screen_w);
    EXPECT_EQ(g_seen_i32[kLaneNativeHeight], g_screen_h);
    EXPECT_EQ(g_seen_i32[kLaneResized], 1);
    EXPECT_EQ(g_seen_i32[kLaneDisplayGeneration], generation + 1);
    EXPECT_EQ(g_seen_f32[kLaneLogicalWidth], 1280.0f) << "bit 4's size is not taken";

    log = request(1, 1000, 600);
    x = x_state();
    EXPECT_FALSE(x.fullscreen);
    EXPECT_FALSE(x.maximised);
    EXPECT_EQ(x.width, 1000);
    EXPECT_EQ(x.height, 600);
    EXPECT_EQ(SDL_GetWindowFlags(window_handle()) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_TRUE(has_line(log, "Kelvra window presentation: mode=windowed")) << log;
    EXPECT_NE(log.find("Kelvra window presentation: mode=windowed logical=1000x600 native=1000x600 drawable=1000x600 "),
              std::string::npos)
        << log;
    run_steps(1);
    EXPECT_EQ(g_seen_i32[kLaneNativeWidth], 1000);
    EXPECT_EQ(g_seen_i32[kLaneNativeHeight], 600);

    request(2, 0, 0);
    ASSERT_TRUE(x_state().fullscreen);
    log = request(4, 1400, 800);
    x = x_state();
    EXPECT_FALSE(x.fullscreen) << "maximising leaves fullscreen first";
    EXPECT_TRUE(x.maximised);
    EXPECT_NE(log.find("Kelvra window presentation: mode=maximized logical=1400x800 "), std::string::npos) << log;
}

// KELVRA_WINDOW_START_MINIMIZED: the window manager iconifies the window and
// the guest is told; a windowed request brings it back.
TEST_F(WindowManager, StartMinimisedSwitch) {
    set_switch("KELVRA_WINDOW_START_MINIMIZED", "0");
    start();
    EXPECT_EQ(x_state().wm_state, 1) << "\"0\" is off";
    run_steps(1);
    EXPECT_EQ(g_seen_i32[kLaneMinimised], 0);
    runtime_shutdown();

    set_switch("KELVRA_WINDOW_START_MINIMIZED", "1");
    start();
    X11WindowState x = x_state();
    EXPECT_EQ(x.wm_state, 3) << "iconic";
    EXPECT_FALSE(x.viewable);
    run_steps(1);
    EXPECT_EQ(g_seen_i32[kLaneMinimised], 1) << "the first record already says so";
    EXPECT_EQ(g_seen_i32[kLaneFlags] & 4, 4);

    request(1, 1000, 600);
    x = x_state();
    EXPECT_EQ(x.wm_state, 1) << "restored";
    EXPECT_TRUE(x.viewable);
    EXPECT_EQ(x.width, 1000);
    EXPECT_EQ(x.height, 600);
    EXPECT_TRUE(step_until([] { return g_ticks > 0 && g_seen_i32[kLaneMinimised] == 0; }))
        << "the guest learns that the window is back";
    EXPECT_EQ(g_seen_i32[kLaneFlags] & 4, 0);
}

// KELVRA_WINDOW_HIDDEN: the window is never shown, so the window manager
// never takes it; requests change its size but do not show it.
TEST_F(WindowManager, HiddenSwitch) {
    set_switch("KELVRA_WINDOW_HIDDEN", "0");
    start();
    EXPECT_TRUE(x_state().viewable) << "\"0\" is off";
    runtime_shutdown();

    set_switch("KELVRA_WINDOW_HIDDEN", "1");
    start();
    X11WindowState x = x_state();
    EXPECT_FALSE(x.viewable);
    EXPECT_EQ(x.wm_state, -1) << "never managed";
    EXPECT_EQ(x.width, 1280) << "not maximised: the window manager never saw it";
    EXPECT_EQ(x.height, 720);
    run_steps(1);
    EXPECT_EQ(g_seen_i32[kLaneMinimised], 0) << "hidden is not minimised";
    EXPECT_EQ(g_seen_i32[kLaneNativeWidth], 1280);

    request(1, 1000, 600);
    x = x_state();
    EXPECT_FALSE(x.viewable);
    EXPECT_EQ(x.width, 1000);
    EXPECT_EQ(x.height, 600);
    for (const int32_t flags : {4, 2, 8}) {
        request(flags, 900, 500);
        run_steps(2);
        EXPECT_FALSE(x_state().viewable) << flags;
        EXPECT_EQ(x_state().wm_state, -1) << flags;
    }
}

// The window resized and moved from outside: the display generation grows
// once, the guest sees the resized flag for one record, and the viewport and
// safe area follow (2000 x 900 in 1000 x 1000 is (0, 275, 1000, 450)).
TEST_F(WindowManager, ResizedAndMovedFromOutside) {
    start();
    request(1, 1000, 600);
    request(8, 2000, 900);  // the logical size only
    run_steps(2);
    ASSERT_EQ(g_seen_i32[kLaneResized], 0);
    ASSERT_EQ(g_seen_f32[kLaneLogicalWidth], 2000.0f);
    const int32_t generation = g_seen_i32[kLaneDisplayGeneration];

    x11_move_resize(x_window(), 100, 100, 1000, 1000);
    ASSERT_TRUE(step_until([] { return g_seen_i32[kLaneNativeHeight] == 1000; }));
    X11WindowState x = x_state();
    ASSERT_EQ(x.width, 1000);
    ASSERT_EQ(x.height, 1000);
    ASSERT_LE(x.y + x.height, g_screen_h) << "wholly on the screen";
    EXPECT_EQ(g_seen_i32[kLaneNativeWidth], 1000);
    EXPECT_EQ(g_seen_i32[kLaneResized], 1);
    EXPECT_EQ(g_seen_i32[kLaneDisplayGeneration], generation + 1);
    const DisplayMetrics& m = display_state().metrics;
    EXPECT_EQ(m.viewport.x, 0.0f);
    EXPECT_EQ(m.viewport.y, 275.0f);
    EXPECT_EQ(m.viewport.w, 1000.0f);
    EXPECT_EQ(m.viewport.h, 450.0f);
    EXPECT_EQ(g_seen_f32[kLaneSafeX], 0.0f);
    EXPECT_EQ(g_seen_f32[kLaneSafeY], 0.0f);
    EXPECT_EQ(g_seen_f32[kLaneSafeWidth], 2000.0f);
    EXPECT_EQ(g_seen_f32[kLaneSafeHeight], 900.0f);
    run_steps(1);
    EXPECT_EQ(g_seen_i32[kLaneResized], 0);
    EXPECT_EQ(g_seen_i32[kLaneDisplayGeneration], generation + 1);

    // Half off the right edge: only the visible columns are safe. The
    // canvas is 2 logical units per window unit across.
    x11_move_resize(x_window(), 1100, 100, 1000, 1000);
    ASSERT_TRUE(step_until([] { return g_seen_f32[kLaneSafeWidth] < 2000.0f; }));
    x = x_state();
    ASSERT_GT(x.x, g_screen_w - 1000);
    const float visible = static_cast<float>(g_screen_w - x.x);
    EXPECT_EQ(g_seen_f32[kLaneSafeX], 0.0f);
    EXPECT_EQ(g_seen_f32[kLaneSafeWidth], 2.0f * visible);
    EXPECT_EQ(g_seen_f32[kLaneSafeY], 0.0f);
    EXPECT_EQ(g_seen_f32[kLaneSafeHeight], 900.0f);
    EXPECT_EQ(g_seen_i32[kLaneResized], 1) << "the safe area changed";
    EXPECT_EQ(g_seen_i32[kLaneDisplayGeneration], generation + 2);
}

}  // namespace
