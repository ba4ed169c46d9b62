// The host frame record: the 768 integer and 64 float lanes the guest reads
// at the start of every tick.
#pragma once

#include <cstdint>

inline constexpr int32_t kHostI32Lanes = 768;
inline constexpr int32_t kHostF32Lanes = 64;
inline constexpr int32_t kHostFrameVersion = 4;

// Lane numbers.
enum HostLane : int32_t {
    kLaneTimeMs = 0,
    kLanePointerCount = 7,
    kLaneDroppedPointers = 8,
    kLaneQuit = 9,
    kLaneTickIndex = 10,
    kLaneResized = 11,
    kLaneScreenWidth = 12,
    kLaneScreenHeight = 13,
    kLaneVersion = 14,
    kLaneFlags = 15,
    kLaneTickHz = 16,
    kLaneFocused = 17,
    kLaneMinimised = 18,
    kLaneTimeUs = 19,
    kLaneNativeWidth = 22,
    kLaneNativeHeight = 23,
    kLaneDrawableWidth = 24,
    kLaneDrawableHeight = 25,
    kLaneDisplayGeneration = 30,
    kLaneDensityGeneration = 31,
    kLaneKeys = 32,
    kLanePointers = 544,  // 4 per pointer: id, is_down, went_down, went_up
};

enum HostFloatLane : int32_t {
    kLanePointerFloats = 0,  // 6 per pointer: x, y, dx, dy, x normalised, y normalised
    kLaneContentScale = 48,
    kLaneRasterScale = 49,
    kLaneLogicalWidth = 50,
    kLaneLogicalHeight = 51,
    kLaneSafeX = 52,
    kLaneSafeY = 53,
    kLaneSafeWidth = 54,
    kLaneSafeHeight = 55,
    kLaneAvailableWidth = 56,
    kLaneAvailableHeight = 57,
    // The wheel's movement during the pass, in notches (fractions of one from
    // a trackpad or a smooth wheel): x to the right, y away from the user
    // (up the page). Lanes 60..63 stay 0.
    kLaneWheelX = 58,
    kLaneWheelY = 59,
};

// Under a fixed-rate recording presentation the clock lanes come from the
// count of presented frames: (microseconds, milliseconds), each capped at
// 2147483647.
void recording_clock(uint64_t presented_frames, uint32_t fps, int32_t* time_us, int32_t* time_ms);

// Writes one record from the current input and display state (pumping the
// events first when this pass has not pumped yet).
void frame_record_fill(int32_t* i32, float* f32);
