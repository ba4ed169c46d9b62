/*
 * Checks the frame writer by calling its drawing functions and reading back the header slots and
 * records they leave in gfx_cmd_i32, gfx_cmd_f32 and gfx_cmd_u8. A frame goes from gfx_frame_begin
 * to gfx_frame_finish; sprites inside it need a run, opened for a token, filled by pushes, then
 * ended or cancelled. Rectangles, texts and runs have their own records but share one order list.
 * The buffers and the writer's variables are globals, so tests can set a counter by hand to stand
 * right at a limit, and the fixture has to reset them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "gfx.h"
#include "kelvra_guest_abi.h"
#include "state_registry.h"
#include "state_slots.h"

using namespace gfx_layout;

namespace {

// Takes an index into the whole integer buffer, so it reads header slots as well as records
// located by order_i32, text_i32, run_i32 or instance_i32.
int32_t h(int32_t slot) { return gfx_cmd_i32[slot]; }

class GfxWriter : public ::testing::Test {
protected:
    // The registry is emptied before the guest registers into it, so nothing from an earlier test
    // is left. The next token starts at 0, which makes the first run's token 1, as some tests
    // expect.
    void SetUp() override {
        registry_reset();
        kelvra_guest_entries.register_state();
        gfx_frame_construction_active = 0;
        gfx_frame_construction_invalid = 0;
        gfx_sprite_writer_token = 0;
        gfx_sprite_writer_next_token = 0;
        gfx_sprite_writer_frame_generation = 0;
        // Clearing the 32 header slots is enough: records from earlier tests may remain in the
        // buffers, but the counts no longer reach them.
        for (int32_t i = 0; i < 32; ++i) gfx_cmd_i32[i] = 0;
    }
    void TearDown() override { registry_reset(); }

    // Size 16 x 8, both scales 1 and an all-zero source make an instance that is accepted, so the
    // result depends on the token and on the room left in the run.
    static int32_t push(int32_t token, int32_t handle = 7) {
        return gfx_sprite_push(token, handle, -1, 0, 10, 20, 16, 8, 0, 0, 0, 0, 0, 0, 1, 1, 0);
    }
};

TEST_F(GfxWriter, CompleteFrameCarriesMagicVersionAndFlags) {
    // A leftover value that begin must clear; without it the zero below would prove nothing.
    gfx_cmd_i32[kHeaderFlags] = 99;
    gfx_frame_begin();
    EXPECT_EQ(gfx_frame_construction_active, 1);
    EXPECT_EQ(h(0), 0x47584631);
    EXPECT_EQ(h(1), 8);
    EXPECT_EQ(h(kHeaderFlags), 0);
    gfx_clear(0.1f, 0.2f, 0.3f, 0.4f);
    // The second clear replaces the first, so the colour slots hold 0.5 to 0.8 at the end.
    gfx_clear(0.5f, 0.6f, 0.7f, 0.8f);
    EXPECT_EQ(gfx_frame_finish(0), 0);
    EXPECT_EQ(gfx_frame_construction_active, 0);
    // Flag 2 marks a complete frame and flag 1 a clear, together 3. The next frame has no clear
    // and gets 2, so the flag is not carried over.
    EXPECT_EQ(h(kHeaderFlags), 3);
    EXPECT_EQ(gfx_cmd_f32[0], 0.5f);
    EXPECT_EQ(gfx_cmd_f32[3], 0.8f);

    gfx_frame_begin();
    EXPECT_EQ(gfx_frame_finish(0), 0);
    EXPECT_EQ(h(kHeaderFlags), 2);  // complete without a clear
}

// Every way of misusing the frame leaves an empty, incomplete frame.
TEST_F(GfxWriter, MisusedFramesAreDiscardedAtFinish) {
    // The misuse is a plain function pointer, which the lambdas convert to because they capture
    // nothing. The status is what the test hands to finish.
    struct Case {
        const char* name;
        void (*misuse)();
        int32_t status;
    };
    const Case cases[] = {
        {"nested begin", [] { gfx_frame_begin(); }, 0},
        {"run left open", [] { (void)gfx_sprite_run_begin(2, -1, 0, 0, 0, 0, 0); }, 0},
        {"non-zero status", [] {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx_frame_begin();
        // The clear and the rectangle give the discard something to remove, otherwise the zero
        // counts below would hold anyway.
        gfx_clear(1, 1, 1, 1);
        gfx_rect(0, 0, 5, 5, 1, 0, 0, 1);
        c.misuse();
        // Finish returns the status it was given and does not report the discard: the first two
        // cases return 0, and just the header shows that the frame is empty.
        EXPECT_EQ(gfx_frame_finish(c.status), c.status);
        EXPECT_EQ(gfx_frame_construction_active, 0);
        EXPECT_EQ(h(0), 0x47584631);
        EXPECT_EQ(h(1), 8);
        EXPECT_EQ(h(kHeaderFlags), 0);
        EXPECT_EQ(h(kHeaderRects), 0);
        EXPECT_EQ(h(kHeaderOrder), 0);
        // Finish also closes a run that was left open.
        EXPECT_EQ(gfx_sprite_writer_token, 0);
    }
    // Finishing when nothing was begun also gives an empty frame.
    gfx_cmd_i32[kHeaderFlags] = 3;
    EXPECT_EQ(gfx_frame_finish(0), 0);
    EXPECT_EQ(h(kHeaderFlags), 0);
}

// A cancelled run leaves no trace in the frame, so after one cancelled and one ended run the
// header counts a single run with a single instance.
TEST_F(GfxWriter, CancellingOrEndingTheRunKeepsTheFrame) {
    gfx_frame_begin();
    int32_t t = gfx_sprite_run_begin(2, -1, 0, 0, 0, 0, 0);
    ASSERT_GT(t, 0);
    EXPECT_EQ(gfx_sprite_run_cancel(t), 1);
    EXPECT_EQ(gfx_sprite_run_cancel(t), 0);  // already closed
    t = gfx_sprite_run_begin(2, -1, 0, 0, 0, 0, 0);
    EXPECT_EQ(push(t), 1);
    EXPECT_EQ(gfx_sprite_run_end(t, 1), 1);
    EXPECT_EQ(gfx_frame_finish(0), 0);
    EXPECT_EQ(h(kHeaderFlags), 2);
    EXPECT_EQ(h(kHeaderRuns), 1);
    EXPECT_EQ(h(kHeaderInstances), 1);
}

TEST_F(GfxWriter, ResetKeepsHostSlotsAndRecordsAndWrapsTheGeneration) {
    // Each slot gets a value made from its own number, so the loop below can tell a kept slot from
    // a cleared one and from one that received another slot's value.
    for (int32_t s = 0; s < 32; ++s) gfx_cmd_i32[s] = 1000 + s;
    gfx_cmd_f32[rect_f32(0)] = 42.0f;
    // At the largest int32_t the next generation is 1, not 0 and not a negative number.
    gfx_sprite_writer_frame_generation = 2147483647;
    gfx_frame_reset();
    EXPECT_EQ(gfx_sprite_writer_frame_generation, 1);
    // Slots 0 and 1 are left out, as they hold the magic number and the version and not the
    // planted values.
    for (int32_t s = 2; s < 32; ++s) {
        const bool kept = (s >= 10 && s <= 21) || s == 26 || s == 31;
        EXPECT_EQ(h(s), kept ? 1000 + s : 0) << "header slot " << s;
    }
    EXPECT_EQ(gfx_cmd_f32[rect_f32(0)], 42.0f);
    gfx_frame_reset();
    EXPECT_EQ(gfx_sprite_writer_frame_generation, 2);
}

// Rectangle n starts at float 79996 - 8 * n, with x, y, width and height before the colour. Number
// 9999 therefore starts at 4, directly above the clear colour in floats 0 to 3. An order entry is
// kind * 16384 + index, so 4 * 16384 = 65536 for the first rectangle.
TEST_F(GfxWriter, RectanglesFillThePoolFromTheTop) {
    gfx_frame_begin();
    gfx_rect(1, 2, 3, 4, 0.5f, 0.25f, 0.125f, 1);
    gfx_rect(5, 6, 7, 8, 0, 0, 0, 0);
    EXPECT_EQ(h(kHeaderRects), 2);
    EXPECT_EQ(gfx_cmd_f32[79996], 1.0f);
    EXPECT_EQ(gfx_cmd_f32[80003], 1.0f);  // alpha of rectangle 0
    EXPECT_EQ(gfx_cmd_f32[79988], 5.0f);  // rectangle 1 starts 8 floats lower
    EXPECT_EQ(h(order_i32(0)), 65536);    // kind 4, index 0
    EXPECT_EQ(h(order_i32(1)), 65537);

    // With no lines the 10001st rectangle is dropped; with lines it comes sooner.
    gfx_frame_reset();
    for (int i = 0; i < 10001; ++i) gfx_rect(0, 0, 1, 1, 0, 0, 0, 1);
    EXPECT_EQ(h(kHeaderRects), 10000);
    EXPECT_EQ(h(kHeaderRectsDropped), 1);
    // The full pool is noticed before the order list is involved, so just the rectangles' own
    // counter rises.
    EXPECT_EQ(h(kHeaderOrderDropped), 0);
    gfx_frame_reset();
    // Lines take from the same total of 10000: with 9998 of them, two rectangles fit and the third
    // is dropped.
    gfx_cmd_i32[kHeaderLines] = 9998;
    for (int i = 0; i < 3; ++i) gfx_rect(0, 0, 1, 1, 0, 0, 0, 1);
    EXPECT_EQ(h(kHeaderRects), 2);
    EXPECT_EQ(h(kHeaderRectsDropped), 1);
}

TEST_F(GfxWriter, AFullOrderListDropsItemsAndKeepsARunOpen) {
    gfx_frame_begin();
    const int32_t t = gfx_sprite_run_begin(1, -1, 0, 0, 0, 0, 0);
    ASSERT_EQ(push(t), 1);
    // Puts the order list at its limit while the run is open, so the rectangle, the text and the
    // end of the run all meet a full list.
    gfx_cmd_i32[kHeaderOrder] = 16656;
    gfx_rect(0, 0, 1, 1, 0, 0, 0, 1);
    gfx_text(1, name_hash("Wheel"), 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(h(kHeaderRects), 0);
    EXPECT_EQ(h(kHeaderRectsDropped), 1);
    EXPECT_EQ(h(kHeaderTexts), 0);
    EXPECT_EQ(h(kHeaderTextsDropped), 1);
    // The rectangle and the text each count twice, once with their own kind and once here.
    EXPECT_EQ(h(kHeaderOrderDropped), 2);
    // A refused end does not close the run. Since it is still open at finish, the frame is
    // discarded although the status is 0.
    EXPECT_EQ(gfx_sprite_run_end(t, 1), 0);
    EXPECT_EQ(gfx_sprite_writer_token, t);  // still open
    EXPECT_EQ(h(kHeaderOrderDropped), 2);   // the run's path counts nothing
    EXPECT_EQ(gfx_frame_finish(0), 0);
    EXPECT_EQ(h(kHeaderFlags), 0);  // discarded
}

TEST_F(GfxWriter, TextBytesArePackedWithTerminators) {
    gfx_frame_begin();
    gfx_text(3, name_hash("Wheel"), 10, 20, 1, 0.5f, 0, 1);
    const char code[] = "AB";
    // The bytes are copied without a terminator; code_length alone says where the text ends.
    for (int i = 0; i < 2; ++i) app::game::code[i] = static_cast<uint8_t>(code[i]);
    app::game::code_length = 2;
    gfx_text(4, name_hash("app.game.code"), 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(h(kHeaderTexts), 2);
    EXPECT_EQ(h(kHeaderTextBytes), 9);  // "Wheel\0AB\0"
    // memcmp is used because a string comparison would stop at the first terminator and miss the
    // second text.
    EXPECT_EQ(std::memcmp(&gfx_cmd_u8[0], "Wheel\0AB\0", 9), 0);
    // A text record holds the first argument, then the byte offset, then the length without the
    // terminator. The second text starts at 5 + 1 = 6 and has length 2.
    EXPECT_EQ(h(text_i32(0)), 3);
    EXPECT_EQ(h(text_i32(0) + 1), 0);
    EXPECT_EQ(h(text_i32(0) + 2), 5);
    EXPECT_EQ(h(text_i32(1) + 1), 6);
    EXPECT_EQ(h(text_i32(1) + 2), 2);
    EXPECT_EQ(gfx_cmd_f32[text_f32(0) + 0], 10.0f);
    EXPECT_EQ(gfx_cmd_f32[text_f32(0) + 3], 0.5f);
    EXPECT_EQ(h(order_i32(1)), 3 * 16384 + 1);

    // A text slot whose length passes its capacity is cut to the capacity.
    app::game::code_length = 300;
    // The length of 300 is cut to 256, and the terminator makes 257 bytes on top of the 9 already
    // used.
    gfx_text(4, name_hash("app.game.code"), 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(h(text_i32(2) + 2), 256);
    EXPECT_EQ(h(kHeaderTextBytes), 9 + 257);
}

TEST_F(GfxWriter, LongTextsAreCutAndTextLimitsDropItems) {
    // 1500 characters are more than the 1024 a single text may have. The terminator must follow
    // right after the cut, at byte 1024.
    const std::string long_text(1500, 'x');
    const uint32_t key = name_hash("test long text");
    register_string(key, long_text.c_str());
    gfx_frame_begin();
    gfx_text(1, key, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(h(text_i32(0) + 2), 1024);
    EXPECT_EQ(gfx_cmd_u8[1023], 'x');
    EXPECT_EQ(gfx_cmd_u8[1024], 0);

    // Bytes plus terminator must stay within 65536.
    gfx_cmd_i32[kHeaderTextBytes] = 65536 - 6;
    gfx_text(1, name_hash("Wheel"), 0, 0, 0, 0, 0, 1);  // 5 + 1 fits exactly
    EXPECT_EQ(h(kHeaderTexts), 2);
    EXPECT_EQ(h(kHeaderTextBytes), 65536);
    // The byte pool is now exactly full, so this text is dropped whole: neither the item count nor
    // the byte count moves.
    gfx_text(1, name_hash("Wheel"), 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(h(kHeaderTexts), 2);
    EXPECT_EQ(h(kHeaderTextsDropped), 1);

    // The 2049th text item is dropped.
    gfx_frame_reset();
    for (int i = 0; i < 2049; ++i) gfx_text(1, name_hash("Hut"), 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(h(kHeaderTexts), 2048);
    EXPECT_EQ(h(kHeaderTextsDropped), 1);
    // Three letters and a terminator are 4 bytes, 8192 in all. That is far below the byte limit,
    // so it is the item limit that dropped the last text.
    EXPECT_EQ(h(kHeaderTextBytes), 2048 * 4);
}

// Pushes write into the slots after the last committed instance, and the end decides how many of
// them count. Until then the header does not change, which is what lets a run be cancelled or
// shortened.
TEST_F(GfxWriter, RunsCommitOnlyWhatTheyEndWith) {
    gfx_frame_begin();
    int32_t t = gfx_sprite_run_begin(4, 2, 0, 0, 0, 0, 0);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(push(t, 11), 1);
    EXPECT_EQ(push(t, 12), 1);
    EXPECT_EQ(h(kHeaderInstances), 0);  // nothing committed until the end
    // Asking for 3 of 2 written instances is refused but leaves the run open, so the correct end
    // on the next line still works.
    EXPECT_EQ(gfx_sprite_run_end(t, 3), 0);  // more than written
    EXPECT_EQ(gfx_sprite_run_end(t, 2), 1);
    EXPECT_EQ(h(kHeaderInstances), 2);
    EXPECT_EQ(h(kHeaderRuns), 1);
    // A run record holds its first instance, its instance count and its clip. The order entry
    // below is kind 2 with index 0: 2 * 16384 = 32768.
    EXPECT_EQ(h(run_i32(0)), 0);
    EXPECT_EQ(h(run_i32(0) + 1), 2);
    EXPECT_EQ(h(run_i32(0) + 2), 2);
    EXPECT_EQ(h(order_i32(0)), 32768);
    EXPECT_EQ(h(instance_i32(1)), 12);
    EXPECT_EQ(gfx_sprite_run_end(t, 2), 0);  // stale token

    // A run ended with count 0 commits nothing and gives its slots back.
    t = gfx_sprite_run_begin(3, -1, 0, 0, 0, 0, 0);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(push(t, 13), 1);
    EXPECT_EQ(gfx_sprite_run_end(t, 0), 1);
    EXPECT_EQ(h(kHeaderInstances), 2);
    EXPECT_EQ(h(kHeaderRuns), 1);
    t = gfx_sprite_run_begin(1, -1, 0, 0, 0, 0, 0);
    EXPECT_EQ(push(t, 14), 1);
    EXPECT_EQ(push(t, 15), 0);  // capacity reached
    EXPECT_EQ(gfx_sprite_run_end(t, 1), 1);
    // Handle 14 lies where 13 was written before, because the run ended with count 0 gave that
    // slot back.
    EXPECT_EQ(h(instance_i32(2)), 14);
    EXPECT_EQ(h(run_i32(1)), 2);
    EXPECT_EQ(h(kHeaderInstances), 3);
    EXPECT_EQ(h(order_i32(1)), 32769);
}

TEST_F(GfxWriter, RunBeginRefusalsCountDroppedInstances) {
    // The last two numbers are what the header must show after the refusal. A capacity of zero or
    // less counts nothing; the other refusals count the whole requested capacity as dropped
    // instances, plus one run.
    struct Case {
        const char* name;
        int32_t capacity, clip, material, instances;
        bool open_first;
        int32_t dropped_instances, dropped_runs;
    };
    const Case cases[] = {
        {"zero capacity", 0, -1, 0, 0, false, 0, 0},
        {"negative capacity", -3, -1, 0, 0, false, 0, 0},
        {"a run is open", 5, -1, 0, 0, true, 5, 1},
        {"no room left", 5, -1, 0, 4092, false, 5, 1},
        {"clip below -1", 2, -2, 0, 0, false, 2, 1},
        {"material set", 2, -1, 1, 0, false, 2, 1},
        {"negative instance count", 2, -1, 0, -1, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx_frame_reset();
        // Planted after the reset, which would clear it. The limit is 4096 instances: 4092 + 5 is
        // one too many, while 4092 + 4 fits exactly, as checked after the loop.
        gfx_cmd_i32[kHeaderInstances] = c.instances;
        if (c.open_first) {
            ASSERT_GT(gfx_sprite_run_begin(1, -1, 0, 0, 0, 0, 0), 0);
        }
        EXPECT_EQ(gfx_sprite_run_begin(c.capacity, c.clip, c.material, 0, 0, 0, 0), 0);
        EXPECT_EQ(h(kHeaderInstancesDropped), c.dropped_instances);
        EXPECT_EQ(h(kHeaderRunsDropped), c.dropped_runs);
    }
    gfx_frame_reset();
    gfx_cmd_i32[kHeaderInstances] = 4092;
    EXPECT_GT(gfx_sprite_run_begin(4, -1, 0, 0, 0, 0, 0), 0);  // exactly fills the instances
    gfx_frame_reset();
    gfx_cmd_i32[kHeaderRuns] = 4096;
    EXPECT_EQ(gfx_sprite_run_begin(1, -1, 0, 0, 0, 0, 0), 0);
    gfx_frame_reset();
    gfx_cmd_i32[kHeaderOrder] = 16656;
    EXPECT_EQ(gfx_sprite_run_begin(1, -1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(gfx_sprite_run_begin(1, 0, 0, 0, 0, 0, 1), 0);
    // Both refusals since the last reset are counted; the counter adds up until the next reset.
    EXPECT_EQ(h(kHeaderRunsDropped), 2);
}

// A refused push returns 0 and leaves the drop counters alone, unlike a refused run.
TEST_F(GfxWriter, PushRefusesBadInstancesWithoutCounting) {
    struct Case {
        const char* name;
        int32_t handle, reserved;
        float w, hgt, sx, sy, sw, sh, scx, scy;
        int32_t accepted;
    };
    // A source of size 0 x 0 means the whole picture, but a single zero size is refused. Negative
    // scales are accepted, while a scale of zero is refused, negative zero included.
    const Case cases[] = {
        {"plain", 5, 0, 4, 4, 0, 0, 0, 0, 1, 1, 1},
        {"whole source", 5, 0, 4, 4, 0, 0, 0, 0, -1, 2, 1},
        {"sub source", 5, 0, 4, 4, 1, 2, 3, 5, 1, 1, 1},
        {"handle 0", 0, 0, 4, 4, 0, 0, 0, 0, 1, 1, 0},
        {"reserved", 5, 1, 4, 4, 0, 0, 0, 0, 1, 1, 0},
        {"width 0", 5, 0, 0, 4, 0, 0, 0, 0, 1, 1, 0},
        {"height negative", 5, 0, 4, -1, 0, 0, 0, 0, 1, 1, 0},
        {"src x negative", 5, 0, 4, 4, -1, 0, 0, 0, 1, 1, 0},
        {"src height negative", 5, 0, 4, 4, 0, 0, 3, -5, 1, 1, 0},
        {"one src size zero", 5, 0, 4, 4, 0, 0, 0, 5, 1, 1, 0},
        {"other src size zero", 5, 0, 4, 4, 0, 0, 5, 0, 1, 1, 0},
        {"scale x zero", 5, 0, 4, 4, 0, 0, 0, 0, 0, 1, 0},
        {"scale y zero", 5, 0, 4, 4, 0, 0, 0, 0, 1, -0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx_frame_reset();
        // Each row opens its own run with room for one instance, so an accepted row cannot use up
        // the next row's place.
        const int32_t t = gfx_sprite_run_begin(1, -1, 0, 0, 0, 0, 0);
        EXPECT_EQ(gfx_sprite_push(t, c.handle, -1, c.reserved, 0, 0, c.w, c.hgt, c.sx, c.sy, c.sw, c.sh, 0, 0, c.scx,
                                  c.scy, 0),
                  c.accepted);
        EXPECT_EQ(gfx_sprite_writer_written, c.accepted);
        EXPECT_EQ(h(kHeaderInstancesDropped), 0);
    }
    gfx_frame_reset();
    // The writer's token is 0 while no run is open, so a mere comparison would let token 0
    // through.
    EXPECT_EQ(push(0), 0);
    EXPECT_EQ(push(-1), 0);
}

TEST_F(GfxWriter, TokensWrapToOneAndStaleTokensAreRefused) {
    gfx_frame_begin();
    // This is the last token given out, so the next is the largest int32_t and the one after it
    // starts again at 1. Zero is skipped because it stands for a refused begin.
    gfx_sprite_writer_next_token = 2147483646;
    int32_t t = gfx_sprite_run_begin(1, -1, 0, 0, 0, 0, 0);
    EXPECT_EQ(t, 2147483647);
    EXPECT_EQ(gfx_sprite_run_cancel(t), 1);
    t = gfx_sprite_run_begin(1, -1, 0, 0, 0, 0, 0);
    EXPECT_EQ(t, 1);
    // A reset closes the run: its token is stale in the next frame.
    gfx_frame_reset();
    EXPECT_EQ(push(t), 0);
    EXPECT_EQ(gfx_sprite_run_end(t, 0), 0);
    EXPECT_EQ(gfx_sprite_run_cancel(t), 0);
}

// The helper opens a run for one sprite, pushes it and ends the run, or cancels it when the push
// is refused.
TEST_F(GfxWriter, OneSpriteIsARunOfItsOwn) {
    gfx_frame_begin();
    gfx_sprite(9, 1, 2, 3, 4, 0, 0, 0, 0, 1.5f, 2, -1, 1, 90, 0x11223344);
    // The width of 0 makes the push fail. The run and instance counts below stay at 1, and no run
    // is left open to spoil the finish.
    gfx_sprite(9, 1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, -1);  // refused push: cancelled
    EXPECT_EQ(gfx_sprite_writer_token, 0);
    EXPECT_EQ(h(kHeaderRuns), 1);
    EXPECT_EQ(h(kHeaderInstances), 1);
    // The colour is kept as an integer beside the handle, while the origin, scale and angle are
    // floats. Their values differ from each other, so swapped fields would show.
    EXPECT_EQ(h(instance_i32(0) + 1), 0x11223344);
    EXPECT_EQ(gfx_cmd_f32[instance_f32(0) + 8], 1.5f);
    EXPECT_EQ(gfx_cmd_f32[instance_f32(0) + 10], -1.0f);
    EXPECT_EQ(gfx_cmd_f32[instance_f32(0) + 12], 90.0f);
    EXPECT_EQ(h(run_i32(0) + 2), -1);
    EXPECT_EQ(gfx_frame_finish(0), 0);
}

TEST_F(GfxWriter, RenderEntryClearsToLightBlueUntilResourcesAreReady) {
    app::res::ready = 0;
    // The render entry begins and finishes its own frame, so the test calls neither. Flags 3 show
    // that it was completed with a clear.
    EXPECT_EQ(kelvra_guest_entries.render(), 0);
    EXPECT_EQ(h(kHeaderFlags), 3);
    EXPECT_EQ(gfx_cmd_f32[0], 0.8f);
    EXPECT_EQ(gfx_cmd_f32[1], 0.9f);
    EXPECT_EQ(gfx_cmd_f32[2], 0.97f);
    EXPECT_EQ(gfx_cmd_f32[3], 1.0f);
    EXPECT_EQ(gfx_frame_construction_active, 0);
}

}  // namespace
