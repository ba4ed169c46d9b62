// Cost of drawing the game: one guest `render` call on 8 floors with 6
// gerbils (the guest alone, writing the render command buffer), and one
// whole presented frame in a 1280 x 720 window (the guest's render, then
// validation, drawing and presentation by the host, with the real artwork):
// the whole tower, the start view, and the whole tower with sixteen bubbles
// and the Build sheet open, that last one batched and with one renderer
// call per quad. The renderer is the software one unless SDL_RENDER_DRIVER
// names another (bench/frame_budget.sh runs both under Xvfb); "budget_%" is
// the share of a 60 Hz frame (16.67 ms).
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_video.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/rules.h"
#include "frame_draw.h"
#include "gfx_context.h"
#include "gfx_submit.h"
#include "ui/hud.h"
#include "kelvra_guest_abi.h"
#include "runtime_driver.h"
#include "sim/sim.h"
#include "state_slots.h"
#include "window.h"

namespace {

namespace fs = std::filesystem;

// Eight floors holding the eight toy kinds, six gerbils busy for a while,
// a few bubbles, no sheet open.
void busy_tower() {
    app::ui::sheet = 0;
    app::game::hearts = 100000;
    while (app::tower::section_count < 8) build_floor(new_floor_toy());
    while (app::sim::count < 6) adopt_gerbil();
    for (int32_t r = 0; r < 8; ++r) toy_swap(r, r);
    for (int32_t i = 0; i < 3000; ++i) game_sim_step();
    app::game::hearts = 10;
    hud_hot_room = -1;
    hud_hot_refill = -1;
}

// The camera at zoom z with world y `top` at the canvas top, centred across.
void look(float z, float top) {
    app::ui::w = 2000.0f;
    app::ui::h = 900.0f;
    app::ui::zoom = z;
    app::ui::zoom_target = z;
    app::ui::cam_x = (2000.0f - 2000.0f / z) / 2.0f;
    app::ui::cam_y = top;
}

// Made-up handles with the real grids: the guest never looks at pixels.
void fake_resources() {
    namespace res = app::res;
    for (int32_t i = 0; i < 6; ++i) {
        res::part_sheets::sprite_ref[i] = 1 + i;
        res::part_sheets::columns[i] = 10;
        res::part_sheets::rows[i] = 4;
        res::part_sheets::cell_width[i] = res::part_sheets::cell_height[i] = 192;
    }
    for (int32_t i = 0; i < 2; ++i) {
        res::toy_sheets::sprite_ref[i] = 7 + i;
        res::toy_sheets::columns[i] = 8;
        res::toy_sheets::rows[i] = 6;
        res::toy_sheets::cell_width[i] = res::toy_sheets::cell_height[i] = 256;
    }
    res::props::sprite_ref = 9;
    res::bedding::sprite_ref = 10;
    res::discs::sprite_ref = 11;
    res::discs::columns = 10;
    res::discs::rows = 2;
    res::discs::cell_width = res::discs::cell_height = 128;
    res::icons::sprite_ref = 12;
    res::icons::columns = 8;
    res::icons::rows = 6;
    res::icons::cell_width = res::icons::cell_height = 128;
    res::walls::sprite_ref = 13;
    res::roof::sprite_ref = 14;
    res::ready = 1;
}

void guest_render(benchmark::State& state, float zoom, float top) {
    cfg_defaults();
    rig_setup();
    new_game(2026);
    busy_tower();
    fake_resources();
    look(zoom, top);
    for (auto _ : state) benchmark::DoNotOptimize(kelvra_guest_entries.render());
    state.counters["sprites"] = gfx_cmd_i32[4];
    state.counters["rects"] = gfx_cmd_i32[24];
    state.counters["texts"] = gfx_cmd_i32[7];
}

// All eight rooms, the roof and the ground on screen at once (zoom 0.35).
void BM_GuestRenderWholeTower(benchmark::State& state) { guest_render(state, 0.35f, -40.0f); }
BENCHMARK(BM_GuestRenderWholeTower)->Unit(benchmark::kMicrosecond);

// The start view: zoom 1 on the bottom three rooms.
void BM_GuestRenderBottomRooms(benchmark::State& state) { guest_render(state, 1.0f, 1640.0f); }
BENCHMARK(BM_GuestRenderBottomRooms)->Unit(benchmark::kMicrosecond);

// Sixteen live bubbles spread over the rooms in view, each a few steps old.
void sixteen_bubbles(float top) {
    for (int32_t k = 0; k < 16; ++k) {
        bubble_spawn(300.0f + 100.0f * static_cast<float>(k), top + 200.0f + 40.0f * static_cast<float>(k % 5), 1 + k % 3);
    }
}

enum class Scene { Plain, BubblesAndSheet };

// One presented frame through the real runtime: render, validation,
// drawing, presentation, on the renderer SDL_RENDER_DRIVER names (the
// software one unless the caller set another), without vertical sync.
void presented_frame(benchmark::State& state, float zoom, float top, Scene scene, bool one_call_per_quad) {
    HostConfig c{};
    c.width = 1280;
    c.height = 720;
    c.title = "Tobrel Raroz";
    window_set_unpaced(true);  // no vertical sync: the frame's own cost is measured
    if (runtime_init(&c, &kelvra_guest_entries) != 0) {
        state.SkipWithError("runtime_init failed");
        return;
    }
    runtime_step();  // takes the guest's window request (2000 x 900)
    // Back to a 1280 x 720 window, the canvas letterboxed into it.
    SDL_SetWindowSize(window_handle(), 1280, 720);
    SDL_SyncWindow(window_handle());
    runtime_step();
    if (app::res::ready != 1) {
        state.SkipWithError("the artwork did not load");
        runtime_shutdown();
        return;
    }
    busy_tower();
    look(zoom, top);
    if (scene == Scene::BubblesAndSheet) {
        sixteen_bubbles(top);
        app::ui::sheet = kSheetBuild;
    }
    gfx_set_one_call_per_quad(one_call_per_quad);
    for (int i = 0; i < 30; ++i) {  // sprites prepared again at their drawn size first
        kelvra_guest_entries.render();
        gfx_submit_frame(gfx_cmd_i32.v, gfx_cmd_f32.v, gfx_cmd_u8.v);
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        kelvra_guest_entries.render();
        gfx_submit_frame(gfx_cmd_i32.v, gfx_cmd_f32.v, gfx_cmd_u8.v);
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    gfx_set_one_call_per_quad(false);
    const char* name = SDL_GetRendererName(gfx_renderer());
    state.SetLabel(name != nullptr ? name : "?");
    const double per_frame_ms = state.iterations() > 0 ? spent.count() / static_cast<double>(state.iterations()) : 0.0;
    state.counters["budget_%"] = 100.0 * per_frame_ms / (1000.0 / 60.0);
    state.counters["sprites"] = gfx_cmd_i32[4];
    int out_w = 0, out_h = 0;
    SDL_GetCurrentRenderOutputSize(gfx_renderer(), &out_w, &out_h);
    state.counters["out_w"] = out_w;
    state.counters["out_h"] = out_h;
    runtime_shutdown();
}

void BM_PresentedFrame1280x720WholeTower(benchmark::State& state) {
    presented_frame(state, 0.35f, -40.0f, Scene::Plain, false);
}
BENCHMARK(BM_PresentedFrame1280x720WholeTower)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresentedFrame1280x720BottomRooms(benchmark::State& state) {
    presented_frame(state, 1.0f, 1640.0f, Scene::Plain, false);
}
BENCHMARK(BM_PresentedFrame1280x720BottomRooms)->Unit(benchmark::kMillisecond)->UseRealTime();

// The busiest ordinary screen: the whole tower, sixteen bubbles and the
// Build sheet open over it; batched, then one renderer call per quad.
void BM_PresentedFrame1280x720BubblesAndSheetBatched(benchmark::State& state) {
    presented_frame(state, 0.35f, -40.0f, Scene::BubblesAndSheet, false);
}
BENCHMARK(BM_PresentedFrame1280x720BubblesAndSheetBatched)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresentedFrame1280x720BubblesAndSheetOneCallPerQuad(benchmark::State& state) {
    presented_frame(state, 0.35f, -40.0f, Scene::BubblesAndSheet, true);
}
BENCHMARK(BM_PresentedFrame1280x720BubblesAndSheetOneCallPerQuad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const fs::path home = fs::temp_directory_path() / ("kelvra_scene_bench_" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("KELVRA_ASSET_ROOT", KELVRA_SOURCE_DIR, 0);
    setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("KELVRA_WINDOW_HIDDEN", "1", 0);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(home);
    return 0;
}
