// Checking a render command buffer against the contract, clamping its counts
// for drawing, and the frame trace (a digest of an accepted frame used in the
// contract log line). No window system needed.
#pragma once

#include <cstdint>

enum GfxValidation : int32_t {
    kGfxValid = 0,
    kGfxMissingI32 = 1,
    kGfxMissingF32 = 2,
    kGfxInvalidMagic = 3,
    kGfxUnsupportedVersion = 4,
    kGfxNegativeCount = 5,
    kGfxExcessiveCount = 6,
    kGfxInvalidTextSpan = 7,
    kGfxInvalidOrderReference = 8,
    kGfxInvalidClipStack = 9,
    kGfxInvalidSpriteRun = 10,
    kGfxInvalidSpriteInstance = 11,
};

// The failure's name and the stage it belongs to, as the rejection line
// prints them; unknown codes give "unknown_validation_failure" and "none".
const char* gfx_validation_name(int32_t code);
const char* gfx_validation_stage(int32_t code);

// The first failure of the frame, or 0. Reads only; records beyond the
// counts are never looked at.
int32_t gfx_validate_frame(const int32_t* i32, const float* f32);

// The header counts limited to what drawing may use.
struct GfxCounts {
    int32_t lines;
    int32_t rects;
    int32_t instances;
    int32_t runs;
    int32_t texts;
    int32_t text_bytes;
    int32_t clips;
    int32_t order;
};
GfxCounts gfx_clamp_counts(const int32_t* i32);

// Whether text item `k` names a span of bytes with its terminator inside
// the used text bytes.
bool gfx_text_span_valid(const int32_t* i32, const GfxCounts& counts, int32_t k);

// The 32-bit digest of an accepted frame. `u8` may be null (text bytes are
// then left out).
uint32_t gfx_frame_trace(const int32_t* i32, const float* f32, const uint8_t* u8, const GfxCounts& counts);
