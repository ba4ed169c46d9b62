// Performance overlay texts, colours and the test pixel rule (see overlay_text.h).
#include "overlay_text.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns timing records into what the overlay shows: elapsed microseconds, the worst recent frame,
// text lines and a colour; apart from that it judges a test pixel. No state is kept here, since
// callers pass in the records and buffers. A record starts from overlay_empty_timing with -1 in
// its measurements, and the later functions read -1 as not measured. overlay_build_lines clears
// its buffers before append_count extends one of them.
void format_ms(char* out, size_t capacity, int32_t us) {
    std::snprintf(out, capacity, "%.2f ms", static_cast<double>(us) / 1000.0);
}

// Appends "<sep><label><value>" for a count that is not -1; the separator
// is two spaces once something precedes it.
void append_count(char* line, size_t capacity, const char* label, int32_t value) {
    if (value == -1) return;
    const size_t used = std::strlen(line);
    // With no room for even one more character the line stays as it is, which also keeps capacity
    // - used from wrapping below.
    if (used + 1 >= capacity) return;
    std::snprintf(line + used, capacity - used, "%s%s%u", used > 0 ? "  " : "", label, static_cast<unsigned>(value));
}

}  // namespace

FrameTiming overlay_empty_timing() {
    FrameTiming t{};
    t.valid = 1;
    t.kind = kFrameTimingKind;
    int32_t* fields[] = {&t.tick, &t.guest_render, &t.host, &t.frame_work, &t.present_wait, &t.commands,
                         &t.lines, &t.rects,        &t.sprites, &t.text};
    for (int32_t* f : fields) *f = -1;
    for (int32_t& f : t.unused_a) f = -1;
    for (int32_t& f : t.unused_b) f = -1;
    std::snprintf(t.backend, sizeof t.backend, "%s", "SDL");
    return t;
}

// Multiplies before dividing so that fractions of a second survive: 166670 ticks at 10 MHz give
// 16667.
int64_t overlay_elapsed_us(uint64_t from, uint64_t to, uint64_t frequency) {
    if (frequency == 0 || to < from) return 0;
    return static_cast<int64_t>((to - from) * 1000000u / frequency);
}

int32_t overlay_worst_frame_work(const FrameTiming& latest, const FrameTiming* ring, int32_t count, uint64_t now,
                                 uint64_t frequency) {
    int32_t worst = latest.frame_work;
    // In counter ticks, so stamps compare without conversion: 50,000,000 at 10 MHz.
    const uint64_t window = 5 * frequency;
    for (int32_t i = 0; i < count && ring != nullptr; ++i) {
        const FrameTiming& r = ring[i];
        // A stamp later than now is dropped before the subtraction, which would wrap to a huge
        // unsigned value.
        if (r.frame_work == -1 || r.timestamp > now || now - r.timestamp > window) continue;
        if (r.frame_work > worst) worst = r.frame_work;
    }
    return worst;
}

void overlay_build_lines(const FrameTiming& t, int32_t worst, char lines[kOverlayLines][kOverlayLineCapacity]) {
    constexpr size_t n = kOverlayLineCapacity;
    // Lines without a measurement stay empty, and append_count needs a terminated string to
    // measure.
    for (int i = 0; i < kOverlayLines; ++i) lines[i][0] = '\0';
    std::snprintf(lines[0], n, "%s  [F3]", t.backend[0] != '\0' ? t.backend : "native");

    char a[32], b[32];
    if (t.tick != -1 || t.guest_render != -1) {
        format_ms(a, sizeof a, t.tick);
        format_ms(b, sizeof b, t.guest_render);
        std::snprintf(lines[1], n, "tick %s  guest render %s", a, b);
    }
    if (t.host != -1) {
        format_ms(a, sizeof a, t.host);
        std::snprintf(lines[2], n, "host replay %s", a);
    }
    if (t.frame_work != -1) {
        format_ms(a, sizeof a, t.frame_work);
        const bool waited = t.present_wait != -1;
        // b is filled only here; without a wait the call below passes an empty string in its
        // place.
        if (waited) format_ms(b, sizeof b, t.present_wait);
        std::snprintf(lines[3], n, "frame work %s (worst %.2f ms)  %s%s%s", a, static_cast<double>(worst) / 1000.0,
                      t.frame_work <= kFrameBudgetUs ? "UNDER 16.67 ms" : "OVER 16.67 ms",
                      waited ? "  present wait " : "", waited ? b : "");
    }
    if (t.commands != -1) std::snprintf(lines[4], n, "commands %u", static_cast<unsigned>(t.commands));
    append_count(lines[4], n, "lines ", t.lines);
    append_count(lines[4], n, "rects ", t.rects);
    append_count(lines[4], n, "sprites ", t.sprites);
    append_count(lines[4], n, "text ", t.text);
}

OverlayColour overlay_text_colour(int32_t frame_work) {
    float r = 1, g = 1, b = 1;
    if (frame_work != -1) {
        // Whole percent, rounded down: 13333 us gives 79 and stays yellow, 13334 gives 80 and
        // turns red. The 64-bit product cannot overflow.
        const int64_t p = static_cast<int64_t>(frame_work) * 100 / kFrameBudgetUs;
        if (p >= 100) {
            r = 0.73f, g = 0.41f, b = 1.0f;
        } else if (p >= 80) {
            r = 1.0f, g = 0.36f, b = 0.36f;
        } else if (p >= 50) {
            r = 1.0f, g = 0.84f, b = 0.40f;
        }
    }
    return {static_cast<uint8_t>(r * 255.0f), static_cast<uint8_t>(g * 255.0f), static_cast<uint8_t>(b * 255.0f)};
}

// Leaves 8 units free on both sides until the width is capped: 760 gives 744, 761 gives 750.
int32_t overlay_panel_width(int32_t logical_width) { return logical_width > 760 ? 750 : logical_width - 16; }

// Accepts magenta without knowing the channel order: opaque magenta has one dark byte wherever
// green lands, so FF 00 FF FF and FF FF 00 FF both pass, while red has two dark bytes and does
// not.
TestPixel classify_test_pixel(const uint8_t px[4]) {
    int bright = 0, dark = 0;
    for (int k = 0; k < 3; ++k) bright += px[k] >= 200 ? 1 : 0;
    if (px[3] < 200) --bright;
    for (int k = 0; k < 4; ++k) dark += px[k] < 56 ? 1 : 0;
    if (bright > 0 && dark == 1) return TestPixel::kMagenta;
    if (px[0] != 0 || px[1] != 0 || px[2] != 0) return TestPixel::kUnexpectedFormat;
    return TestPixel::kBlack;
}
