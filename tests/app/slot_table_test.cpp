// The registered slots and texts, and the layout descriptor, against the
// figures the game's state is defined by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "state_layout_check.h"
#include "state_registry.h"
#include "state_slots.h"
#include "state_table.h"

namespace {

// Registers the whole table anew for a test. The reset comes first so that entries left by other
// tests cannot shift the counts, and again at the end so that none stay behind.
class Registered : public ::testing::Test {
protected:
    void SetUp() override {
        registry_reset();
        kelvra_guest_entries.register_state();
    }
    void TearDown() override { registry_reset(); }
};

// A plain collection is filed under field hash 0, so an empty field passes 0 and not its hash. The
// type is passed too, being part of what is looked up.
const RegistryCollection* collection(const char* path, const char* field, uint32_t type) {
    return registry_find_collection(name_hash(path), field[0] ? name_hash(field) : 0, type);
}

}  // namespace

TEST_F(Registered, CountsOfScalars) {
    ASSERT_EQ(registry_scalar_count(), 476u);
    size_t f32 = 0, i32 = 0;
    for (size_t i = 0; i < registry_scalar_count(); ++i) {
        const RegistryScalar& s = registry_scalars()[i];
        EXPECT_EQ(s.bound, 1u);
        (s.type == kElementF32 ? f32 : i32) += 1;
    }
    EXPECT_EQ(f32, 83u);
    EXPECT_EQ(i32, 393u);
    int bools = 0;
    // The tally above splits scalars into f32 and the rest, 83 + 393 = 476; bools are told apart
    // only in the slot table, so they come out of the 393.
    for (int i = 0; i < kelvra::kScalarSlotCount; ++i) bools += kelvra::kScalarSlots[i].type == kelvra::SlotType::Bool;
    EXPECT_EQ(bools, 20);
}

TEST_F(Registered, CountsOfCollectionFieldsAndTexts) {
    ASSERT_EQ(registry_collection_count(), 177u);
    size_t by_type[6] = {};
    // Indexes the tally by element type, so types must stay below 6; the three figures below add
    // up to 177, which leaves no room for a fourth type.
    for (size_t i = 0; i < registry_collection_count(); ++i) by_type[registry_collections()[i].type] += 1;
    EXPECT_EQ(by_type[kElementF32], 91u);
    EXPECT_EQ(by_type[kElementI32], 83u);
    EXPECT_EQ(by_type[kElementU8], 3u);
    EXPECT_EQ(registry_string_count(), 91u);  // with the keys tip, the sound texts and the slider labels
    EXPECT_FALSE(registration_failed());
}

TEST_F(Registered, TellingRows) {
    EXPECT_EQ(registry_scalars()[0].name_hash, name_hash("app.cfg.accel"));
    EXPECT_EQ(registry_scalars()[0].type, kElementF32);
    struct Row {
        const char* path;
        const char* field;
        uint32_t type;
        uint64_t count;
    } rows[] = {
        {"app.frame.keys", "", kElementI32, 512},
        {"app.frame.pointers", "x_logical", kElementF32, 8},
        {"app.game.code", "", kElementU8, 256},
        {"host_i32", "", kElementI32, 768},
        {"host_f32", "", kElementF32, 64},
        {"gfx_cmd_i32", "", kElementI32, 67888},
        {"gfx_cmd_f32", "", kElementF32, 146564},
        {"gfx_cmd_u8", "", kElementU8, 65536},
    };
    for (const Row& r : rows) {
        const RegistryCollection* c = collection(r.path, r.field, r.type);
        ASSERT_NE(c, nullptr) << r.path << " " << r.field;
        EXPECT_EQ(c->count, r.count) << r.path;
        EXPECT_EQ(c->bound, 1u);
    }
    // Read as signed this hash is -2128831035, close to the lowest value there is, which puts it
    // first in the order RegistrationOrder checks.
    EXPECT_EQ(registry_strings()[0].hash, 2166136261u);
    EXPECT_STREQ(registry_strings()[0].text, "");
}

