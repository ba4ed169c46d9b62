// Reads the render command buffer back in drawing order, for tests that
// check what the guest drew: rectangles, sprite runs with their instances,
// and text items with their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvra_guest_abi.h"
#include "state_slots.h"

namespace frame_reader {

struct Rect {
    float x, y, w, h, r, g, b, a;
};

// Filled by position from the record's lanes, so the field order must match the order in which
// read_frame lists them; the same holds for Rect and Text.
struct Sprite {
    int32_t handle, tint;
    float x, y, w, h, src_x, src_y, src_w, src_h, pivot_x, pivot_y, scale_x, scale_y, rotation;
};

struct Run {
    int32_t first;  // index into Frame::sprites
    int32_t count;
};

struct Text {
    int32_t font;
    std::string bytes;
    float x, y, r, g, b, a;
};

// One entry of the order list: kind (gfx_layout::kKindRect, kKindRun,
// kKindText, ...) and the index into the matching vector.
struct Item {
    int32_t kind;
    int32_t index;
};

struct Frame {
    bool has_clear = false;
    float clear[4] = {0, 0, 0, 0};
    std::vector<Rect> rects;
    std::vector<Sprite> sprites;
    std::vector<Run> runs;
    std::vector<Text> texts;
    std::vector<Item> order;
    int32_t dropped = 0;  // records of any kind dropped by the writer
};

// Walks the order list and copies each record out of the global buffer, so the returned frame
// stays valid when the next tick overwrites it.
inline Frame read_frame() {
    using namespace gfx_layout;
    Frame f;
    const int32_t flags = gfx_cmd_i32[kHeaderFlags];
    f.has_clear = (flags & kFlagClear) != 0;
    // Copied whether or not the flag is set; the colour means something only when has_clear is
    // true.
    for (int32_t i = 0; i < 4; ++i) f.clear[i] = gfx_cmd_f32[kClearF32 + i];
    f.dropped = gfx_cmd_i32[kHeaderLinesDropped] + gfx_cmd_i32[kHeaderInstancesDropped] +
                gfx_cmd_i32[kHeaderTextsDropped] + gfx_cmd_i32[kHeaderOrderDropped] +
                gfx_cmd_i32[kHeaderRectsDropped] + gfx_cmd_i32[kHeaderClipsDropped] +
                gfx_cmd_i32[kHeaderRunsDropped];
    const int32_t n = gfx_cmd_i32[kHeaderOrder];
    for (int32_t k = 0; k < n; ++k) {
        const int32_t entry = gfx_cmd_i32[order_i32(k)];
        // An entry packs kind * kOrderKindScale + index: 2 * kOrderKindScale + 5 gives kind 2,
        // index 5. This holds only while the index is below the scale.
        const int32_t kind = entry / kOrderKindScale;
        const int32_t index = entry % kOrderKindScale;
        if (kind == kKindRect) {
            const int32_t at = rect_f32(index);
            const float* v = &gfx_cmd_f32[at];
            // The size before the push is the place the new rectangle takes, so order indexes
            // count in drawing order and not by buffer slot.
            f.order.push_back({kind, static_cast<int32_t>(f.rects.size())});
            f.rects.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
        } else if (kind == kKindRun) {
            const int32_t at = run_i32(index);
            const int32_t start = gfx_cmd_i32[at + 0];
            const int32_t count = gfx_cmd_i32[at + 1];
            f.order.push_back({kind, static_cast<int32_t>(f.runs.size())});
            // Must come before the loop adds the sprites. With 3 sprites already read, a run
            // starting at buffer instance 7 gets first = 3.
            f.runs.push_back({static_cast<int32_t>(f.sprites.size()), count});
            for (int32_t i = start; i < start + count; ++i) {
                const int32_t* iv = &gfx_cmd_i32[instance_i32(i)];
                const float* v = &gfx_cmd_f32[instance_f32(i)];
                f.sprites.push_back({iv[0], iv[1], v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                                     v[11], v[12]});
            }
        } else if (kind == kKindText) {
            const int32_t* iv = &gfx_cmd_i32[text_i32(index)];
            const float* v = &gfx_cmd_f32[text_f32(index)];
            std::string bytes;
            // iv[1] is the offset into the byte area and iv[2] the length, so no terminator is
            // needed and a zero byte is kept.
            for (int32_t b = 0; b < iv[2]; ++b) bytes.push_back(static_cast<char>(gfx_cmd_u8[iv[1] + b]));
            f.order.push_back({kind, static_cast<int32_t>(f.texts.size())});
            f.texts.push_back({iv[0], bytes, v[0], v[1], v[2], v[3], v[4], v[5]});
        } else {
            // Other kinds have no vector here, so their index remains the buffer's own.
            f.order.push_back({kind, index});
        }
    }
    return f;
}

}  // namespace frame_reader
