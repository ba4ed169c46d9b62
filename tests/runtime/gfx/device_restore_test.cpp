// Device loss and restore on a live renderer: the real SDL events are pushed
// into the event queue and delivered as the event pump delivers them; the
// loading screen is read back against the LOADING bitmap of the renderer's
// documentation, the frame after the restore against the frame before the
// loss, and the injected font-rebuild failures against their count.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "atlas_pages.h"
#include "fonts.h"
#include "gfx_context.h"
#include "gfx_device.h"
#include "gfx_submit.h"
#include "gfx_test_window.h"
#include "loading_bitmap.h"
#include "kelvra_guest_abi.h"
#include "sprite_table.h"

namespace fs = std::filesystem;
using namespace gfx_layout;

namespace {

// Root of the temporary asset tree. SetUpTestSuite sets it before a test loads anything, and
// resolve() reads it.
fs::path g_root;

// Turns an asset path into a path under g_root. The + 1 leaves room for the terminator, which is
// copied as well; when the result does not fit, out is left untouched.
bool resolve(const char* path, char* out, size_t capacity) {
    const std::string full = (g_root / path).string();
    if (full.size() + 1 > capacity) return false;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return true;
}

// Filled by keep_log while a test runs. SetUp clears it after loading the assets, so the tests
// count only lines logged from then on.
std::vector<std::string> g_log;
void SDLCALL keep_log(void*, int, SDL_LogPriority, const char* message) { g_log.emplace_back(message); }
bool logged(const std::string& line) {
    for (const std::string& l : g_log) {
        if (l == line) return true;
    }
    return false;
}
// rfind with position 0 can match only at the start of the line, which makes it a starts-with
// test.
int count_starting(const std::string& prefix) {
    int n = 0;
    for (const std::string& l : g_log) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// The LOADING rows of the loading screen (rows 8..14), as documented.
const char* const kLoadingRowsDoc[7] = {
    "10000 01110 01110 11110 11111 10001 01110", "10000 10001 10001 10001 00100 11001 10001",
    "10000 10001 10001 10001 00100 10101 10000", "10000 10001 11111 10001 00100 10011 10111",
    "10000 10001 10001 10001 00100 10001 10001", "10000 10001 10001 10001 00100 10001 10001",
    "11111 01110 10001 11110 11111 10001 01110",
};

// The parameter is the name of the SDL renderer. Each test opens its own window and renderer and
// loads its own sprite and font, so the generation counters can be checked against fixed numbers.
class DeviceRestore : public ::testing::TestWithParam<const char*> {
protected:
    static constexpr int kW = 320, kH = 180;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The three arrays make up one frame as gfx_submit_frame takes it. They start zeroed, and
    // submit_scene relies on that for values it does not write.
    std::vector<int32_t> i32 = std::vector<int32_t>(kI32Count, 0);
    std::vector<float> f32 = std::vector<float>(kF32Count, 0.0f);
    std::vector<uint8_t> u8 = std::vector<uint8_t>(kU8Count, 0);
    int32_t sprite = 0, font = 0;

    static void SetUpTestSuite() {
        // The process id keeps test runs at the same time out of each other's folder.
        g_root = fs::temp_directory_path() / ("kelvra_device_test_" + std::to_string(getpid()));
        fs::create_directories(g_root / "assets");
        // 8 x 8: a red left half, a green right half.
        SDL_Surface* s = SDL_CreateSurface(8, 8, SDL_PIXELFORMAT_ABGR8888);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Steps rows by pitch, since the surface may pad them. The bytes of ABGR8888 lie
                // in memory as R, G, B, A on a little-endian machine.
                uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                p[0] = x < 4 ? 255 : 0;
                p[1] = x < 4 ? 0 : 255;
                p[2] = 0;
                p[3] = 255;
            }
        }
        IMG_SavePNG(s, (g_root / "assets/halves.png").string().c_str());
        SDL_DestroySurface(s);
        // Copied because resolve() looks under g_root only. copy_file throws if the source is
        // missing or the target already exists.
        fs::copy_file(fs::path(KELVRA_SOURCE_DIR) / "assets/fonts/VarelaRound-Regular.ttf", g_root / "assets/font.ttf");
    }
    static void TearDownTestSuite() { fs::remove_all(g_root); }