TEST_F(Registered, RegistrationOrder) {
    // Scalars in ascending byte order of their paths.
    std::vector<std::string> paths;
    for (int i = 0; i < kelvra::kScalarSlotCount; ++i) paths.emplace_back(kelvra::kScalarSlots[i].path);
    // std::string compares bytes as unsigned, which is the order the registry must follow whatever
    // order the slot table is written in.
    std::sort(paths.begin(), paths.end());
    for (size_t i = 0; i < paths.size(); ++i) {
        ASSERT_EQ(registry_scalars()[i].name_hash, name_hash(paths[i])) << paths[i];
    }
    // Collection fields by (path, field), a plain collection before any field.
    std::vector<std::pair<std::string, std::string>> fields;
    for (int i = 0; i < kelvra::kCollectionSlotCount; ++i) {
        fields.emplace_back(kelvra::kCollectionSlots[i].path, kelvra::kCollectionSlots[i].field);
    }
    // An empty string sorts before any other, which is what puts a plain collection ahead of the
    // fields.
    std::sort(fields.begin(), fields.end());
    for (size_t i = 0; i < fields.size(); ++i) {
        const RegistryCollection& c = registry_collections()[i];
        ASSERT_EQ(c.name_hash, name_hash(fields[i].first)) << fields[i].first;
        ASSERT_EQ(c.field_hash, fields[i].second.empty() ? 0u : name_hash(fields[i].second));
    }
    // Texts by hash read as a signed number.
    for (size_t i = 1; i < registry_string_count(); ++i) {
        // Strictly less, so a hash that occurs twice fails too; the signed cast puts hashes from
        // 2147483648 up ahead of the small ones.
        EXPECT_LT(static_cast<int32_t>(registry_strings()[i - 1].hash), static_cast<int32_t>(registry_strings()[i].hash));
        EXPECT_EQ(registry_strings()[i].hash, name_hash(registry_strings()[i].text));
    }
}

TEST_F(Registered, CompanionsHoldCapacities) {
    EXPECT_EQ(read_i32_scalar(name_hash("app.frame.keys.max_length")), 512);
    EXPECT_EQ(read_i32_scalar(name_hash("app.frame.pointers.max_length")), 8);
    EXPECT_EQ(read_i32_scalar(name_hash("gfx_cmd_f32.max_length")), 146564);
    // Capacity and current length are separate companions: 146564 floats fit, 0 are in use after
    // registration.
    EXPECT_EQ(read_i32_scalar(name_hash("gfx_cmd_f32.length")), 0);
    EXPECT_EQ(text_measure(name_hash("app.game.code"), kTextMaxLength), 256);
}

TEST(StateLayout, SizeAndTellingEntries) {
    const StateLayout& layout = kelvra_state_layout;
    ASSERT_EQ(layout.entry_count, 620u);
    // The last entry closes the sum: offset 18428 plus 32 values of 4 bytes is 18556.
    EXPECT_EQ(layout.total_size, 18556u);
    EXPECT_EQ(kelvra_replay_state_snapshot_size(), 18556);
    // An offset follows from the entries before it: entry 70 sits at 70 x 4 = 280, and
    // app.cfg.unlock_cost at 1732 plus 8 x 4 bytes leads to 1764, where app.frame.keys begins.
    struct Row {
        size_t index;
        const char* kind;
        const char* path;
        const char* field;
        const char* type;
        uint64_t offset, count, width;
    } rows[] = {
        {0, "scalar", "app.cfg.accel", "", "f32", 0, 1, 4},
        {1, "scalar", "app.cfg.adopt_cost", "", "i32", 4, 1, 4},
        {70, "scalar", "app.frame.display.resized", "", "bool", 280, 1, 1},
        {448, "collection", "app.cfg.unlock_cost", "", "i32", 1732, 8, 4},
        {449, "collection", "app.frame.keys", "", "i32", 1764, 512, 4},
        {453, "collection", "app.frame.pointers", "is_down", "bool", 3908, 8, 1},
        {619, "collection", "ui_scroll_used", "", "i32", 18428, 32, 4},
    };
    for (const Row& r : rows) {
        const StateLayoutEntry& e = layout.entries[r.index];
        EXPECT_STREQ(e.kind, r.kind) << r.index;
        EXPECT_STREQ(e.path, r.path) << r.index;
        EXPECT_STREQ(e.field, r.field) << r.index;
        EXPECT_STREQ(e.type, r.type) << r.index;
        EXPECT_EQ(e.offset, r.offset) << r.index;
        EXPECT_EQ(e.count, r.count) << r.index;
        EXPECT_EQ(e.width, r.width) << r.index;
    }
}

TEST(StateLayout, LeavesOutTheHostInterfaceSlots) {
    size_t scalars = 0;
    for (uint64_t i = 0; i < kelvra_state_layout.entry_count; ++i) {
        const StateLayoutEntry& e = kelvra_state_layout.entries[i];
        scalars += std::strcmp(e.kind, "scalar") == 0;
        const std::string path = e.path;
        // rfind limited to position 0 is a starts-with test, so the same letters deeper in a path
        // do not count.
        EXPECT_NE(path.rfind("host_", 0), 0u) << path;
        EXPECT_NE(path.rfind("gfx_", 0), 0u) << path;
    }
    // 448 is also the index of the first collection entry, as scalars come first; 448 + 172 = 620.
    EXPECT_EQ(scalars, 448u);
    EXPECT_EQ(kelvra_state_layout.entry_count - scalars, 172u);
}

TEST(StateLayout, TheBuildsDescriptorIsValid) {
    // Receives the validator's reason, which the failure message prints; it starts empty so that
    // printing it is defined even if nothing is written.
    char text[160] = "";
    EXPECT_TRUE(state_layout_validate(&kelvra_state_layout, text, sizeof text)) << text;
}
