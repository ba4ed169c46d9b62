// A hidden offscreen window with SDL's software renderer at a logical size
// equal to its pixel size, started as graphics start does, and a frame
// submitter; for the overlay and startup render test tests.
#pragma once

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx_context.h"
#include "kelvra_guest_abi.h"
#include "gfx_submit.h"
#include "gfx_test_window.h"

namespace overlay_test {

// Shared by all tests of the program and emptied in SetUp, so a test sees only the messages logged
// since its own start.
inline std::vector<std::string> g_log;
// Copies the text, since SDL's pointer is good only during the call.
inline void SDLCALL keep_log(void*, int, SDL_LogPriority, const char* message) { g_log.emplace_back(message); }
// Matches a whole message, not a part of one.
inline bool logged(const std::string& line) { return std::find(g_log.begin(), g_log.end(), line) != g_log.end(); }

// SDL keeps its own copy of the environment, made when first asked for, so a change to the process
// environment alone could go unseen by SDL_getenv. Both are changed together; a null value removes
// the variable.
inline void set_env(const char* name, const char* value) {
    if (value == nullptr) {
        unsetenv(name);
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), name);
    } else {
        setenv(name, value, 1);
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), name, value, true);
    }
}

struct Pixel {
    int r, g, b;
};

class OverlayWindow : public ::testing::Test {
protected:
    static constexpr int kW = 320, kH = 180;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<int32_t> i32 = std::vector<int32_t>(gfx_layout::kI32Count, 0);
    std::vector<float> f32 = std::vector<float>(gfx_layout::kF32Count, 0.0f);
    std::vector<uint8_t> u8 = std::vector<uint8_t>(gfx_layout::kU8Count, 0);

    void SetUp() override {
        g_log.clear();
        SDL_SetLogOutputFunction(keep_log, nullptr);
        bool renderer_missing = false;
        // A failure leaves SetUp here, before gfx_start; googletest then skips the test body but
        // still runs TearDown.
        ASSERT_EQ(open_gfx_window({"overlay", kW, kH, kW, kH, "software", 0}, window, renderer, &renderer_missing), "");
        set_window_sized_display(kW, kH);
        gfx_start(nullptr);
    }
    void TearDown() override {
        close_gfx_window(window, renderer);
        // Restored only after closing, so messages logged while closing still go to g_log.
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
    }

    // One complete frame: a clear colour and `rects` opaque rectangles.
    void submit(float r, float g, float b, int rects = 0) {
        using namespace gfx_layout;
        // Clears what an earlier submit left in the first 32 entries; entries from 32 on keep
        // their old values.
        std::fill(i32.begin(), i32.begin() + 32, 0);
        i32[kHeaderMagic] = kMagic;
        i32[kHeaderVersion] = kVersion;
        i32[kHeaderFlags] = kFlagComplete | kFlagClear;
        f32[0] = r;
        f32[1] = g;
        f32[2] = b;
        f32[3] = 1.0f;
        for (int j = 0; j < rects; ++j) {
            // Rectangles start at x 200, 10 apart: j = 1 gives 210. From j = 12 on, x is 320 or
            // more, outside the window.
            const float v[8] = {float(200 + 10 * j), 150, 5, 5, 0, 1, 0, 1};
            for (int k = 0; k < 8; ++k) f32[rect_f32(j) + k] = v[k];
            // Kind and index share one number, so j must stay below 16384 or it would run into the
            // kind.
            i32[order_i32(j)] = kKindRect * 16384 + j;
        }
        i32[kHeaderRects] = rects;
        i32[kHeaderOrder] = rects;
        gfx_submit_frame(i32.data(), f32.data(), u8.data());
    }

    // The presented image read back.
    std::vector<Pixel> read_back() {
        std::vector<Pixel> out;
        SDL_Surface* s = SDL_RenderReadPixels(renderer, nullptr);
        if (s == nullptr) return out;
        // On a little-endian machine this format lies in memory as R, G, B, A, which the indexing
        // below relies on.
        SDL_Surface* c = SDL_ConvertSurface(s, SDL_PIXELFORMAT_ABGR8888);
        SDL_DestroySurface(s);
        if (c == nullptr) return out;
        for (int y = 0; y < c->h; ++y) {
            // Rows are stepped by pitch because a surface may pad them beyond 4 * w bytes.
            const uint8_t* row = static_cast<const uint8_t*>(c->pixels) + y * c->pitch;
            for (int x = 0; x < c->w; ++x) out.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2]});
        }
        SDL_DestroySurface(c);
        return out;
    }
};

// The 320 must equal kW. Nothing checks the bounds, and read_back() returns an empty image on
// failure, so check its size first.
inline Pixel at(const std::vector<Pixel>& img, int x, int y) { return img[static_cast<size_t>(y) * 320 + x]; }

}  // namespace overlay_test
