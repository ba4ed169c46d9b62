// One busy frame on the software renderer (offscreen video driver): 4096
// sprite instances from one atlas page plus 2000 rectangles, submitted
// through validation and the geometry batcher, against the same quads drawn
// one SDL_RenderTexture call each; and validation plus the frame trace alone
// for that frame. After the runs the per-call / batched time ratio is printed.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "atlas_pages.h"
#include "frame_draw.h"
#include "frame_validate.h"
#include "gfx_context.h"
#include "kelvra_guest_abi.h"
#include "gfx_submit.h"
#include "sprite_table.h"

using namespace gfx_layout;
namespace fs = std::filesystem;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kRuns = 16, kPerRun = 256;  // 4096 instances
constexpr int kRectsBetweenRuns = 125;     // 2000 rectangles
constexpr float kSprite = 32.0f, kRect = 24.0f;

fs::path g_root;
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
int32_t g_handle = 0;
// Whole frame arrays in the gfx_layout arrangement. build_frame fills the integer and float ones;
// the byte array starts as zeros and is only passed along.
std::vector<int32_t> g_i32(kI32Count, 0);
std::vector<float> g_f32(kF32Count, 0.0f);
std::vector<uint8_t> g_u8(kU8Count, 0);

// Maps a path relative to g_root to a full one. The extra 1 is the terminating zero, which must
// fit as well; a path that is too long is refused rather than cut short.
bool resolve(const char* path, char* out, size_t capacity) {
    const std::string full = (g_root / path).string();
    if (full.size() + 1 > capacity) return false;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return true;
}

// A 32 x 32 sprite with a soft edge, written as a real PNG.
bool write_sprite(const fs::path& file) {
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &rgba[(y * 32 + x) * 4];
            // The largest coordinate is 31, so the gradient peaks at 248 and fits in a byte.
            p[0] = static_cast<uint8_t>(x * 8);
            p[1] = static_cast<uint8_t>(y * 8);
            p[2] = 160;
            p[3] = (x == 0 || y == 0 || x == 31 || y == 31) ? 96 : 255;
        }
    }
    // The surface borrows the pixels in rgba instead of copying them, so the vector must outlive
    // it. Destroying a null surface does nothing, which lets the failure path share the cleanup
    // below.
    SDL_Surface* s = SDL_CreateSurfaceFrom(32, 32, SDL_PIXELFORMAT_ABGR8888, rgba.data(), 32 * 4);
    const bool ok = s != nullptr && IMG_SavePNG(s, file.string().c_str());
    SDL_DestroySurface(s);
    return ok;
}

// The fixed seed makes the scatter the same in every run of the program, so timings compare the
// same picture.
uint32_t g_seed = 12345;
float next_unit() {
    g_seed = g_seed * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^24 gives a
    // value from 0 up to but not including 1.
    return static_cast<float>(g_seed >> 8) / 16777216.0f;
}

// The frame: a clear, then 16 runs of 256 instances, each followed by 125
// rectangles, all in the order list; scattered over the canvas.
void build_frame() {
    std::fill(g_i32.begin(), g_i32.begin() + 32, 0);
    g_i32[kHeaderMagic] = kMagic;
    g_i32[kHeaderVersion] = kVersion;
    g_i32[kHeaderFlags] = kFlagClear | kFlagComplete;
    const float clear[4] = {0.8f, 0.9f, 0.97f, 1.0f};
    std::memcpy(g_f32.data(), clear, sizeof clear);
    int32_t instances = 0, rects = 0, runs = 0, order = 0;
    for (int r = 0; r < kRuns; ++r) {
        const int32_t start = instances;
        for (int k = 0; k < kPerRun; ++k) {
            const int32_t i = instances++;
            g_i32[instance_i32(i)] = g_handle;
            g_i32[instance_i32(i) + 1] = -1;
            g_i32[instance_i32(i) + 2] = 0;
            // Position and size come first, and BM_FrameOneCallPerQuad reads them back as v[0] to
            // v[3]. Scaling by kW - kSprite keeps x below 1248, so no sprite leaves the canvas.
            // Braced values are evaluated left to right, which fixes the random number each field
            // receives.
            const float v[13] = {next_unit() * (kW - kSprite), next_unit() * (kH - kSprite), kSprite, kSprite, 0, 0, 0, 0,
                                 0, 0, 1, 1, 0};
            std::memcpy(&g_f32[instance_f32(i)], v, sizeof v);
        }
        const int32_t run[8] = {start, kPerRun, -1, 0, 0, 0, 0, 0};
        std::memcpy(&g_i32[run_i32(runs)], run, sizeof run);
        // An order entry packs the kind above the index: run 3 is kKindRun * 16384 + 3, and
        // division and remainder by 16384 recover both. Indexes must stay below 16384; the largest
        // here is rectangle 1999.
        g_i32[order_i32(order++)] = kKindRun * 16384 + runs++;
        for (int k = 0; k < kRectsBetweenRuns; ++k) {
            const int32_t j = rects++;
            const float v[8] = {next_unit() * (kW - kRect), next_unit() * (kH - kRect), kRect, kRect, next_unit(),
                                next_unit(), next_unit(), 0.75f};
            std::memcpy(&g_f32[rect_f32(j)], v, sizeof v);
            g_i32[order_i32(order++)] = kKindRect * 16384 + j;
        }
    }
    g_i32[kHeaderInstances] = instances;
    g_i32[kHeaderRects] = rects;
    g_i32[kHeaderRuns] = runs;
    g_i32[kHeaderOrder] = order;
}

