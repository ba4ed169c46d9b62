// The startup render test's record: what its last run found, and the
// read-back it samples pixels through (replaceable by tests).
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

// What the last run found (diagnostics of the failure block).
struct RenderTestReport {
    char renderer_name[128];
    char info[64];
    char error[512];
    int32_t pixels_tested;
    int32_t pixels_correct;
};

using RenderTestReadback = bool (*)(SDL_Renderer* renderer, int32_t x, int32_t y, uint8_t out[4]);
