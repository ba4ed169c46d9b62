// The runtime driver on the dummy video driver with a small test guest that
// registers its own buffers and request slots.
#include "runtime_driver.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "display_metrics.h"
#include "frame_record.h"
#include "gfx_context.h"
#include "input_events.h"
#include "window.h"

namespace {

int32_t g_i32[768];
float g_f32[64];
int32_t g_cmd_i32[67888];
float g_cmd_f32[146564];
uint8_t g_cmd_u8[65536];
int32_t g_req_seq, g_req_flags, g_req_w, g_req_h;

int32_t g_main_code, g_tick_code, g_render_code;
int g_main_calls, g_tick_calls, g_render_calls;
int32_t g_seen_quit_lane;
bool g_short_host_i32;

void reset_guest() {
    g_main_code = g_tick_code = g_render_code = 0;
    g_main_calls = g_tick_calls = g_render_calls = 0;
    g_req_seq = g_req_flags = g_req_w = g_req_h = 0;
    g_seen_quit_lane = -1;
    g_short_host_i32 = false;
}

void test_register_state() {
    bind_i32_collection(name_hash("host_i32"), 0, g_i32, g_short_host_i32 ? 767 : 768);
    bind_f32_collection(name_hash("host_f32"), 0, g_f32, 64);
    bind_i32_collection(name_hash("gfx_cmd_i32"), 0, g_cmd_i32, 67888);
    bind_f32_collection(name_hash("gfx_cmd_f32"), 0, g_cmd_f32, 146564);
    bind_u8_collection(name_hash("gfx_cmd_u8"), 0, g_cmd_u8, 65536);
    bind_i32_scalar(name_hash("host_req_seq"), &g_req_seq);
    bind_i32_scalar(name_hash("host_req_flags"), &g_req_flags);
    bind_i32_scalar(name_hash("host_req_window_w_px"), &g_req_w);
    bind_i32_scalar(name_hash("host_req_window_h_px"), &g_req_h);
}
int32_t test_main() {
    ++g_main_calls;
    return g_main_code;
}
int32_t test_tick() {
    ++g_tick_calls;
    g_seen_quit_lane = g_i32[kLaneQuit];
    return g_tick_code;
}
// Writes the header of an empty, complete frame (magic 0x47584631, version
// 8, complete flag) so that graphics accepts and presents it.
int32_t test_render() {
    ++g_render_calls;
    g_cmd_i32[0] = 0x47584631;
    g_cmd_i32[1] = 8;
    g_cmd_i32[2] = 2;
    return g_render_code;
}

const GuestEntries kEntries = {test_register_state, test_main, test_tick, test_render};

HostConfig live_config() {
    HostConfig c{};
    c.width = 640;
    c.height = 360;
    c.title = "runtime test";
    return c;
}

class RuntimeDriver : public ::testing::Test {
protected:
    void SetUp() override {
        reset_guest();
        setenv("KELVRA_WINDOW_HIDDEN", "1", 1);
    }
    void TearDown() override { runtime_shutdown(); }
};

TEST_F(RuntimeDriver, RejectsBadConfigurationBeforeAnyWindow) {
    HostConfig c = live_config();
    c.width = 0;
    EXPECT_EQ(runtime_init(&c, &kEntries), -1);
    c = live_config();
    c.replay_length = 5;  // length without bytes
    EXPECT_EQ(runtime_init(&c, &kEntries), -1);
    c = live_config();
    const uint8_t bytes[1] = {'{'};
    c.replay_bytes = bytes;
    c.replay_length = 1;  // replay bytes without identity, layout and snapshot operations
    EXPECT_EQ(runtime_init(&c, &kEntries), -1);
    GuestEntries missing = kEntries;
    missing.render = nullptr;
    c = live_config();
    EXPECT_EQ(runtime_init(&c, &missing), -1);
    EXPECT_EQ(runtime_init(&c, nullptr), -1);
    EXPECT_EQ(g_main_calls, 0);
    EXPECT_EQ(window_handle(), nullptr);
    EXPECT_EQ(runtime_step(), -2) << "not initialised";
}

TEST_F(RuntimeDriver, InitTwiceIsRefused) {
    const HostConfig c = live_config();
    ASSERT_EQ(runtime_init(&c, &kEntries), 0);
    EXPECT_EQ(g_main_calls, 1);
    EXPECT_EQ(runtime_init(&c, &kEntries), -3);
    EXPECT_EQ(g_main_calls, 1) << "the second init changes nothing";
    EXPECT_EQ(runtime_step(), 0);
}

TEST_F(RuntimeDriver, StepRunsTickThenRenderAndFillsTheLanes) {
    const HostConfig c = live_config();
    ASSERT_EQ(runtime_init(&c, &kEntries), 0);
    ASSERT_EQ(runtime_step(), 0);
    const int32_t first_index = g_i32[kLaneTickIndex];
    for (int i = 0; i < 2; ++i) ASSERT_EQ(runtime_step(), 0);
    EXPECT_EQ(g_tick_calls, 3);
    EXPECT_EQ(g_render_calls, 3);
    EXPECT_EQ(g_i32[kLaneVersion], 4);
    EXPECT_EQ(g_i32[kLaneTickIndex], first_index + 2) << "one more per record";
    EXPECT_EQ(g_f32[kLaneLogicalWidth], 640.0f);
    EXPECT_EQ(g_seen_quit_lane, 0);
    EXPECT_EQ(runtime_entry_stage(), 3);
    EXPECT_EQ(window_presented_frames(), 3u);
}

TEST_F(RuntimeDriver, MainAskingToStopLeavesTheLoopUnrun) {
    g_main_code = 5;
    const HostConfig c = live_config();
    EXPECT_EQ(runtime_init(&c, &kEntries), 1);
    EXPECT_EQ(runtime_entry_code(), 5);
    EXPECT_EQ(runtime_entry_stage(), 1);
    EXPECT_NE(window_handle(), nullptr) << "the window stays until shutdown";
    runtime_shutdown();
    EXPECT_EQ(window_handle(), nullptr);
    EXPECT_EQ(runtime_entry_code(), 0);
}

TEST_F(RuntimeDriver, EntryCodesStopWithTheirStage) {
    struct Case {
        int32_t* code;
        int32_t stage;
    };
    for (const Case& c : {Case{&g_tick_code, 2}, Case{&g_render_code, 3}}) {
        reset_guest();
        *c.code = 7;
        const HostConfig config = live_config();
        ASSERT_EQ(runtime_init(&config, &kEntries), 0);
        EXPECT_EQ(runtime_step(), 1);
        EXPECT_EQ(runtime_entry_code(), 7);
        EXPECT_EQ(runtime_entry_stage(), c.stage);
        EXPECT_EQ(g_render_calls, c.stage == 3 ? 1 : 0);
        runtime_shutdown();
    }
}

// In live play a quit stops the loop before any frame is drawn, but the
// guest first gets one tick that carries the quit flag, so that it can save.
// Whatever that tick answers (1 by the guest's own rule), the stop is an
// orderly one with no entry code, and nothing is rendered.
TEST_F(RuntimeDriver, QuitGivesTheGuestOneSavingTickAndStops) {
    for (const int32_t answer : {1, 0}) {
        reset_guest();
        const HostConfig c = live_config();
        ASSERT_EQ(runtime_init(&c, &kEntries), 0);
        ASSERT_EQ(runtime_step(), 0);
        EXPECT_EQ(g_seen_quit_lane, 0);
        SDL_Event quit{};
        quit.type = SDL_EVENT_QUIT;
        ASSERT_TRUE(SDL_PushEvent(&quit));
        g_tick_code = answer;
        EXPECT_EQ(runtime_step(), 1);
        EXPECT_EQ(g_tick_calls, 2) << "one quitting tick";
        EXPECT_EQ(g_seen_quit_lane, 1) << "the quitting tick sees the quit flag";
        EXPECT_EQ(g_render_calls, 1) << "nothing is rendered after the quit";
        EXPECT_EQ(runtime_entry_code(), 0) << "the quitting tick's answer is not an entry code";
        runtime_shutdown();
    }
}

TEST_F(RuntimeDriver, MainsWindowRequestIsActedOnRightAway) {
    // main posts the windowed request 2000 x 900 with a new sequence number.
    const GuestEntries entries = {test_register_state,
                                  [] {
                                      g_req_flags = 1;
                                      g_req_w = 2000;
                                      g_req_h = 900;
                                      g_req_seq += 1;
                                      return 0;
                                  },
                                  test_tick, test_render};
    g_req_flags = 8;  // already set before main: the first read only takes the baseline
    g_req_w = 111;
    g_req_h = 111;
    const HostConfig c = live_config();
    ASSERT_EQ(runtime_init(&c, &entries), 0);
    EXPECT_EQ(display_state().logical_w, 2000);
    EXPECT_EQ(display_state().logical_h, 900);
    ASSERT_EQ(runtime_step(), 0);
    EXPECT_EQ(g_f32[kLaneLogicalWidth], 2000.0f);
    EXPECT_EQ(g_f32[kLaneLogicalHeight], 900.0f);

    // A later request with flags 3 is taken as windowed only.
    g_req_flags = 3;
    g_req_w = 1000;
    g_req_h = 500;
    g_req_seq += 1;
    ASSERT_EQ(runtime_step(), 0);
    EXPECT_EQ(display_state().logical_w, 1000);
    EXPECT_EQ(SDL_GetWindowFlags(window_handle()) & SDL_WINDOW_FULLSCREEN, 0u);
}

// Images and fonts asked for in main are prepared for the window main asked
// for a moment before: the graphics layer's resource services give the
// runtime the chance to act on main's pending request first. In a tick the
// request waits for the step's own reading, as before.
int32_t g_logical_w_at_resources;
TEST_F(RuntimeDriver, MainsWindowRequestComesBeforeItsResources) {
    const GuestEntries entries = {test_register_state,
                                  [] {
                                      g_req_flags = 1;
                                      g_req_w = 2000;
                                      g_req_h = 900;
                                      g_req_seq += 1;
                                      gfx_before_resource_request();  // as a sprite or font request does
                                      g_logical_w_at_resources = display_state().logical_w;
                                      return 0;
                                  },
                                  [] {
                                      if (g_req_w == 2000) {
                                          g_req_w = 1000;
                                          g_req_h = 500;
                                          g_req_seq += 1;
                                          gfx_before_resource_request();
                                          g_logical_w_at_resources = display_state().logical_w;
                                      }
                                      return 0;
                                  },
                                  test_render};
    g_logical_w_at_resources = 0;
    const HostConfig c = live_config();
    ASSERT_EQ(runtime_init(&c, &entries), 0);
    EXPECT_EQ(g_logical_w_at_resources, 2000);
    EXPECT_EQ(display_state().logical_w, 2000);
    ASSERT_EQ(runtime_step(), 0);
    EXPECT_EQ(g_logical_w_at_resources, 2000);  // the tick's request was not taken early
    ASSERT_EQ(runtime_step(), 0);
    EXPECT_EQ(display_state().logical_w, 1000);
}

TEST_F(RuntimeDriver, MissingGuestBufferFailsAndReleasesEverything) {
    g_short_host_i32 = true;
    const HostConfig c = live_config();
    testing::internal::CaptureStderr();
    EXPECT_EQ(runtime_init(&c, &kEntries), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Kelvra mobile runtime could not bind guest buffers: host_i32=(nil) host_f32=0x"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Kelvra graphics shutdown"), std::string::npos);
    EXPECT_EQ(g_main_calls, 0);
    EXPECT_EQ(window_handle(), nullptr);
    EXPECT_EQ(runtime_step(), -2);
}

TEST_F(RuntimeDriver, ReplayThatCannotBeOpenedKeepsItsReceipt) {
    HostConfig c = live_config();
    const char* text = "{}";
    c.replay_bytes = reinterpret_cast<const uint8_t*>(text);
    c.replay_length = 2;
    c.identity = replay_build_identity();
    c.state_layout = &kelvra_state_layout;
    c.snapshot = SnapshotInterface{nullptr, [](void*) { return 0; },
                                   [](void*, uint8_t*, size_t) { return 0; },
                                   [](void*, const uint8_t*, size_t) { return 0; }};
    EXPECT_EQ(runtime_init(&c, &kEntries), -1);
    EXPECT_EQ(window_handle(), nullptr) << "refused before the window is made";
    const ReplayReceipt r = replay_receipt();
    EXPECT_LT(r.status, 0);
    EXPECT_NE(r.code[0], '\0');
    EXPECT_EQ(g_main_calls, 0);
}

}  // namespace