// Each benchmark calls this, but the work is done only while there is no renderer, so the
// benchmarks share one window, one atlas page and one frame.
bool setup() {
    if (g_renderer != nullptr) return true;
    // The process id in the name keeps benchmarks running at the same time out of each other's
    // directory. main removes it at the end.
    g_root = fs::temp_directory_path() / ("kelvra_gfx_bench_" + std::to_string(getpid()));
    fs::create_directories(g_root / "assets");
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    // The window surface stays plain memory: presenting copies pixels and no
    // GPU-backed upload of the surface runs on other threads.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_Init(SDL_INIT_VIDEO) || !write_sprite(g_root / "assets/sprite.png")) return false;
    g_window = SDL_CreateWindow("gfx bench", kW, kH, SDL_WINDOW_HIDDEN);
    g_renderer = g_window != nullptr ? SDL_CreateRenderer(g_window, "software") : nullptr;
    if (g_renderer == nullptr) return false;
    SDL_SetRenderLogicalPresentation(g_renderer, kW, kH, SDL_LOGICAL_PRESENTATION_LETTERBOX);
    gfx_attach(g_window, g_renderer);
    // The resolver must be in place before gfx_load_sprite, whose relative path is found under
    // g_root.
    gfx_set_path_resolver(resolve);
    GfxDisplay d{};
    // Logical, native, drawable and viewport sizes are all equal, so no display scaling enters the
    // measurement.
    d.logical_width = d.native_width = d.drawable_width = d.viewport_width = kW;
    d.logical_height = d.native_height = d.drawable_height = d.viewport_height = kH;
    d.safe_width = kW;
    d.safe_height = kH;
    d.generation = d.density_generation = 1;
    d.measured = true;
    gfx_set_display(d);
    g_handle = gfx_load_sprite("assets/sprite.png", 32, 32);
    if (g_handle == 0) return false;
    // Needs the handle loaded above, since it is written into all 4096 instances.
    build_frame();
    // A frame that fails validation makes the benchmark skip instead of timing a rejected
    // submission.
    return gfx_validate_frame(g_i32.data(), g_f32.data()) == kGfxValid;
}

void BM_FrameBatched(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no software renderer on the offscreen driver");
        return;
    }
    // Setup stays outside this loop, so loading the sprite and building the frame are not timed.
    for (auto _ : state) gfx_submit_frame(g_i32.data(), g_f32.data(), g_u8.data());
    state.counters["geometry_calls"] = gfx_geometry_calls_last_frame();
    state.counters["quads"] = kRuns * kPerRun + kRuns * kRectsBetweenRuns;
}

