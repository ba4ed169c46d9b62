// The performance overlay's pure parts: the frame timing record, the five
// text lines built from the latest record and the ring, the text colour by
// budget share, the panel width, and the counter-to-microseconds rule.
#pragma once

#include <cstddef>
#include <cstdint>

// One presented frame while timing is on. Durations in microseconds; -1
// means not measured.
struct FrameTiming {
    uint64_t timestamp;  // counter value just after presentation
    int32_t valid;       // 1
    int32_t kind;        // 96
    int32_t tick;
    int32_t guest_render;
    int32_t host;  // start of submission to just before presentation
    int32_t unused_a[3];
    int32_t frame_work;  // tick + guest render + host
    int32_t present_wait;
    int32_t commands;  // lines + rects + sprites + text
    int32_t lines, rects, sprites, text;
    int32_t unused_b[5];
    char backend[16];
};

constexpr int32_t kFrameTimingKind = 96;
constexpr int32_t kFrameTimingRing = 1200;
constexpr int32_t kFrameBudgetUs = 16667;
constexpr int kOverlayLines = 5;
constexpr size_t kOverlayLineCapacity = 220;  // 219 characters and the end

// A record with valid 1, kind 96, every measurement -1 and backend "SDL".
FrameTiming overlay_empty_timing();

// Counter difference in microseconds: 0 when the frequency is 0 or the
// later reading is the smaller.
int64_t overlay_elapsed_us(uint64_t from, uint64_t to, uint64_t frequency);

// The largest frame work among the latest record and the ring records
// stamped within the last 5 seconds before `now` (whose frame work is not
// -1); -1 when there is none.
int32_t overlay_worst_frame_work(const FrameTiming& latest, const FrameTiming* ring, int32_t count, uint64_t now,
                                 uint64_t frequency);

// The five lines; an empty line is not drawn.
void overlay_build_lines(const FrameTiming& latest, int32_t worst, char lines[kOverlayLines][kOverlayLineCapacity]);

struct OverlayColour {
    uint8_t r, g, b;
};
// Text colour by the share of the 16.67 ms budget the frame work took.
OverlayColour overlay_text_colour(int32_t frame_work);

// Panel width for a logical width; 0 or less means no panel.
int32_t overlay_panel_width(int32_t logical_width);

// What the startup render test makes of its read-back pixel bytes [0]..[3].
enum class TestPixel { kMagenta, kUnexpectedFormat, kBlack };
TestPixel classify_test_pixel(const uint8_t pixel[4]);
