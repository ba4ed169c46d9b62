/*
 * Drives the state registry, which maps name hashes to guest variables, to storage it creates
 * itself and to registered texts. Tests on the Registry fixture start with the guest's
 * register_state() applied, so they can write through a hash and look at the app:: variable, or
 * the reverse; the RegistryLimits tests start from an empty registry and reset it themselves. The
 * registry is shared by all of them, so what one test leaves behind would reach the next without
 * those resets. Records are told apart by name, element type and, for collections, field, which is
 * why several can share one name.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "state_registry.h"
#include "state_slots.h"

namespace {

// Every test starts from the registry as the runtime leaves it after the
// guest's register_state.
class Registry : public ::testing::Test {
protected:
    // The reset comes first so that records and a failure flag from an earlier test cannot mix
    // with the guest's. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override {
        registry_reset();
        kelvra_guest_entries.register_state();
        ASSERT_FALSE(registration_failed());
    }
    // Some tests bind arrays on their own stack; the reset drops those records before another test
    // could reach the dead memory.
    void TearDown() override { registry_reset(); }
};

std::string copy_of(uint32_t hash) {
    char* text = text_copy(hash);
    if (text == nullptr) return "<none>";
    std::string s(text);
    std::free(text);
    return s;
}

constexpr uint32_t kCode = name_hash("app.game.code");

}  // namespace

TEST_F(Registry, UnknownNamesReadAsZero) {
    EXPECT_EQ(read_i32_scalar(name_hash("no.such.slot")), 0);
    EXPECT_EQ(read_f32_scalar(name_hash("no.such.slot")), 0.0f);
    EXPECT_EQ(read_int_element(name_hash("no.such"), 0, 3), 0);
    EXPECT_EQ(read_f32_element(name_hash("no.such"), 0, 3), 0.0f);
    // A length of 0 does not tell an unknown name from an empty text; text_copy does, by returning
    // null for the former.
    EXPECT_EQ(text_measure(name_hash("no.such"), kTextLength), 0);
}

TEST_F(Registry, BoundScalarsReadAndWriteTheGuestSlot) {
    app::sim::count = 4;
    EXPECT_EQ(read_i32_scalar(name_hash("app.sim.count")), 4);
    // A bound record refers to the guest's own variable, so the write shows up in app::sim::count
    // with no further step.
    write_i32_scalar(name_hash("app.sim.count"), 5);
    EXPECT_EQ(app::sim::count, 5);
    write_f32_scalar(name_hash("app.ui.zoom"), 1.25f);
    EXPECT_EQ(app::ui::zoom, 1.25f);
    // A scalar is found by hash and type: the f32 slot is not an i32 one.
    EXPECT_EQ(read_i32_scalar(name_hash("app.ui.zoom")), 0);
}

TEST_F(Registry, UnboundScalarsAreCreatedOnWriteAndKeepTheirValue) {
    const size_t before = registry_scalar_count();
    write_i32_scalar(name_hash("host.scratch"), -7);
    write_f32_scalar(name_hash("host.scratch"), 2.5f);
    // Two new records, not one: the type is part of the key, so the same hash holds -7 as i32 and
    // 2.5 as f32 side by side.
    EXPECT_EQ(registry_scalar_count(), before + 2);
    EXPECT_EQ(read_i32_scalar(name_hash("host.scratch")), -7);
    EXPECT_EQ(read_f32_scalar(name_hash("host.scratch")), 2.5f);
}

TEST_F(Registry, WritingElementFiveOfAnUnregisteredCollectionCreatesSixZeroedElements) {
    const uint32_t name = name_hash("scratch.values");
    write_int_element(name, 0, 5, 42);
    // Index 5 needs 5 + 1 = 6 elements. The bound field stays 0 because the registry, not the
    // guest, owns this storage.
    const RegistryCollection* c = registry_find_collection(name, 0, kElementI32);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 6u);
    EXPECT_EQ(c->bound, 0u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(read_int_element(name, 0, i), 0) << i;
    EXPECT_EQ(read_int_element(name, 0, 5), 42);
    // Growing keeps what was there and zeroes the new elements.
    write_int_element(name, 0, 9, 7);
    // Reads through the pointer found before the growth, so growing may move the elements but has
    // to leave the record itself in place.
    EXPECT_EQ(c->count, 10u);
    EXPECT_EQ(read_int_element(name, 0, 5), 42);
    EXPECT_EQ(read_int_element(name, 0, 8), 0);
}

TEST_F(Registry, WritesPastABoundCollectionAreDropped) {
    const uint32_t unlocked = name_hash("app.game.unlocked");
    write_int_element(unlocked, 0, 7, 1);
    EXPECT_EQ(app::game::unlocked[7], 1);
    // The guest array has 8 elements, so 7 was the last valid index. Bound memory belongs to the
    // guest and cannot be grown the way an unbound record is; the write is dropped and count stays
    // 8.
    write_int_element(unlocked, 0, 8, 1);
    EXPECT_EQ(read_int_element(unlocked, 0, 8), 0);
    EXPECT_EQ(registry_find_collection(unlocked, 0, kElementI32)->count, 8u);
    write_int_element(unlocked, 0, -1, 1);
    EXPECT_EQ(read_int_element(unlocked, 0, -1), 0);
}

TEST_F(Registry, RecordFieldsAreNamedByCollectionAndField) {
    const uint32_t pointers = name_hash("app.frame.pointers");
    // Each field is an array of its own with its own type: x_logical holds f32 and went_down i32,
    // under one collection hash.
    write_f32_element(pointers, name_hash("x_logical"), 3, 640.5f);
    EXPECT_EQ(app::frame::pointers::x_logical[3], 640.5f);
    write_int_element(pointers, name_hash("went_down"), 2, 1);
    EXPECT_EQ(app::frame::pointers::went_down[2], 1);
    EXPECT_EQ(read_f32_element(pointers, name_hash("y_logical"), 8), 0.0f);
}

TEST_F(Registry, ElementCountsAreLimitedToOneMebiElement) {
    const uint32_t name = name_hash("scratch.big");
    write_int_element(name, 0, 1048576, 1);  // would need 1048577 elements
    EXPECT_EQ(read_int_element(name, 0, 1048576), 0);
    // The last index allowed: 1048575 + 1 is exactly 2^20 elements.
    write_f32_element(name, 0, 1048575, 3.0f);
    EXPECT_EQ(read_f32_element(name, 0, 1048575), 3.0f);
}

TEST_F(Registry, ByteCollectionsReadUnsignedAndTakeTheLowByte) {
    // 0x1FF keeps its low byte 0xFF, which must read back as 255; a signed byte would give -1.
    write_int_element(kCode, 0, 0, 0x1FF);
    EXPECT_EQ(app::game::code[0], 0xFF);
    EXPECT_EQ(read_int_element(kCode, 0, 0), 255);
    // A byte collection is never grown: writing past it does nothing.
    write_int_element(kCode, 0, 256, 65);
    EXPECT_EQ(read_int_element(kCode, 0, 256), 0);
    // Writing an int to an unregistered name creates an i32 record. The out-of-range write above
    // must not fall into that path and leave a second record beside the bytes.
    EXPECT_EQ(registry_find_collection(kCode, 0, kElementI32), nullptr);
}

TEST_F(Registry, BindingIgnoresNullDataAndEmptyCounts) {
    const size_t before = registry_collection_count();
    int32_t data[4] = {};
    // Null data, a zero count and a negative count are each ignored. A record made from the first
    // would send later reads through a null pointer.
    bind_i32_collection(name_hash("scratch.a"), 0, nullptr, 4);
    bind_i32_collection(name_hash("scratch.b"), 0, data, 0);
    bind_i32_collection(name_hash("scratch.c"), 0, data, -3);
    EXPECT_EQ(registry_collection_count(), before);
}

TEST_F(Registry, BindingReleasesStorageTheRecordOwned) {
    const uint32_t name = name_hash("scratch.rebound");
    write_int_element(name, 0, 2, 9);  // unbound, owns 3 elements
    int32_t data[2] = {11, 12};
    // The same key already owns 3 heap elements. Binding has to let go of them and point the
    // record at data; bound = 1 then marks memory that the registry must not free.
    bind_i32_collection(name, 0, data, 2);
    const RegistryCollection* c = registry_find_collection(name, 0, kElementI32);
    EXPECT_EQ(c->bound, 1u);
    EXPECT_EQ(c->count, 2u);
    EXPECT_EQ(read_int_element(name, 0, 1), 12);
    EXPECT_EQ(read_int_element(name, 0, 2), 0);
}

TEST_F(Registry, TextCopyFollowsTheLengthCompanion) {
    // No terminator is copied, so the copy ends after "1000:" only because code_length says 5.
    std::memcpy(app::game::code.v, "1000:", 5);
    app::game::code_length = 5;
    EXPECT_EQ(copy_of(kCode), "1000:");
    app::game::code_length = 0;
    EXPECT_EQ(copy_of(kCode), "");
    // 256 fills the array exactly and is a valid length, so the refusal below is due to the 0
    // byte, not the range.
    app::game::code_length = 256;
    app::game::code[255] = 0;
    EXPECT_EQ(copy_of(kCode), "<none>");  // a 0 byte inside the text
    app::game::code_length = 300;         // longer than its 256 elements
    EXPECT_EQ(copy_of(kCode), "<none>");
    // A negative length has to be refused before it is used as a size, where it would turn into a
    // huge unsigned number.
    app::game::code_length = -1;
    EXPECT_EQ(copy_of(kCode), "<none>");
}

TEST_F(Registry, TextCopyOfRegisteredTextsAndUnknownHashes) {
    EXPECT_EQ(copy_of(name_hash("Seed dish")), "Seed dish");
    EXPECT_EQ(copy_of(name_hash("")), "");
    EXPECT_EQ(copy_of(name_hash("not a registered text")), "<none>");
}

TEST_F(Registry, TextMeasureUsesCompanionsThenRegisteredTexts) {
    app::game::code_length = 22;
    app::game::code_max_length = 256;
    EXPECT_EQ(text_measure(kCode, kTextLength), 22);
    EXPECT_EQ(text_measure(kCode, kTextMaxLength), 256);
    // Setting a measure writes the guest's companion variable, as the next line shows, and does
    // not recount the text.
    text_set_measure(kCode, kTextCharLength, 21);
    EXPECT_EQ(app::game::code_char_length, 21);
    EXPECT_EQ(text_measure(kCode, kTextCharLength), 21);
    EXPECT_EQ(text_measure(name_hash("Sand bath"), kTextLength), 9);
    // A registered text has no companions, so its maximum is its own length, 9 bytes. A selector
    // other than the three named ones gives 0.
    EXPECT_EQ(text_measure(name_hash("Sand bath"), kTextMaxLength), 9);
    EXPECT_EQ(text_measure(name_hash("Sand bath"), kTextCharLength), 9);
    EXPECT_EQ(text_measure(name_hash("Sand bath"), 4), 0);
}

TEST_F(Registry, CharacterCountTakesWellFormedUtf8AsOneCharacter) {
    struct Case {
        const char* text;
        int32_t chars;
    } cases[] = {
        {"\xE2\x82\xAC\x80", 2},      // a 3-byte character and a stray continuation byte
        {"a\xC3\xA9z", 3},            // 2-byte sequence
        {"\xF0\x9F\x90\xB9", 1},      // 4-byte sequence
        {"\xC0\xAF", 2},              // overlong: each byte counts alone
        {"\xED\xA0\x80", 3},          // surrogate
        {"\xF4\x90\x80\x80", 4},      // above U+10FFFF
        {"\xE2\x82", 2},              // cut short
    };
    for (const Case& c : cases) {
        const uint32_t h = name_hash(c.text);
        register_string(h, c.text);
        // A well-formed sequence counts once and each byte outside one counts alone: E2 82 AC is 1
        // and the stray 80 is 1, making 2. The byte length is still 4.
        EXPECT_EQ(text_measure(h, kTextCharLength), c.chars) << c.chars;
        EXPECT_EQ(text_measure(h, kTextLength), static_cast<int32_t>(std::strlen(c.text)));
    }
}

TEST_F(Registry, RegisteringATextAgainReplacesIt) {
    const size_t before = registry_string_count();
    static const char kOther[] = "other";
    // The hash is the caller's key and is not checked against the text, so "Hut" now leads to
    // "other".
    register_string(name_hash("Hut"), kOther);
    EXPECT_EQ(registry_string_count(), before);
    EXPECT_EQ(copy_of(name_hash("Hut")), "other");
}

TEST_F(Registry, TextCopyIntoFromATextSlotAndFromARegisteredText) {
    const uint32_t dest = name_hash("scratch.text");
    // Source positions 1 to 4 land in elements 2 to 5, and positions 5 and 6 lie past the end and
    // store 0. Elements 0 and 1 are zeros from creating the record.
    text_copy_into(dest, 2, name_hash("Wheel"), 1, 6);  // "heel" then two positions past the end
    const int32_t expected[] = {0, 0, 'h', 'e', 'e', 'l', 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(read_int_element(dest, 0, i), expected[i]) << i;

    std::memcpy(app::game::code.v, "ABCD", 4);
    text_copy_into(dest, 0, kCode, 1, 3);
    EXPECT_EQ(read_int_element(dest, 0, 0), 'B');
    EXPECT_EQ(read_int_element(dest, 0, 2), 'D');

    // Here the destination is the bound byte collection, so the characters go straight into the
    // guest's array.
    text_copy_into(kCode, 0, name_hash("Hut"), 0, 3);
    EXPECT_EQ(std::memcmp(app::game::code.v, "Hut", 3), 0);

    text_copy_into(dest, 0, name_hash("Hut"), 0, 0);  // nothing for a count of 0
    EXPECT_EQ(read_int_element(dest, 0, 0), 'B');
}

TEST(RegistryLimits, The513thCollectionFailsOnceWithItsNumber) {
    registry_reset();
    static int32_t cells[600];
    ::testing::internal::CaptureStderr();
    // 600 distinct keys against room for 512 means 88 refusals, yet the comparison of stderr below
    // allows only one message.
    for (uint32_t i = 0; i < 600; ++i) bind_i32_collection(0x1000u + i, 0, &cells[i], 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Kelvra mobile AOT could not provision array registration 513\n");
    EXPECT_TRUE(registration_failed());
    EXPECT_EQ(registry_collection_count(), 512u);
    registry_reset();
    EXPECT_FALSE(registration_failed());
    EXPECT_EQ(registry_collection_count(), 0u);
}

TEST(RegistryLimits, ScalarTableGrowsPastItsFirstCapacity) {
    registry_reset();
    for (uint32_t i = 0; i < 5000; ++i) write_i32_scalar(0x20000u + i, static_cast<int32_t>(i));
    EXPECT_EQ(registry_scalar_count(), 5000u);
    // Values written last and midway must both survive the moves that growing the table brings.
    EXPECT_EQ(read_i32_scalar(0x20000u + 4999), 4999);
    EXPECT_EQ(read_i32_scalar(0x20000u + 2048), 2048);
    EXPECT_FALSE(registration_failed());
    registry_reset();
}

// Lookups by key must find every record however the keys crowd the table:
// the same name hash under both scalar types, one collection name under many
// fields, a table grown twice, and nothing left over after a reset.
TEST(RegistryLimits, EveryKeyFindsItsOwnRecordAcrossGrowthAndReset) {
    registry_reset();
    for (uint32_t i = 0; i < 5000; ++i) {
        write_i32_scalar(0x30000u + i, static_cast<int32_t>(i));
        write_f32_scalar(0x30000u + i, static_cast<float>(i) + 0.5f);
    }
    static int32_t cells[512];
    for (uint32_t i = 0; i < 512; ++i) {
        cells[i] = static_cast<int32_t>(1000 + i);
        // Spreads 512 records over 4 names and 128 fields: i = 5 gives name 0x78 and field 0x5001.
        // That fills the collection table to its limit without passing it.
        bind_i32_collection(0x77u + (i % 4), 0x5000u + i / 4, &cells[i], 1);
    }
    EXPECT_FALSE(registration_failed());
    EXPECT_EQ(registry_scalar_count(), 10000u);
    // Mismatches are counted, so a broken lookup gives one failed check instead of thousands.
    int wrong = 0;
    for (uint32_t i = 0; i < 5000; ++i) {
        if (read_i32_scalar(0x30000u + i) != static_cast<int32_t>(i)) ++wrong;
        if (read_f32_scalar(0x30000u + i) != static_cast<float>(i) + 0.5f) ++wrong;
    }
    for (uint32_t i = 0; i < 512; ++i) {
        if (read_int_element(0x77u + (i % 4), 0x5000u + i / 4, 0) != static_cast<int32_t>(1000 + i)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // The bound fields end at 0x5000 + 127, so the name matches and the field does not; a lookup
    // by name alone would return a value here.
    EXPECT_EQ(read_int_element(0x77u, 0x5000u + 200, 0), 0);  // a field never bound under that name

    registry_reset();
    // A lookup entry that outlived the reset would still give 7. The write below then shows that
    // the same key can be used afresh.
    EXPECT_EQ(read_i32_scalar(0x30000u + 7), 0);
    EXPECT_EQ(read_int_element(0x77u, 0x5000u, 0), 0);
    write_i32_scalar(0x30000u + 7, 42);
    EXPECT_EQ(registry_scalar_count(), 1u);
    EXPECT_EQ(read_i32_scalar(0x30000u + 7), 42);
    registry_reset();
}

// A copy reads each element as read_int_element would: from the i32 record
// while the index is inside it, then from a byte record under the same name.
TEST_F(Registry, TextCopyIntoReadsPastAShortIntegerRecordFromItsByteTwin) {
    const uint32_t source = name_hash("scratch.mixed");
    const uint32_t dest = name_hash("scratch.out");
    static uint8_t bytes[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    bind_u8_collection(source, 0, bytes, 6);
    write_int_element(dest, 0, 0, 0);  // dest exists before any i32 record of the source
    static int32_t ints[2] = {'X', 'Y'};
    bind_i32_collection(source, 0, ints, 2);
    // The index is not restarted on the change of record: 0 and 1 come from ints, 2 to 5 from
    // bytes as 'c' to 'f', and 6 is past both and gives 0.
    text_copy_into(dest, 0, source, 0, 7);
    const int32_t expected[] = {'X', 'Y', 'c', 'd', 'e', 'f', 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(read_int_element(dest, 0, i), expected[i]) << i;
}

// Within one slot every element is read after the writes before it.
TEST_F(Registry, TextCopyIntoWithinOneSlotSeesItsOwnWrites) {
    const uint32_t slot = name_hash("scratch.self");
    static uint8_t bytes[8] = {'a', 'b', 'c', 'd', 0, 0, 0, 0};
    bind_u8_collection(slot, 0, bytes, 8);
    // Element 0 goes to 1, then the new element 1 goes to 2, and so on, spreading 'a'. Copying
    // through a buffer or with memmove would give "aabcd" instead.
    text_copy_into(slot, 1, slot, 0, 4);  // a forward overlap repeats the first byte
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 5), "aaaaa");
}

TEST(RegistryLimits, EveryRegisteredTextIsFoundAcrossGrowthAndReplacement) {
    registry_reset();
    static const char kShort[] = "ab";
    static const char kLong[] = "abcdef";
    for (uint32_t i = 0; i < 3000; ++i) register_string(0x9000u + 17u * i, i % 2 ? kShort : kLong);
    // Registers every third key again with the short text. These replace 1000 entries, so the
    // count stays 3000.
    for (uint32_t i = 0; i < 3000; i += 3) register_string(0x9000u + 17u * i, kShort);
    EXPECT_FALSE(registration_failed());
    EXPECT_EQ(registry_string_count(), 3000u);
    int wrong = 0;
    for (uint32_t i = 0; i < 3000; ++i) {
        // Odd i had the short text from the start and multiples of 3 got it later: i = 2 still
        // measures 6, while i = 3 and i = 6 measure 2.
        const int32_t want = (i % 2 == 1 || i % 3 == 0) ? 2 : 6;
        if (text_measure(0x9000u + 17u * i, kTextLength) != want) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // Keys are 17 apart, so 0x9001 falls between the first two and must not be taken for a
    // neighbour.
    EXPECT_EQ(text_measure(0x9000u + 1u, kTextLength), 0);  // never registered
    registry_reset();
    EXPECT_EQ(text_measure(0x9000u, kTextLength), 0);
    EXPECT_EQ(registry_string_count(), 0u);
}