    void SetUp() override {
        bool renderer_missing = false;
        const std::string failure = open_gfx_window({"device", kW, kH, kW, kH, GetParam(), SDL_WINDOW_HIDDEN}, window,
                                                    renderer, &renderer_missing);
        // A renderer this machine does not have skips the test; any other failure text fails it.
        // TearDown runs in both cases, so close_gfx_window gets the pointers as open_gfx_window
        // left them.
        if (renderer_missing) GTEST_SKIP() << failure;
        ASSERT_EQ(failure, "");
        // Must come before the two loads below, which use paths relative to g_root.
        gfx_set_path_resolver(resolve);
        set_window_sized_display(kW, kH);
        sprite = gfx_load_sprite("assets/halves.png", 40, 40);
        ASSERT_GT(sprite, 0);
        font = kelvra_load_font("assets/font.ttf", 24);
        ASSERT_GT(font, 0);
        g_log.clear();
        SDL_SetLogOutputFunction(keep_log, nullptr);
    }
    void TearDown() override {
        // The log function and the environment belong to the whole process. They are reset here
        // and not at the end of a test, so a test that stops at a failed ASSERT does not affect
        // the next one.
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_ENABLE_TEST_INPUT");
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_TEST_FONT_REBUILD_FAILURES");
        close_gfx_window(window, renderer);
    }

    // Pushes a real event and delivers the queue to graphics, as the event
    // pump does between frames.
    void push(uint32_t type) {
        SDL_Event e{};
        e.type = type;
        e.common.timestamp = SDL_GetTicksNS();
        ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
        // Drains the whole queue, so events that were already waiting, such as those from opening
        // the window, reach graphics as well.
        SDL_Event got;
        while (SDL_PollEvent(&got)) gfx_renderer_event(got.type);
    }

    // A frame with a clear colour, a rectangle, the sprite and a line of text.
    void submit_scene() {
        // Clears the start of the array before the header is written, so no count from an earlier
        // frame survives.
        std::fill(i32.begin(), i32.begin() + 32, 0);
        i32[kHeaderMagic] = kMagic;
        i32[kHeaderVersion] = kVersion;
        i32[kHeaderFlags] = kFlagComplete | kFlagClear;
        f32[kClearF32 + kColourRed] = 0.1f;
        f32[kClearF32 + kColourGreen] = 0.2f;
        f32[kClearF32 + kColourBlue] = 0.3f;
        f32[kClearF32 + kColourAlpha] = 1.0f;
        // The blue part is not written and stays 0 from the fixture's zeroed array, so the
        // rectangle is opaque yellow.
        float* r = &f32[rect_f32(0)];
        r[kRectX] = 200;
        r[kRectY] = 20;
        r[kRectWidth] = 50;
        r[kRectHeight] = 30;
        r[kRectColour + kColourRed] = 1.0f;
        r[kRectColour + kColourGreen] = 1.0f;
        r[kRectColour + kColourAlpha] = 1.0f;
        i32[kHeaderRects] = 1;
        int32_t* ints = &i32[instance_i32(0)];
        ints[kInstanceHandle] = sprite;
        // -1 has all 32 bits set.
        ints[kInstanceTint] = -1;
        float* f = &f32[instance_f32(0)];
        std::fill(f, f + kInstanceFloats, 0.0f);
        f[kInstanceX] = 20;
        f[kInstanceY] = 20;
        f[kInstanceWidth] = 40;
        f[kInstanceHeight] = 40;
        f[kInstanceScaleX] = f[kInstanceScaleY] = 1.0f;
        i32[kHeaderInstances] = 1;
        // The sprite is drawn through a run: one that starts at instance 0 and covers one
        // instance.
        int32_t* run = &i32[run_i32(0)];
        std::fill(run, run + kRunInts, 0);
        run[kRunFirst] = 0;
        run[kRunCount] = 1;
        run[kRunClip] = -1;
        i32[kHeaderRuns] = 1;
        const char text[] = "Kelvra";
        std::memcpy(u8.data(), text, sizeof text);
        int32_t* item = &i32[text_i32(0)];
        item[kTextItemFont] = font;
        item[kTextItemOffset] = 0;
        // The item's length leaves out the terminator, 6 for "Kelvra", while the header's byte
        // count further down includes it, 7.
        item[kTextItemLength] = static_cast<int32_t>(sizeof text - 1);
        float* tf = &f32[text_f32(0)];
        tf[kTextItemX] = 20;
        tf[kTextItemY] = 100;
        for (int c = 0; c < 4; ++c) tf[kTextItemColour + c] = 1.0f;
        i32[kHeaderTexts] = 1;
        i32[kHeaderTextBytes] = static_cast<int32_t>(sizeof text);
        gfx_submit_frame(i32.data(), f32.data(), u8.data());
    }

