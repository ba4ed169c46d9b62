// Naming the elements in which two snapshots differ, with both values.
#include "state_diff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A small layout in snapshot order: an f32 scalar, a bool scalar, an i32
// scalar, a plain f32 collection of 4, a record field (i32, 3 elements) and
// a u8 collection of 2. Offsets by hand: 0, 4, 5, 9, 25, 37; 39 bytes.
const StateLayoutEntry kEntries[] = {
    {"scalar", "app.cfg.accel", "", "f32", 0, 1, 4},
    {"scalar", "app.game.dirty", "", "bool", 4, 1, 1},
    {"scalar", "app.sim.tick", "", "i32", 5, 1, 4},
    {"collection", "app.sim.cx", "", "f32", 9, 4, 4},
    {"collection", "app.toys.items", "kind", "i32", 25, 3, 4},
    {"collection", "app.game.code", "", "u8", 37, 2, 1},
};
// The total, 39, is where the last entry ends (37 + 2 * 1). It and the entry count of 6 are
// literals, so a new row in kEntries means changing both, and the 39-byte vectors in the tests
// too.
const StateLayout kLayout{39, kEntries, 6};

// memcpy because the offsets follow the packed layout: 5 and 9 are not multiples of 4, so a store
// through a cast pointer would be misaligned. Nothing here checks at + 4 against the vector's
// size.
void put_f32(std::vector<uint8_t>* s, size_t at, float v) { std::memcpy(s->data() + at, &v, 4); }
// Takes the raw bits, so a case can choose a NaN payload or the very next float after 1.
void put_bits(std::vector<uint8_t>* s, size_t at, uint32_t bits) { std::memcpy(s->data() + at, &bits, 4); }
void put_i32(std::vector<uint8_t>* s, size_t at, int32_t v) { std::memcpy(s->data() + at, &v, 4); }

// Both snapshots start as zeros and each case makes a single element differ, so one difference and
// one line are due. The zero and NaN cases need a comparison of bits: as floats 0 equals -0, and a
// NaN equals nothing.
TEST(StateDiff, NamesEachDifferingElementWithBothValues) {
    struct Case {
        const char* what;
        // The lambdas below capture nothing, which lets them convert to these plain function
        // pointers; an empty one leaves its snapshot all zero.
        void (*recorded)(std::vector<uint8_t>*);
        void (*replayed)(std::vector<uint8_t>*);
        const char* line;
    };
    const Case cases[] = {
        {"plain collection element", [](auto* s) { put_f32(s, 9 + 2 * 4, 1300.5f); },
         [](auto* s) { put_f32(s, 9 + 2 * 4, 1300.25f); }, "app.sim.cx[2]: recorded 1300.5, replayed 1300.25"},
        {"float scalar, one unit in the last place",
         [](auto* s) { put_bits(s, 0, 0x3f800000u); },  // 1.0
         [](auto* s) { put_bits(s, 0, 0x3f800001u); },  // 1.00000012 (1 + 2^-23)
         "app.cfg.accel: recorded 1, replayed 1.00000012"},
        {"zero against negative zero", [](auto*) {}, [](auto* s) { put_bits(s, 0, 0x80000000u); },
         "app.cfg.accel: recorded 0, replayed -0"},
        {"NaNs with different payloads", [](auto* s) { put_bits(s, 9, 0x7fc00001u); },
         [](auto* s) { put_bits(s, 9, 0x7fc00002u); }, "app.sim.cx[0]: recorded nan(0x7fc00001), replayed nan(0x7fc00002)"},
        {"bool", [](auto*) {}, [](auto* s) { (*s)[4] = 1; }, "app.game.dirty: recorded 0, replayed 1"},
        {"negative integer", [](auto* s) { put_i32(s, 5, 256); }, [](auto* s) { put_i32(s, 5, -3); },
         "app.sim.tick: recorded 256, replayed -3"},
        {"record field", [](auto* s) { put_i32(s, 25 + 4, 7); }, [](auto* s) { put_i32(s, 25 + 4, 2); },
         "app.toys.items[1].kind: recorded 7, replayed 2"},
        {"byte", [](auto* s) { (*s)[38] = 200; }, [](auto* s) { (*s)[38] = 65; },
         "app.game.code[1]: recorded 200, replayed 65"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> recorded(39, 0), replayed(39, 0);
        c.recorded(&recorded);
        c.replayed(&replayed);
        std::vector<std::string> lines;
        EXPECT_EQ(state_diff(kLayout, recorded.data(), replayed.data(), 8, &lines), 1u) << c.what;
        // Comparing whole vectors also catches a surplus line; the limit of 8 above leaves room
        // for one to show.
        EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.what;
    }
}

TEST(StateDiff, ListsTheFirstInLayoutOrderAndCountsAll) {
    std::vector<uint8_t> recorded(39, 0), replayed(39, 0);
    // Every element differs: 1 + 1 + 1 + 4 + 3 + 2 = 12.
    for (size_t i = 0; i < 39; ++i) replayed[i] = 1;
    std::vector<std::string> lines;
    // The limit of 5 cuts the lines, not the count, which must still reach 12.
    EXPECT_EQ(state_diff(kLayout, recorded.data(), replayed.data(), 5, &lines), 12u);
    ASSERT_EQ(lines.size(), 5u);
    const char* const names[] = {"app.cfg.accel:", "app.game.dirty:", "app.sim.tick:", "app.sim.cx[0]:", "app.sim.cx[1]:"};
    // rfind with position 0 can match only at the start, which makes it a prefix test on path and
    // index.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i].rfind(names[i], 0), 0u) << lines[i];
    // 0x01010101 as an i32 is 16843009.
    EXPECT_EQ(lines[2], "app.sim.tick: recorded 0, replayed 16843009");

    lines.clear();
    EXPECT_EQ(state_diff(kLayout, recorded.data(), recorded.data(), 8, &lines), 0u);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
