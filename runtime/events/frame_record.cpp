/*
 * Gathers clock, window, display, keyboard and pointer state into the flat integer and float lanes
 * the guest reads. frame_record_fill pumps the events itself if the pass has not done so, then
 * copies what the input and display modules hold. Time comes from the system clocks in normal play
 * and from the count of presented frames while recording, so recorded time does not depend on how
 * fast the host runs.
 */
#include "frame_record.h"

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <cstring>

#include "display_metrics.h"
#include "event_pump.h"
#include "input_events.h"
#include "window.h"

namespace {

constexpr uint64_t kLaneMax = 2147483647;

// Keeps the low 32 bits, so live clocks wrap instead of stopping at a cap: the millisecond lane
// turns negative after about 24.8 days, the microsecond lane after about 36 minutes.
int32_t low_bits(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

// 90 frames at 60 fps give 1500000 us and 1500 ms. A rate of 0 gives 0 for both. The milliseconds
// are taken from the uncapped microseconds, so they go on counting after time_us has reached its
// cap.
void recording_clock(uint64_t presented_frames, uint32_t fps, int32_t* time_us, int32_t* time_ms) {
    uint64_t us = 0;
    if (fps != 0) {
        // frames * 1000000 would overflow only after ~584000 years at 1 fps.
        us = presented_frames * 1000000u / fps;
    }
    const uint64_t ms = us / 1000;
    *time_us = static_cast<int32_t>(us > kLaneMax ? kLaneMax : us);
    *time_ms = static_cast<int32_t>(ms > kLaneMax ? kLaneMax : ms);
}

void frame_record_fill(int32_t* i32, float* f32) {
    InputState& in = input_state();
    if (!in.pumped) events_pump();
    DisplayState& d = display_state();
    SDL_Window* window = window_handle();

    // Lanes without a value below, such as 20 and 21, must read 0 rather than what the buffer held
    // before. Both buffers must have the full lane counts.
    std::memset(i32, 0, sizeof(int32_t) * kHostI32Lanes);
    std::memset(f32, 0, sizeof(float) * kHostF32Lanes);

    int32_t time_ms = 0, time_us = 0;
    const RecordingPresentation& recording = window_recording();
    if (recording.on) {
        recording_clock(window_presented_frames(), recording.fps, &time_us, &time_ms);
    } else {
        time_ms = low_bits(SDL_GetTicks());
        const uint64_t frequency = SDL_GetPerformanceFrequency();
        if (frequency != 0) {
            // counter * 1000000 / frequency without overflowing the product.
            const uint64_t counter = SDL_GetPerformanceCounter();
            // Whole seconds and the remainder are scaled apart: counter 25 at frequency 10 gives 2
            // * 1000000 + 5 * 1000000 / 10 = 2500000.
            const uint64_t us = counter / frequency * 1000000u + counter % frequency * 1000000u / frequency;
            time_us = low_bits(us);
        }
    }

    const bool focused = window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    const bool minimised = d.minimised;
    // Taken once and kept, so that the resized lane and flag 8 agree within a record.
    const bool resized = display_take_resized();

    i32[kLaneTimeMs] = time_ms;
    i32[kLanePointerCount] = pointer_count();
    i32[kLaneDroppedPointers] = in.dropped_pointers;
    i32[kLaneQuit] = in.quit ? 1 : 0;
    // Counts filled records, not passes: a second fill in the same pass gets the next index.
    i32[kLaneTickIndex] = static_cast<int32_t>(in.frame_counter);
    ++in.frame_counter;
    i32[kLaneResized] = resized ? 1 : 0;
    i32[kLaneScreenWidth] = d.screen_w;
    i32[kLaneScreenHeight] = d.screen_h;
    i32[kLaneVersion] = kHostFrameVersion;
    int32_t flags = 0;
    if (in.quit) flags |= 1;
    if (window != nullptr && focused) flags |= 2;
    // This bit needs a window, while kLaneMinimised below carries the display state as it is.
    if (window != nullptr && minimised) flags |= 4;
    if (resized) flags |= 8;
    i32[kLaneFlags] = flags;
    i32[kLaneTickHz] = 0;
    i32[kLaneFocused] = focused ? 1 : 0;
    i32[kLaneMinimised] = minimised ? 1 : 0;
    i32[kLaneTimeUs] = time_us;
    i32[kLaneNativeWidth] = d.native_w;
    i32[kLaneNativeHeight] = d.native_h;
    i32[kLaneDrawableWidth] = d.drawable_w;
    i32[kLaneDrawableHeight] = d.drawable_h;
    i32[kLaneDisplayGeneration] = static_cast<int32_t>(d.display_generation);
    i32[kLaneDensityGeneration] = static_cast<int32_t>(d.density_generation);

    int key_count = 0;
    const bool* keyboard = SDL_GetKeyboardState(&key_count);
    for (int32_t k = 0; k < kKeyCount; ++k) i32[kLaneKeys + k] = key_lane(k, keyboard, key_count);

    // Pointer 2, for example, fills integer lanes 552 to 555 and float lanes 12 to 17. The floats
    // must end before kLaneContentScale at 48.
    for (int32_t p = 0; p < kPointerCount; ++p) {
        const PointerRecord& r = in.pointers[p];
        i32[kLanePointers + 4 * p + 0] = r.id;
        i32[kLanePointers + 4 * p + 1] = r.is_down;
        i32[kLanePointers + 4 * p + 2] = r.went_down;
        i32[kLanePointers + 4 * p + 3] = r.went_up;
        f32[6 * p + 0] = r.x_logical;
        f32[6 * p + 1] = r.y_logical;
        f32[6 * p + 2] = r.dx_logical;
        f32[6 * p + 3] = r.dy_logical;
        f32[6 * p + 4] = r.x_normalized;
        f32[6 * p + 5] = r.y_normalized;
    }

    f32[kLaneContentScale] = d.metrics.content_scale;
    f32[kLaneRasterScale] = d.metrics.raster_scale;
    f32[kLaneLogicalWidth] = static_cast<float>(d.logical_w);
    f32[kLaneLogicalHeight] = static_cast<float>(d.logical_h);
    f32[kLaneSafeX] = d.metrics.safe.x;
    f32[kLaneSafeY] = d.metrics.safe.y;
    f32[kLaneSafeWidth] = d.metrics.safe.w;
    f32[kLaneSafeHeight] = d.metrics.safe.h;
    f32[kLaneAvailableWidth] = static_cast<float>(d.screen_w);
    f32[kLaneAvailableHeight] = static_cast<float>(d.screen_h);
    f32[kLaneWheelX] = in.wheel_x;
    f32[kLaneWheelY] = in.wheel_y;
}