    // Reads the current render target back as tightly packed rows of four bytes per pixel. The
    // pitch padding is dropped, so two frames can be compared with ==. A failed read-back records
    // a failure and returns an empty vector.
    std::vector<uint8_t> pixels() {
        SDL_Surface* s = SDL_RenderReadPixels(renderer, nullptr);
        EXPECT_NE(s, nullptr) << SDL_GetError();
        if (s == nullptr) return {};
        SDL_Surface* rgba = SDL_ConvertSurface(s, SDL_PIXELFORMAT_ABGR8888);
        SDL_DestroySurface(s);
        std::vector<uint8_t> out(static_cast<size_t>(rgba->w) * rgba->h * 4);
        for (int y = 0; y < rgba->h; ++y) {
            std::memcpy(&out[static_cast<size_t>(y) * rgba->w * 4],
                        static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(rgba->w) * 4);
        }
        SDL_DestroySurface(rgba);
        return out;
    }
    // The parameter is a C string, so == would compare addresses.
    bool software() const { return std::strcmp(GetParam(), "software") == 0; }
};

TEST_P(DeviceRestore, ATargetsResetShowsTheLoadingScreenAndTheNextFrameIsTheSameAsBefore) {
    submit_scene();
    const std::vector<uint8_t> before = pixels();
    ASSERT_FALSE(before.empty());

    // The loading screen is presented while the event is handled: its log line is expected below
    // before another frame is submitted.
    push(SDL_EVENT_RENDER_TARGETS_RESET);
    // A reference, so the checks after later events and frames see the current state.
    const GfxDeviceState& d = gfx_ctx().device;
    EXPECT_EQ(d.state, kRendererRestoreNeeded);
    // Both counters start at 1, and one reset raises each by one.
    EXPECT_EQ(d.surface_generation, 2u);
    EXPECT_EQ(d.renderer_generation, 2u);
    EXPECT_TRUE(logged("Kelvra renderer resources invalidated: backend=sdl reason=targets_reset "
                       "surface_generation=2 renderer_generation=2"));
    EXPECT_TRUE(logged("Kelvra renderer loading screen presented: backend=sdl reason=targets_reset "
                       "surface_generation=2 renderer_generation=2"));
    // The record outlives the loss and only its texture is gone, so the handle held by the program
    // remains valid.
    EXPECT_EQ(gfx_lookup_sprite(sprite)->texture, nullptr);
    EXPECT_EQ(gfx_atlas_page_count(), 0);

    // Read back only where the read-back keeps what was presented.
    if (software()) {
        const std::vector<uint8_t> screen = pixels();
        ASSERT_EQ(screen.size(), static_cast<size_t>(kW) * kH * 4);
        // 320 x 180: cell = min(320 / 49, 180 / 60) = 3, left = (320 - 123) / 2 = 98,
        // top = (180 - 45) / 2 = 67.
        const int cell = 3, left = 98, top = 67;
        // Indexes without a check, which is why the size is asserted first.
        auto at = [&](int x, int y) { return &screen[(static_cast<size_t>(y) * kW + x) * 4]; };
        auto expect_cell = [&](int row, int column, bool lit) {
            // The + 1 picks the middle pixel of a 3 x 3 cell. Row 8, column 0 is read at x = 98 +
            // 1 = 99, y = 67 + 24 + 1 = 92.
            const uint8_t* p = at(left + column * cell + 1, top + row * cell + 1);
            const int want[3] = {lit ? 66 : 15, lit ? 153 : 20, lit ? 225 : 28};
            EXPECT_TRUE(p[0] == want[0] && p[1] == want[1] && p[2] == want[2])
                << "row " << row << " column " << column << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
        };
        for (int r = 0; r < 7; ++r) {
            int column = 0;
            for (const char* c = kLoadingRowsDoc[r]; *c; ++c) {
                if (*c == ' ') continue;
                expect_cell(8 + r, column, *c == '1');
                // A letter is 5 columns wide and starts at a multiple of 6, so its last column
                // leaves remainder 4 and the step is 2: 4 goes to 6, 10 to 12. Seven letters take
                // 7 * 6 - 1 = 41 columns.
                column += (column % 6 == 4) ? 2 : 1;  // a blank column between letters
            }
            // The loop above skips the blank columns between letters, so 5, 11, 17, 23, 29 and 35
            // are checked here.
            for (int gap = 5; gap < 41; gap += 6) expect_cell(8 + r, gap, false);
        }
        // Row 7 is the blank row above the letters. In the rows over it, just the three outer
        // columns on either side are checked to be dark.
        for (int column = 0; column < 41; ++column) expect_cell(7, column, false);
        for (int r = 0; r < 7; ++r) {
            for (int column : {0, 1, 2, 38, 39, 40}) expect_cell(r, column, false);
        }
        // This pixel lies outside the bitmap, so it shows that the background fills the window and
        // not just the area behind the letters.
        const uint8_t* corner = at(0, 0);
        EXPECT_TRUE(corner[0] == 15 && corner[1] == 20 && corner[2] == 28);
    }

    // Submitting the next frame runs the restore first and then draws, so no separate call is
    // needed.
    submit_scene();
    EXPECT_EQ(d.state, kRendererReady);
    // The restore leaves the counters alone; they count losses. The rebuilt resources are stamped
    // with the new values, as checked below.
    EXPECT_EQ(d.surface_generation, 2u);
    EXPECT_EQ(d.renderer_generation, 2u);
    EXPECT_TRUE(logged("Kelvra renderer resources restored: backend=sdl surface_generation=2 renderer_generation=2 "
                       "reason=targets_reset sprites=1"));
    const SpriteRecord* s = gfx_lookup_sprite(sprite);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->texture, nullptr);
    EXPECT_EQ(s->resource_surface_generation, 2u);
    EXPECT_EQ(s->resource_renderer_generation, 2u);
    EXPECT_EQ(gfx_fonts_ready(font), 1);
    for (const FontSlot& f : gfx_ctx().fonts.slots) {
        if (!f.loaded) continue;
        EXPECT_NE(f.texture, nullptr);
        EXPECT_EQ(f.resource_renderer_generation, 2u);
    }
    const std::vector<uint8_t> after = pixels();
    ASSERT_EQ(after.size(), before.size());
    // Compared byte for byte without tolerance, which works because both frames come from the same
    // renderer and the same scene.
    EXPECT_TRUE(after == before) << "the frame after the restore differs from the frame before the loss";
}

