// The layout of the render command buffer, shared by the guest's writer and
// the host's validation and drawing: where every record lives in the three
// lanes, the header slots and the limits. Contract version 8.
#pragma once

#include <cstdint>

namespace gfx_layout {

inline constexpr int32_t kMagic = 0x47584631;
inline constexpr int32_t kVersion = 8;
inline constexpr int32_t kOldVersion = 7;  // still accepted by the host

// Lane capacities.
inline constexpr int32_t kI32Count = 67888;
inline constexpr int32_t kF32Count = 146564;
inline constexpr int32_t kU8Count = 65536;

// Limits.
inline constexpr int32_t kMaxLinesAndRects = 10000;
inline constexpr int32_t kMaxInstances = 4096;
inline constexpr int32_t kMaxRuns = 4096;
inline constexpr int32_t kMaxTexts = 2048;
inline constexpr int32_t kMaxTextBytes = 65536;
inline constexpr int32_t kMaxTextLength = 1024;
inline constexpr int32_t kMaxClips = 256;
inline constexpr int32_t kMaxClipDepth = 256;
inline constexpr int32_t kMaxOrder = 16656;

// Header slots (i32 lane).
inline constexpr int32_t kHeaderMagic = 0;
inline constexpr int32_t kHeaderVersion = 1;
inline constexpr int32_t kHeaderFlags = 2;
inline constexpr int32_t kHeaderLines = 3;
inline constexpr int32_t kHeaderInstances = 4;
inline constexpr int32_t kHeaderLinesDropped = 5;
inline constexpr int32_t kHeaderInstancesDropped = 6;
inline constexpr int32_t kHeaderTexts = 7;
inline constexpr int32_t kHeaderTextsDropped = 8;
inline constexpr int32_t kHeaderTextBytes = 9;
inline constexpr int32_t kHeaderDisplayFirst = 10;  // 10..21, written by the host
inline constexpr int32_t kHeaderOrder = 22;
inline constexpr int32_t kHeaderOrderDropped = 23;
inline constexpr int32_t kHeaderRects = 24;
inline constexpr int32_t kHeaderRectsDropped = 25;
inline constexpr int32_t kHeaderClips = 27;
inline constexpr int32_t kHeaderClipsDropped = 28;
inline constexpr int32_t kHeaderRuns = 29;
inline constexpr int32_t kHeaderRunsDropped = 30;

inline constexpr int32_t kFlagClear = 1;
inline constexpr int32_t kFlagComplete = 2;

// Record regions.
inline constexpr int32_t kInstanceI32 = 32;      // 3 per instance
inline constexpr int32_t kTextI32 = 12320;       // 3 per text item
inline constexpr int32_t kRunI32 = 18464;        // 8 per run
inline constexpr int32_t kOrderI32 = 51232;      // 1 per entry
inline constexpr int32_t kClearF32 = 0;          // r, g, b, a
inline constexpr int32_t kLineF32 = 4;           // line i at 4 + 8i
inline constexpr int32_t kRectF32 = 79996;       // rectangle j at 79996 - 8j
inline constexpr int32_t kInstanceF32 = 80004;   // 13 per instance
inline constexpr int32_t kTextF32 = 133252;      // 6 per text item
inline constexpr int32_t kClipF32 = 145540;      // 4 per clip

inline constexpr int32_t kInstanceInts = 3;
inline constexpr int32_t kInstanceFloats = 13;
inline constexpr int32_t kTextInts = 3;
inline constexpr int32_t kTextFloats = 6;
inline constexpr int32_t kRunInts = 8;
inline constexpr int32_t kRecordFloats = 8;  // lines and rectangles
inline constexpr int32_t kClipFloats = 4;

// Order entries: kind * 16384 + index.
inline constexpr int32_t kOrderKindScale = 16384;
inline constexpr int32_t kKindLine = 1;
inline constexpr int32_t kKindRun = 2;
inline constexpr int32_t kKindText = 3;
inline constexpr int32_t kKindRect = 4;
inline constexpr int32_t kKindClipPush = 5;
inline constexpr int32_t kKindClipPop = 6;

constexpr int32_t instance_i32(int32_t i) { return kInstanceI32 + kInstanceInts * i; }
constexpr int32_t instance_f32(int32_t i) { return kInstanceF32 + kInstanceFloats * i; }
constexpr int32_t text_i32(int32_t k) { return kTextI32 + kTextInts * k; }
constexpr int32_t text_f32(int32_t k) { return kTextF32 + kTextFloats * k; }
constexpr int32_t run_i32(int32_t r) { return kRunI32 + kRunInts * r; }
constexpr int32_t order_i32(int32_t n) { return kOrderI32 + n; }
constexpr int32_t line_f32(int32_t i) { return kLineF32 + kRecordFloats * i; }
constexpr int32_t rect_f32(int32_t j) { return kRectF32 - kRecordFloats * j; }
constexpr int32_t clip_f32(int32_t c) { return kClipF32 + kClipFloats * c; }

static_assert(instance_i32(kMaxInstances) == kTextI32);
static_assert(text_i32(kMaxTexts) == kRunI32);
static_assert(run_i32(kMaxRuns) == kOrderI32);
static_assert(order_i32(kMaxOrder) == kI32Count);
static_assert(rect_f32(kMaxLinesAndRects - 1) == kLineF32);
static_assert(instance_f32(kMaxInstances) == kTextF32);
static_assert(text_f32(kMaxTexts) == kClipF32);
static_assert(clip_f32(kMaxClips) == kF32Count);
static_assert(kMaxOrder == kMaxLinesAndRects + kMaxInstances + kMaxTexts + kMaxClips + kMaxClipDepth);

}  // namespace gfx_layout