// The same frame without the batcher: clear as the frame does, then every
// quad in order with one SDL_RenderTexture call from the same page texture
// (rectangles take the page's white block, tinted), then present.
void BM_FrameOneCallPerQuad(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no software renderer on the offscreen driver");
        return;
    }
    const SpriteRecord* sprite = gfx_lookup_sprite(g_handle);
    const AtlasPage* page = gfx_atlas_page(sprite->page);
    SDL_Texture* texture = sprite->texture;
    const SDL_FRect sprite_src{static_cast<float>(sprite->atlas_x), static_cast<float>(sprite->atlas_y),
                               static_cast<float>(sprite->raster_width), static_cast<float>(sprite->raster_height)};
    // The source is a single texel's area moved half a texel inwards: with white_x 10 it spans
    // 10.5 to 11.5. It is stretched over the whole rectangle, so the colour comes only from the
    // tint.
    const SDL_FRect white_src{static_cast<float>(page->white_x) + 0.5f, static_cast<float>(page->white_y) + 0.5f, 1.0f,
                              1.0f};
    int64_t calls = 0;
    for (auto _ : state) {
        // Reset for each frame, so the counter reports one frame's calls, 4096 + 2000 = 6096,
        // whatever the number of iterations. The background fill is not counted.
        calls = 0;
        // Blending is off for the black clear and the background fill so that they replace the
        // previous frame; it is turned on again before the quads, whose alpha needs it.
        SDL_SetRenderDrawBlendMode(g_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
        SDL_RenderClear(g_renderer);
        SDL_SetRenderDrawColorFloat(g_renderer, g_f32[0], g_f32[1], g_f32[2], g_f32[3]);
        const SDL_FRect all{0, 0, kW, kH};
        SDL_RenderFillRect(g_renderer, &all);
        SDL_SetRenderDrawBlendMode(g_renderer, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        for (int32_t n = 0; n < g_i32[kHeaderOrder]; ++n) {
            const int32_t entry = g_i32[order_i32(n)];
            const int32_t index = entry % 16384;
            if (entry / 16384 == kKindRun) {
                // Sprites and rectangles share one texture, and its colour and alpha stay set
                // between calls. Without this reset a run would be drawn in the last rectangle's
                // tint at 0.75 alpha.
                SDL_SetTextureColorMod(texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(texture, 255);
                const int32_t start = g_i32[run_i32(index)], count = g_i32[run_i32(index) + 1];
                for (int32_t i = start; i < start + count; ++i) {
                    const float* v = &g_f32[instance_f32(i)];
                    const SDL_FRect dst{v[0], v[1], v[2], v[3]};
                    SDL_RenderTexture(g_renderer, texture, &sprite_src, &dst);
                    ++calls;
                }
            } else {
                const float* v = &g_f32[rect_f32(index)];
                SDL_SetTextureColorModFloat(texture, v[4], v[5], v[6]);
                SDL_SetTextureAlphaModFloat(texture, v[7]);
                const SDL_FRect dst{v[0], v[1], v[2], v[3]};
                SDL_RenderTexture(g_renderer, texture, &white_src, &dst);
                ++calls;
            }
        }
        SDL_RenderPresent(g_renderer);
    }
    // The texture belongs to the atlas page the other benchmarks also use, so the last rectangle's
    // tint must not stay on it.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    state.counters["render_texture_calls"] = static_cast<double>(calls);
    state.counters["quads"] = kRuns * kPerRun + kRuns * kRectsBetweenRuns;
}

void BM_ValidateAndTrace(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no software renderer on the offscreen driver");
        return;
    }
    // Nothing is drawn here. The counts are computed inside the loop because the trace takes them
    // as input, and DoNotOptimize keeps the compiler from discarding results nobody reads.
    for (auto _ : state) {
        const int32_t code = gfx_validate_frame(g_i32.data(), g_f32.data());
        const GfxCounts counts = gfx_clamp_counts(g_i32.data());
        benchmark::DoNotOptimize(code);
        benchmark::DoNotOptimize(gfx_frame_trace(g_i32.data(), g_f32.data(), g_u8.data(), counts));
    }
}

BENCHMARK(BM_FrameBatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOneCallPerQuad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateAndTrace)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per frame (in its own unit; both frame
// benchmarks use milliseconds) so that the ratio can be printed once all
// have run. With repetitions the mean is kept.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms, cpu_ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool single = r.run_type == Run::RT_Iteration;
            const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            // Failed runs carry no usable time, and aggregates such as the median or deviation
            // would overwrite the figure wanted. Both times are stored under the function name, so
            // the mean, reported after the single repetitions, replaces them.
            if (r.error_occurred || (!single && !mean)) continue;
            ms[r.run_name.function_name] = r.GetAdjustedRealTime();
            cpu_ms[r.run_name.function_name] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto* times : {&reporter.ms, &reporter.cpu_ms}) {
        const auto batched = times->find("BM_FrameBatched");
        const auto per_call = times->find("BM_FrameOneCallPerQuad");
        // A command-line filter or a skipped benchmark can leave one side missing, and then no
        // ratio is printed. The test on the batched time also keeps the division below away from
        // zero. With 2 ms batched and 6 ms per call the ratio is 3.00.
        if (batched == times->end() || per_call == times->end() || batched->second <= 0) continue;
        std::printf("frame %s time: batched %.3f ms, one call per quad %.3f ms, ratio %.2f\n",
                    times == &reporter.ms ? "wall" : "cpu", batched->second, per_call->second,
                    per_call->second / batched->second);
    }
    benchmark::Shutdown();
    // The renderer is null when no benchmark ran or setup stopped early, and then there is nothing
    // to shut down in the graphics modules.
    if (g_renderer != nullptr) {
        gfx_shutdown();  // graphics first; the window and renderer are this program's
        SDL_DestroyRenderer(g_renderer);
        SDL_DestroyWindow(g_window);
        SDL_Quit();
    }
    // g_root stays empty until setup first runs, so a run whose filter matches nothing has no
    // directory to delete.
    if (!g_root.empty()) fs::remove_all(g_root);
    return 0;
}