TEST_P(DeviceRestore, InjectedFontRebuildFailuresFailExactlyThatManyRestorePasses) {
    // Both variables are set before the reset is delivered, and TearDown removes them again.
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_ENABLE_TEST_INPUT", "1", true);
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_TEST_FONT_REBUILD_FAILURES", "2", true);
    push(SDL_EVENT_RENDER_DEVICE_RESET);
    const GfxDeviceState& d = gfx_ctx().device;
    const std::string failure =
        "Kelvra renderer restore failed: stage=cached_text handle=0 path=<retained-text-runs> logical=0x0 "
        "raster=0x0 backend=sdl surface_generation=2 renderer_generation=2 reason=device_reset "
        "failure=quad_rebuild_failed";
    for (int pass = 1; pass <= 2; ++pass) {
        // Each submitted frame makes one restore attempt. Two injected failures therefore spoil
        // frames 1 and 2, and the third frame succeeds: 3 attempts, 2 failures.
        submit_scene();
        EXPECT_EQ(d.state, kRendererRestoreFailed) << "pass " << pass;
        EXPECT_EQ(d.restore_failures, pass);
        // A failure still pending leaves every font unready.
        if (pass < 2) {
            EXPECT_EQ(gfx_fonts_ready(font), 0);
        }
        EXPECT_STREQ(SDL_GetError(), "Renderer restore failed for cached text");
    }
    submit_scene();
    EXPECT_EQ(d.state, kRendererReady);
    EXPECT_EQ(d.restore_attempts, 3);
    EXPECT_EQ(d.restore_failures, 2);
    // One line per failed pass, matched by its start so that text after the failure name does not
    // matter. The success line appears once.
    EXPECT_EQ(count_starting(failure), 2);
    EXPECT_EQ(count_starting("Kelvra renderer resources restored:"), 1);
    EXPECT_EQ(gfx_fonts_ready(font), 1);
}

