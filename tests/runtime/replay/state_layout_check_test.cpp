/*
 * Feeds layout descriptors to state_layout_validate and compares the reason it writes into the
 * caller's buffer when it refuses one. Most cases take the four valid entries, spoil one thing and
 * pass them through check(), which folds verdict and message into one string: "ok" or the exact
 * refusal. Since a spoiled descriptor can break more than one rule, the expected texts also pin
 * which rule is reported first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state_layout_check.h"

namespace {

// A small valid descriptor: two scalars then two collection fields.
std::vector<StateLayoutEntry> valid_entries() {
    // Each offset is the previous offset plus count * width: 0 + 4 = 4, 4 + 1 = 5, 5 + 3 * 4 = 17,
    // and 17 + 2 * 1 = 19 is the default total of check(). Scalars come first, then collections,
    // both sorted by path. The tests edit the returned vector by index, so the row order matters
    // to them.
    return {
        {"scalar", "a.x", "", "f32", 0, 1, 4},
        {"scalar", "a.y", "", "bool", 4, 1, 1},
        {"collection", "b", "", "i32", 5, 3, 4},
        {"collection", "c", "k", "u8", 17, 2, 1},
    };
}

std::string check(const std::vector<StateLayoutEntry>& entries, uint64_t total = 19) {
    StateLayout layout{total, entries.data(), entries.size()};
    // Starts empty, so a refusal that wrote no message comes back as "" and fails the comparison
    // instead of reading stray bytes.
    char text[200] = "";
    return state_layout_validate(&layout, text, sizeof text) ? "ok" : text;
}

}  // namespace

TEST(StateLayoutCheck, AcceptsAWellFormedDescriptor) {
    EXPECT_EQ(check(valid_entries()), "ok");
    EXPECT_EQ(check({}, 0), "ok");
    // Every supported type with its width.
    std::vector<StateLayoutEntry> all = {
        {"scalar", "t1", "", "bool", 0, 1, 1}, {"scalar", "t2", "", "u8", 1, 1, 1},
        {"scalar", "t3", "", "u16", 2, 1, 2}, {"scalar", "t4", "", "i32", 4, 1, 4},
        {"scalar", "t5", "", "f32", 8, 1, 4},  {"scalar", "t6", "", "u32", 12, 1, 4},
        {"scalar", "t7", "", "f64", 16, 1, 8},
    };
    // The widths add up without gaps: 1 + 1 + 2 + 4 + 4 + 4 + 8 = 24. Alignment is not a rule;
    // valid_entries() has an i32 at offset 5.
    EXPECT_EQ(check(all, 24), "ok");
}

TEST(StateLayoutCheck, Bounds) {
    char text[200] = "";
    EXPECT_FALSE(state_layout_validate(nullptr, text, sizeof text));
    EXPECT_STREQ(text, "replay state descriptor is outside bounds");
    // One more than 2^28. An empty list with a nonzero total also breaks the coverage rule, so
    // this pins that the bounds are tested before it.
    EXPECT_EQ(check({}, 268435457), "replay state descriptor is outside bounds");
    // A count of 2 with no array: it has to be refused before an entry is read.
    StateLayout no_entries{0, nullptr, 2};
    EXPECT_FALSE(state_layout_validate(&no_entries, text, sizeof text));
    EXPECT_STREQ(text, "replay state descriptor is outside bounds");
    const std::vector<StateLayoutEntry> entries = valid_entries();
    // The count claims 1000001 entries while the array holds four. The validator must refuse the
    // number itself before walking the entries, or it would read past the vector.
    StateLayout too_many{0, entries.data(), 1000001};
    EXPECT_FALSE(state_layout_validate(&too_many, text, sizeof text));
    EXPECT_STREQ(text, "replay state descriptor is outside bounds");
}

TEST(StateLayoutCheck, EachEntryFailure) {
    // The entries keep only the c_str() pointer, so this string has to outlive the table of cases.
    const std::string long_path(4097, 'p');
    struct Case {
        const char* what;
        size_t index;
        StateLayoutEntry entry;
        const char* text;
    } cases[] = {
        {"unknown kind", 1, {"array", "a.y", "", "bool", 4, 1, 1}, "replay state descriptor entry 1 is invalid"},
        {"null kind", 0, {nullptr, "a.x", "", "f32", 0, 1, 4}, "replay state descriptor entry 0 is invalid"},
        {"empty path", 1, {"scalar", "", "", "bool", 4, 1, 1}, "replay state descriptor entry 1 is invalid"},
        {"null path", 1, {"scalar", nullptr, "", "bool", 4, 1, 1}, "replay state descriptor entry 1 is invalid"},
        {"path too long", 0, {"scalar", long_path.c_str(), "", "f32", 0, 1, 4}, "replay state descriptor entry 0 is invalid"},
        {"null field", 2, {"collection", "b", nullptr, "i32", 5, 3, 4}, "replay state descriptor entry 2 is invalid"},
        {"field too long", 3, {"collection", "c", long_path.c_str(), "u8", 17, 2, 1}, "replay state descriptor entry 3 is invalid"},
        {"empty type", 2, {"collection", "b", "", "", 5, 3, 4}, "replay state descriptor entry 2 is invalid"},
        {"unknown type", 2, {"collection", "b", "", "i64", 5, 3, 8}, "replay state descriptor entry 2 has unsupported type"},
        {"wrong width", 0, {"scalar", "a.x", "", "f32", 0, 1, 8}, "replay state descriptor entry 0 has invalid width or count"},
        {"scalar with field", 1, {"scalar", "a.y", "f", "bool", 4, 1, 1}, "replay state descriptor entry 1 has invalid width or count"},
        {"scalar count 2", 1, {"scalar", "a.y", "", "bool", 4, 2, 1}, "replay state descriptor entry 1 has invalid width or count"},
        {"second entry at 5", 1, {"scalar", "a.y", "", "bool", 5, 1, 1}, "replay state descriptor entry 1 is not contiguous"},
        {"count above a million", 3, {"collection", "c", "k", "u8", 17, 1000001, 1}, "replay state descriptor entry 3 is not contiguous"},
        {"runs past the total", 3, {"collection", "c", "k", "u8", 17, 3, 1}, "replay state descriptor entry 3 exceeds required bytes"},
        {"scalars out of order", 1, {"scalar", "a.w", "", "bool", 4, 1, 1}, "replay scalar descriptor entries are not sorted"},
        {"duplicate scalar", 1, {"scalar", "a.x", "", "bool", 4, 1, 1}, "replay scalar descriptor entries are not sorted"},
        {"collections out of order", 3, {"collection", "a", "k", "u8", 17, 2, 1}, "replay collection descriptor fields are not sorted"},
        {"duplicate field", 3, {"collection", "b", "", "u8", 17, 2, 1}, "replay collection descriptor fields are not sorted"},
    };
    for (const Case& c : cases) {
        std::vector<StateLayoutEntry> entries = valid_entries();
        entries[c.index] = c.entry;
        // The first broken rule decides the text. The count of 1000001 also runs past 19 bytes,
        // yet "not contiguous" is expected, so swapping those two checks in the validator would
        // fail here.
        EXPECT_EQ(check(entries), c.text) << c.what;
    }
}

TEST(StateLayoutCheck, AScalarAfterACollection) {
    std::vector<StateLayoutEntry> entries = valid_entries();
    // Offset 19 with total 20 keeps the entry contiguous and covered, and "z" sorts after "a.y";
    // only its place behind the collections is wrong.
    entries.push_back({"scalar", "z", "", "u8", 19, 1, 1});
    EXPECT_EQ(check(entries, 20), "replay scalar descriptor entries are not sorted");
}

TEST(StateLayoutCheck, FieldsOfOneCollectionSortByFieldName) {
    std::vector<StateLayoutEntry> entries = {
        {"collection", "p", "", "u8", 0, 1, 1},
        {"collection", "p", "a", "u8", 1, 1, 1},
        {"collection", "p", "b", "u8", 2, 1, 1},
    };
    EXPECT_EQ(check(entries, 3), "ok");
    // Swaps the names alone. Offsets still run 0, 1, 2, so the order "b" before "a" is all that
    // can be refused.
    std::swap(entries[1].field, entries[2].field);
    EXPECT_EQ(check(entries, 3), "replay collection descriptor fields are not sorted");
}

TEST(StateLayoutCheck, CoverageMustEqualTheTotal) {
    // Every entry passes by itself, but they end at byte 19 and leave the twentieth undescribed.
    EXPECT_EQ(check(valid_entries(), 20), "replay state descriptor coverage differs from required bytes");
    EXPECT_EQ(check({}, 4), "replay state descriptor coverage differs from required bytes");
}
