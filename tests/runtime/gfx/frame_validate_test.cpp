/*
 * Builds draw frames in memory, plants a fault in them and checks the exact code the validator
 * returns, where 0 means the frame is accepted. Frame starts as an empty valid frame, and its
 * helpers append records while keeping the header counts and the order list in step, so a test can
 * then overwrite a single value. Later tests check that counts are clamped for drawing even when a
 * frame would be refused. The last ones check the frame trace, a digest that must change with
 * drawn content and ignore records beyond the counts.
 */
#include "frame_validate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "kelvra_guest_abi.h"

using namespace gfx_layout;

namespace {

// The buffers have their full size and start zeroed, so counts begin at 0 and records beyond them
// can be written without growing anything. Many tests make a new Frame per case to keep faults
// from adding up.
struct Frame {
    std::vector<int32_t> i32 = std::vector<int32_t>(kI32Count, 0);
    std::vector<float> f32 = std::vector<float>(kF32Count, 0.0f);
    std::vector<uint8_t> u8 = std::vector<uint8_t>(kU8Count, 0);

    Frame() {
        i32[kHeaderMagic] = kMagic;
        i32[kHeaderVersion] = kVersion;
        i32[kHeaderFlags] = kFlagComplete;
    }
    // The byte buffer isn't passed: validation looks at text spans and the byte count, not at the
    // text itself.
    int32_t validate() const { return gfx_validate_frame(i32.data(), f32.data()); }
    // An entry packs kind and index into one number: kind 1 with index 2 is 16386. An index of
    // 16384 or more would spill into the kind. The entry is appended and the order count raised in
    // one go.
    void order(int32_t kind, int32_t index) { i32[order_i32(i32[kHeaderOrder]++)] = kind * 16384 + index; }
    // One run of `count` good instances starting at the instance count.
    void run(int32_t count, int32_t clip = -1) {
        // Instances of successive runs lie one after another, so a second run starts where the
        // first ended.
        const int32_t start = i32[kHeaderInstances];
        for (int32_t i = start; i < start + count; ++i) {
            // These are the values that may not stay zero: the handle, width and height, and both
            // scales. The source sizes stay 0, which selects the whole sprite.
            i32[instance_i32(i)] = 5;
            float* f = &f32[instance_f32(i)];
            f[2] = f[3] = 10.0f;
            f[10] = f[11] = 1.0f;
        }
        const int32_t r = i32[kHeaderRuns]++;
        i32[run_i32(r)] = start;
        i32[run_i32(r) + 1] = count;
        // A clip of -1 means the run has none; any other value must name an existing clip.
        i32[run_i32(r) + 2] = clip;
        i32[kHeaderInstances] = start + count;
        // A run puts itself in the order list, unlike text(), whose callers add the entry
        // themselves if they want one.
        order(kKindRun, r);
    }
    // `bytes` replaces the frame's total of text bytes and isn't added to it, so with several
    // texts the last call decides.
    void text(int32_t offset, int32_t length, int32_t bytes) {
        const int32_t k = i32[kHeaderTexts]++;
        i32[text_i32(k)] = 1;
        i32[text_i32(k) + 1] = offset;
        i32[text_i32(k) + 2] = length;
        i32[kHeaderTextBytes] = bytes;
    }
};

TEST(FrameValidation, FailureNamesAndStages) {
    // Codes on either side of the known range, 12 and -1, share the fallback name and the stage
    // "none".
    const struct {
        int32_t code;
        const char* name;
        const char* stage;
    } table[] = {
        {1, "missing_i32_buffer", "command_header"},   {2, "missing_f32_buffer", "command_header"},
        {3, "invalid_magic", "command_header"},        {4, "unsupported_version", "command_header"},
        {5, "negative_count", "command_counts"},       {6, "excessive_count", "command_counts"},
        {7, "invalid_text_span", "text_span"},         {8, "invalid_order_reference", "order_reference"},
        {9, "invalid_clip_stack", "clip_stack"},       {10, "invalid_sprite_run", "sprite_run"},
        {11, "invalid_sprite_instance", "sprite_instance"}, {12, "unknown_validation_failure", "none"},
        {-1, "unknown_validation_failure", "none"},
    };
    for (const auto& row : table) {
        EXPECT_STREQ(gfx_validation_name(row.code), row.name);
        EXPECT_STREQ(gfx_validation_stage(row.code), row.stage);
    }
}

TEST(FrameValidation, HeaderAndCounts) {
    Frame f;
    // Each buffer has its own code for being absent.
    EXPECT_EQ(gfx_validate_frame(nullptr, f.f32.data()), 1);
    EXPECT_EQ(gfx_validate_frame(f.i32.data(), nullptr), 2);
    EXPECT_EQ(f.validate(), 0);

    struct Case {
        const char* name;
        int32_t slot, value, expected;
    };
    // Slots are given as plain header positions. A negative count gives 5 and one above its limit
    // gives 6, and the last rows sit exactly on a limit and pass. They also show that a count may
    // be high without any order entry using the records.
    const Case cases[] = {
        {"magic", 0, 0x47584632, 3},        {"version 6", 1, 6, 4},       {"version 7", 1, 7, 0},
        {"version 9", 1, 9, 4},             {"negative lines", 3, -1, 5}, {"negative rects", 24, -1, 5},
        {"negative order", 22, -5, 5},      {"negative clips", 27, -1, 5},
        {"negative text bytes", 9, -1, 5},  {"lines 10001", 3, 10001, 6}, {"instances 4097", 4, 4097, 6},
        {"texts 2049", 7, 2049, 6},         {"text bytes 65537", 9, 65537, 6}, {"clips 257", 27, 257, 6},
        {"runs 4097", 29, 4097, 6},         {"order 16657", 22, 16657, 6}, {"clips 256", 27, 256, 0},
        {"text bytes 65536", 9, 65536, 0},  {"lines 10000", 3, 10000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame g;
        g.i32[c.slot] = c.value;
        EXPECT_EQ(g.validate(), c.expected);
    }
    Frame g;
    // Lines and rectangles share one limit of 10000: 7000 + 3001 is one too many, though each
    // number would pass alone.
    g.i32[kHeaderLines] = 7000;
    g.i32[kHeaderRects] = 3001;
    EXPECT_EQ(g.validate(), 6);
    g.i32[kHeaderRects] = 3000;
    EXPECT_EQ(g.validate(), 0);
}

TEST(FrameValidation, TextSpansNeedRoomForTheTerminator) {
    struct Case {
        int32_t offset, length, bytes, expected;
    };
    // The terminator needs a byte after the text: offset 10 with length 5 ends at 15 of 15 and is
    // refused, length 4 leaves byte 14 for it. An empty text at offset 0 therefore still needs one
    // byte. With a slightly negative offset an empty text is accepted without any bytes, but not
    // at INT32_MIN.
    const Case cases[] = {
        {10, 5, 15, 7}, {10, 4, 15, 0}, {0, 0, 1, 0},  {0, 0, 0, 7},  {15, 0, 15, 7},
        {0, -1, 4, 7},  {-3, 0, 0, 0},  {-3, 2, 0, 7}, {INT32_MIN, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "," << c.length << "," << c.bytes);
        Frame f;
        f.text(c.offset, c.length, c.bytes);
        EXPECT_EQ(f.validate(), c.expected);
    }
}

TEST(FrameValidation, OrderListAndClipStack) {
    Frame f;
    f.i32[kHeaderClips] = 1;
    f.order(kKindClipPush, 0);
    EXPECT_EQ(f.validate(), 9);  // push without pop
    f.order(kKindClipPop, 1);
    // The bad index is reported even though the push and pop now balance.
    EXPECT_EQ(f.validate(), 8);  // pop with index 1
    // The second entry is repaired in place, as another order() call would append a third.
    f.i32[order_i32(1)] = kKindClipPop * 16384;
    EXPECT_EQ(f.validate(), 0);
    f.order(kKindClipPop, 0);
    EXPECT_EQ(f.validate(), 9);  // pop at depth 0

    // The same clip may be pushed repeatedly, so one clip record is enough to reach the depth
    // limit.
    Frame deep;
    deep.i32[kHeaderClips] = 1;
    for (int i = 0; i < 256; ++i) deep.order(kKindClipPush, 0);
    for (int i = 0; i < 256; ++i) deep.order(kKindClipPop, 0);
    EXPECT_EQ(deep.validate(), 0);
    Frame deeper;
    deeper.i32[kHeaderClips] = 1;
    for (int i = 0; i < 257; ++i) deeper.order(kKindClipPush, 0);
    for (int i = 0; i < 257; ++i) deeper.order(kKindClipPop, 0);
    // The 257th push is reported as a bad order reference (8), not as a clip stack fault (9),
    // although the pops would balance it.
    EXPECT_EQ(deeper.validate(), 8);

    // Each drawn kind is checked against its own count: with 2 lines, 3
    // runs, 4 texts and 5 rectangles, the last of each is drawn and the one
    // after it names nothing.
    const int32_t counts[] = {0, 2, 3, 4, 5};
    for (int32_t kind : {kKindLine, kKindRun, kKindText, kKindRect}) {
        for (int32_t index : {counts[kind] - 1, counts[kind]}) {
            Frame g;
            g.i32[kHeaderLines] = 2;
            g.i32[kHeaderRects] = 5;
            for (int32_t r = 0; r < 3; ++r) g.run(1);
            // An empty text at offset -1 needs no terminator byte, so the frame can keep 0 text
            // bytes. At offset 0 it would fail with 7 and hide the result being tested.
            for (int32_t t = 0; t < 4; ++t) g.text(-1, 0, 0);
            g.order(kind, index);
            EXPECT_EQ(g.validate(), index < counts[kind] ? 0 : 8) << "kind " << kind << " index " << index;
        }
    }

    // The multiples of 16384 are index 0 of successive kinds, such as 49152 for kind 3. The rest
    // are a negative entry, kind 0 and the unknown kind 7.
    const int32_t bad_entries[] = {-1, 0, 16384, 32768, 49152, 65536, 81920, 7 * 16384};
    for (int32_t entry : bad_entries) {  // nothing exists for any reference to name
        Frame g;
        g.i32[order_i32(0)] = entry;
        g.i32[kHeaderOrder] = 1;
        EXPECT_EQ(g.validate(), 8) << entry;
    }
    Frame lines;
    lines.i32[kHeaderLines] = 2;
    lines.order(kKindLine, 1);
    EXPECT_EQ(lines.validate(), 0);
    // The valid entry before it stays in the list, so this also shows that checking goes on past
    // the first entry.
    lines.order(kKindLine, 2);
    EXPECT_EQ(lines.validate(), 8);
}

TEST(FrameValidation, SpriteRuns) {
    Frame f;
    f.i32[kHeaderClips] = 3;
    // Clip 2 is the highest index when there are three.
    f.run(2, 2);
    EXPECT_EQ(f.validate(), 0);
    f.i32[run_i32(0) + 2] = 3;  // clip 3 of 3
    EXPECT_EQ(f.validate(), 10);
    f.i32[run_i32(0) + 2] = -2;
    EXPECT_EQ(f.validate(), 10);

    struct Case {
        const char* name;
        int32_t field, value;
    };
    // The run holds two instances from 0, so a count of 3 goes one past the end. The extreme
    // values must be refused like the near misses. Fields 3 to 7 are 0 in a good run.
    const Case cases[] = {{"negative start", 0, -1},       {"lowest start", 0, INT32_MIN},
                          {"count 0", 1, 0},               {"count past instances", 1, 3},
                          {"highest count", 1, INT32_MAX}, {"material", 3, 1},
                          {"blend", 4, 1},                 {"filter", 5, 2},
                          {"pass", 6, 1},                  {"flags", 7, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame g;
        g.run(2);
        g.i32[run_i32(0) + c.field] = c.value;
        EXPECT_EQ(g.validate(), 10);
    }
}

TEST(FrameValidation, SpriteInstances) {
    // Even floats without a range limit, such as the position and the rotation, have to be finite.
    for (int32_t k = 0; k < 13; ++k) {
        Frame f;
        f.run(1);
        f.f32[instance_f32(0) + k] = std::numeric_limits<float>::quiet_NaN();
        EXPECT_EQ(f.validate(), 11) << "NaN in float " << k;
        f.f32[instance_f32(0) + k] = -std::numeric_limits<float>::infinity();
        EXPECT_EQ(f.validate(), 11) << "infinity in float " << k;
    }
    struct Case {
        const char* name;
        bool is_int;
        int32_t field;
        float value;
        int32_t expected;
    };
    // `value` is a float for both buffers and is converted for the integer fields. Sizes must be
    // above zero, while a scale only has to differ from zero, so -1 passes. Source positions may
    // be zero but not negative, and a source size needs both parts or neither.
    const Case cases[] = {
        {"handle 0", true, 0, 0, 11},          {"reserved", true, 2, 1, 11},
        {"width 0", false, 2, 0, 11},          {"height negative", false, 3, -1, 11},
        {"src x negative", false, 4, -1, 11},  {"src y negative", false, 5, -0.5f, 11},
        {"one src size", false, 7, 5, 11},     {"scale x 0", false, 10, 0, 11},
        {"scale y 0", false, 11, 0, 11},       {"negative scale", false, 10, -1, 0},
        {"negative handle", true, 0, -7, 0},   {"rotation", false, 12, 720, 0},
        // Large and tiny finite values are not mistaken for infinities.
        {"largest x", false, 0, std::numeric_limits<float>::max(), 0},
        {"lowest y", false, 1, std::numeric_limits<float>::lowest(), 0},
        {"largest scale", false, 11, std::numeric_limits<float>::max(), 0},
        {"subnormal rotation", false, 12, std::numeric_limits<float>::denorm_min(), 0},
        // Signed zeros and the smallest magnitudes on each side of them.
        {"width -0", false, 2, -0.0f, 11},
        {"subnormal width", false, 2, std::numeric_limits<float>::denorm_min(), 0},
        {"negative subnormal height", false, 3, -std::numeric_limits<float>::denorm_min(), 11},
        {"src x -0", false, 4, -0.0f, 0},
        {"negative subnormal src y", false, 5, -std::numeric_limits<float>::denorm_min(), 11},
        {"scale x -0", false, 10, -0.0f, 11},
        {"subnormal scale y", false, 11, std::numeric_limits<float>::denorm_min(), 0},
        {"negative subnormal scale y", false, 11, -std::numeric_limits<float>::denorm_min(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        f.run(1);
        if (c.is_int) {
            f.i32[instance_i32(0) + c.field] = static_cast<int32_t>(c.value);
        } else {
            f.f32[instance_f32(0) + c.field] = c.value;
        }
        EXPECT_EQ(f.validate(), c.expected);
    }
    // A source size of -0 counts as zero: both zero (of either sign) is the
    // whole sprite; one zero and one not is refused.
    for (const auto& sizes : {std::pair{-0.0f, 0.0f}, std::pair{0.0f, -0.0f}, std::pair{-0.0f, -0.0f}}) {
        Frame f;
        f.run(1);
        f.f32[instance_f32(0) + 6] = sizes.first;
        f.f32[instance_f32(0) + 7] = sizes.second;
        EXPECT_EQ(f.validate(), 0) << sizes.first << " " << sizes.second;
        // The smallest float above zero is enough to make one source size non-zero while the other
        // still counts as zero.
        f.f32[instance_f32(0) + 7] = std::numeric_limits<float>::denorm_min();
        EXPECT_EQ(f.validate(), 11) << sizes.first;
    }
    // Records beyond the counts are never read.
    Frame stale;
    // run(1) fills record 0 only, so the faults planted below are in the first unused instance and
    // the first unused run.
    stale.run(1);
    stale.f32[instance_f32(1)] = std::numeric_limits<float>::quiet_NaN();
    stale.i32[run_i32(1)] = -9;
    EXPECT_EQ(stale.validate(), 0);
}

TEST(FrameValidation, EveryInstanceOfALongRunIsChecked) {
    // Instances are checked as one block of floats; whatever the count (so
    // wherever the block ends), a fault in any float of any instance is
    // found, and the float after the last instance is never read.
    for (int32_t count : {1, 2, 3, 5, 8, 17}) {
        SCOPED_TRACE(count);
        for (int32_t i = 0; i < count; ++i) {
            // A new frame per float leaves exactly one fault in the block, so a result of 11 can
            // only come from that position.
            for (int32_t k = 0; k < kInstanceFloats; ++k) {
                Frame f;
                f.run(count);
                f.f32[instance_f32(i) + k] = std::numeric_limits<float>::infinity();
                ASSERT_EQ(f.validate(), 11) << "instance " << i << " float " << k;
            }
            Frame zero_width;
            zero_width.run(count);
            // A zero width is finite, so this tests the range check apart from the one for
            // infinities.
            zero_width.f32[instance_f32(i) + kInstanceWidth] = 0.0f;
            ASSERT_EQ(zero_width.validate(), 11) << "instance " << i;
            Frame no_handle;
            no_handle.run(count);
            // Handles are in the integer buffer, so the float block can't reveal this fault.
            no_handle.i32[instance_i32(i) + kInstanceHandle] = 0;
            ASSERT_EQ(no_handle.validate(), 11) << "instance " << i;
        }
        Frame after;
        after.run(count);
        after.f32[instance_f32(count)] = std::numeric_limits<float>::quiet_NaN();
        after.i32[instance_i32(count)] = 0;
        EXPECT_EQ(after.validate(), 0);
    }
}

TEST(FrameValidation, CountsAreClampedForDrawing) {
    Frame f;
    // Lines take the whole shared limit of 10000, which leaves no room for rectangles: the 5 asked
    // for become 0. Negative counts rise to 0 and the others drop to their limits.
    f.i32[kHeaderLines] = 12000;
    f.i32[kHeaderRects] = 5;
    f.i32[kHeaderInstances] = -4;
    f.i32[kHeaderTextBytes] = 70000;
    f.i32[kHeaderOrder] = 20000;
    const GfxCounts c = gfx_clamp_counts(f.i32.data());
    EXPECT_EQ(c.lines, 10000);
    EXPECT_EQ(c.rects, 0);
    EXPECT_EQ(c.instances, 0);
    EXPECT_EQ(c.text_bytes, 65536);
    EXPECT_EQ(c.order, 16656);
}

TEST(FrameTrace, FollowsTheDigestRules) {
    Frame f;
    f.i32[kHeaderFlags] = kFlagComplete;
    // Hand calculation: one tag 6 mixed into the start value.
    EXPECT_EQ(gfx_frame_trace(f.i32.data(), f.f32.data(), f.u8.data(), gfx_clamp_counts(f.i32.data())),
              0xe693ec4bu);
    // With the clear flag the first four floats enter the trace.
    f.i32[kHeaderFlags] = kFlagComplete | kFlagClear;
    f.f32[0] = 1.0f;
    f.f32[1] = 0.5f;
    f.f32[2] = 0.25f;
    f.f32[3] = 1.0f;
    const uint32_t with_clear = gfx_frame_trace(f.i32.data(), f.f32.data(), f.u8.data(), gfx_clamp_counts(f.i32.data()));
    EXPECT_EQ(with_clear, 0x32658309u);
    // The floats keep their values and only the flag goes, so the trace has to depend on the flag.
    f.i32[kHeaderFlags] = kFlagComplete;
    EXPECT_NE(gfx_frame_trace(f.i32.data(), f.f32.data(), f.u8.data(), gfx_clamp_counts(f.i32.data())), with_clear);
}

TEST(FrameTrace, SameContentSameTraceAndEveryPartCounts) {
    // The order list becomes rectangle, run, text. The text "hi" spans two of three bytes; the
    // third is its terminator, already zero in the new buffer.
    auto build = [](Frame& f) {
        f.i32[kHeaderRects] = 1;
        f.order(kKindRect, 0);
        f.run(2);
        f.u8[0] = 'h';
        f.u8[1] = 'i';
        f.text(0, 2, 3);
        f.order(kKindText, 0);
    };
    Frame a, b;
    build(a);
    build(b);
    // The counts come from the same frame, as they decide how many records the trace reads.
    auto trace = [](const Frame& f) {
        return gfx_frame_trace(f.i32.data(), f.f32.data(), f.u8.data(), gfx_clamp_counts(f.i32.data()));
    };
    const uint32_t base = trace(a);
    EXPECT_EQ(base, trace(b));
    b.u8[1] = 'o';
    EXPECT_NE(trace(b), base);  // text bytes count
    Frame c;
    build(c);
    // This is the last float of the last instance, so a digest that stopped early would miss it.
    c.f32[instance_f32(1) + 12] = 1.0f;
    EXPECT_NE(trace(c), base);  // instance floats count
    Frame d;
    build(d);
    // Records and counts stay the same; only the rectangle and the run trade places in the drawing
    // order.
    std::swap(d.i32[order_i32(0)], d.i32[order_i32(1)]);
    EXPECT_NE(trace(d), base);  // order counts
    Frame e;
    build(e);
    e.f32[rect_f32(1)] = 3.0f;  // a stale rectangle beyond the count
    EXPECT_EQ(trace(e), base);
}

}  // namespace