TEST_P(DeviceRestore, BackgroundAndBackWithoutAResetNeedsNoRestorePass) {
    push(SDL_EVENT_WILL_ENTER_BACKGROUND);
    const GfxDeviceState& d = gfx_ctx().device;
    EXPECT_EQ(d.state, kRendererBackground);
    EXPECT_EQ(d.reason, kReasonBackground);
    push(SDL_EVENT_DID_ENTER_FOREGROUND);
    EXPECT_EQ(d.state, kRendererReady);
    EXPECT_EQ(d.reason, kReasonForeground);
    submit_scene();
    // Going to the background does not invalidate anything by itself, so the frame is drawn
    // without a restore attempt and the counter keeps its starting value.
    EXPECT_EQ(d.restore_attempts, 0);
    EXPECT_EQ(d.surface_generation, 1u);

    // A reset while in the background is restored only after coming back.
    push(SDL_EVENT_WILL_ENTER_BACKGROUND);
    push(SDL_EVENT_RENDER_TARGETS_RESET);
    // A second background event after the reset must not make the renderer forget the pending
    // restore.
    push(SDL_EVENT_WILL_ENTER_BACKGROUND);
    submit_scene();
    EXPECT_EQ(d.restore_attempts, 0);
    push(SDL_EVENT_DID_ENTER_FOREGROUND);
    // With a reset pending, coming back leads to the restore state and not straight to ready as it
    // did above. The next frame then makes the single attempt.
    EXPECT_EQ(d.state, kRendererRestoreNeeded);
    submit_scene();
    EXPECT_EQ(d.state, kRendererReady);
    EXPECT_EQ(d.restore_attempts, 1);
}

// Runs each test of the fixture once per renderer name; SetUp skips a name the machine lacks.
INSTANTIATE_TEST_SUITE_P(Renderers, DeviceRestore, ::testing::Values("software", "opengl"));

TEST(LoadingBitmap, PlacementFollowsTheCellRule) {
    // 1280 x 720: 720 / 60 = 12 caps 1280 / 49 = 26; the bitmap is 492 x 180.
    const LoadingPlacement big = loading_placement(1280, 720);
    // The bitmap is 41 cells wide and 15 high, so 12-pixel cells give 492 x 180, placed at left
    // 394 and top 270.
    EXPECT_EQ(big.cell, 12);
    EXPECT_EQ(big.left, (1280 - 492) / 2);
    EXPECT_EQ(big.top, (720 - 180) / 2);
    // Here 50 / 60 is 0 and 50 / 49 is 1, so the smaller quotient would give cells of no size.
    EXPECT_EQ(loading_placement(50, 50).cell, 2);  // never below 2
}

}  // namespace
