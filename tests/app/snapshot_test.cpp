/*
 * Checks the binary image that carries the game state out of and back into the global slots. Tests
 * set slots directly, write an image, change the bytes or the slots and restore, then compare;
 * both calls return the image size on success and minus that size on refusal. No fixture resets
 * the slots between tests, so a test sets what it later reads and must not count on starting from
 * zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "state_slots.h"
#include "state_table.h"

namespace {

// The whole state in bytes, as the layout adds it up: the game, its
// interface and simulation, the desktop input (previous keys, wheel, pending
// scroll, fullscreen) and the sound slots.
constexpr size_t kSize = 18556;

std::vector<uint8_t> snapshot() {
    std::vector<uint8_t> bytes(kSize);
    EXPECT_EQ(kelvra_replay_state_snapshot_write(bytes.data(), bytes.size()), 18556);
    return bytes;
}

uint32_t bits_of(float f) {
    uint32_t b;
    // Copies the bits as they are; a cast would convert the value and lose a NaN's payload.
    std::memcpy(&b, &f, 4);
    return b;
}

float float_of(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// Gives every element of every snapshot slot a distinct non-zero value.
void fill_state_with_pattern() {
    uint32_t n = 1;
    for (int e = 0; e < kelvra::kSnapshotEntryCount; ++e) {
        const kelvra::SnapshotEntry& entry = kelvra::kSnapshotEntries[e];
        for (uint32_t i = 0; i < entry.count; ++i, ++n) {
            switch (entry.type) {
                case kelvra::SlotType::Bool:
                    // A bool takes 4 bytes in memory but one in the image, so the values keep to
                    // the 0 and 1 that survive the trip.
                    static_cast<int32_t*>(entry.data)[i] = static_cast<int32_t>(n % 2);
                    break;
                case kelvra::SlotType::U8:
                    static_cast<uint8_t*>(entry.data)[i] = static_cast<uint8_t>(n);
                    break;
                case kelvra::SlotType::I32:
                    // Multiplying by a large odd number modulo 2^32 keeps the values distinct and
                    // fills the high bytes even for small n: 1 becomes 0x9E3779B1.
                    static_cast<int32_t*>(entry.data)[i] = static_cast<int32_t>(n * 2654435761u);
                    break;
                case kelvra::SlotType::F32:
                    static_cast<float*>(entry.data)[i] = static_cast<float>(n) * 0.37f;
                    break;
            }
        }
    }
}

}  // namespace

TEST(Snapshot, WriteRefusesShortOrMissingBuffersAndTouchesNothing) {
    // One byte short must leave the whole buffer alone, not produce a partial image.
    std::vector<uint8_t> small(kSize - 1, 0xAB);
    EXPECT_EQ(kelvra_replay_state_snapshot_write(small.data(), small.size()), -18556);
    EXPECT_EQ(std::count(small.begin(), small.end(), 0xAB), static_cast<long>(small.size()));
    EXPECT_EQ(kelvra_replay_state_snapshot_write(nullptr, kSize), -18556);
    std::vector<uint8_t> large(kSize + 10, 0xCD);
    EXPECT_EQ(kelvra_replay_state_snapshot_write(large.data(), large.size()), 18556);
    EXPECT_EQ(large[kSize], 0xCD);  // nothing written past the image
}

TEST(Snapshot, RestoreRefusesAnythingButTheExactSize) {
    app::sim::count = 3;
    // One byte longer than the image so that the oversize call points at real memory. These zeros
    // would clear the count if a refused restore copied them.
    std::vector<uint8_t> bytes(kSize + 1, 0);
    EXPECT_EQ(kelvra_replay_state_snapshot_restore(bytes.data(), kSize + 1), -18556);
    EXPECT_EQ(kelvra_replay_state_snapshot_restore(bytes.data(), kSize - 1), -18556);
    EXPECT_EQ(kelvra_replay_state_snapshot_restore(nullptr, kSize), -18556);
    EXPECT_EQ(app::sim::count, 3);
    EXPECT_EQ(kelvra_replay_state_snapshot_restore(bytes.data(), kSize), 18556);
    EXPECT_EQ(app::sim::count, 0);
}

TEST(Snapshot, EncodesLittleEndianAtTheLayoutOffsets) {
    app::cfg::accel = float_of(0x3E3851ECu);  // 0.18f
    app::cfg::adopt_cost = 0x01020304;
    const std::vector<uint8_t> bytes = snapshot();
    const uint8_t accel[] = {0xEC, 0x51, 0x38, 0x3E};
    const uint8_t adopt[] = {0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(std::memcmp(bytes.data() + 0, accel, 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 4, adopt, 4), 0);
    // Element 2 of app.frame.keys lies at 1764 + 2 * 4.
    app::frame::keys[2] = -2;
    const std::vector<uint8_t> again = snapshot();
    const uint8_t minus_two[] = {0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(again.data() + 1764 + 8, minus_two, 4), 0);
}

TEST(Snapshot, BoolsAreOneByteZeroOrOne) {
    app::frame::display::resized = 7;
    app::frame::pointers::is_down[3] = -5;
    std::vector<uint8_t> bytes = snapshot();
    EXPECT_EQ(bytes[280], 1);
    EXPECT_EQ(bytes[3908 + 3], 1);
    // Both directions reduce to 0 or 1: 7 and -5 were written as 1, and the bytes 2 and 255 come
    // back as 1.
    bytes[280] = 2;
    bytes[3908 + 3] = 0;
    bytes[3908 + 4] = 255;
    ASSERT_EQ(kelvra_replay_state_snapshot_restore(bytes.data(), bytes.size()), 18556);
    EXPECT_EQ(app::frame::display::resized, 1);
    EXPECT_EQ(app::frame::pointers::is_down[3], 0);
    EXPECT_EQ(app::frame::pointers::is_down[4], 1);
}

TEST(Snapshot, FloatsSurviveBitForBit) {
    const uint32_t payload_nan = 0x7FA12345u;  // signalling NaN with a payload
    const uint32_t quiet_negative_nan = 0xFFC00001u;
    app::cfg::accel = float_of(payload_nan);
    app::sim::cx[2] = -0.0f;
    app::sim::cy[5] = float_of(quiet_negative_nan);
    app::sim::gx[0] = float_of(0x00000001u);  // smallest subnormal
    std::vector<uint8_t> bytes = snapshot();
    // Overwritten so that the values checked below can only come from the image.
    app::cfg::accel = 0.0f;
    app::sim::cx[2] = 1.0f;
    app::sim::cy[5] = 0.0f;
    app::sim::gx[0] = 0.0f;
    ASSERT_EQ(kelvra_replay_state_snapshot_restore(bytes.data(), bytes.size()), 18556);
    // Compared as bits, since a NaN is unequal to itself and -0 equals 0.
    EXPECT_EQ(bits_of(app::cfg::accel), payload_nan);
    EXPECT_EQ(bits_of(app::sim::cx[2]), 0x80000000u);
    EXPECT_EQ(bits_of(app::sim::cy[5]), quiet_negative_nan);
    EXPECT_EQ(bits_of(app::sim::gx[0]), 1u);
}

TEST(Snapshot, WholeStateRoundTrip) {
    fill_state_with_pattern();
    const std::vector<uint8_t> first = snapshot();
    // Going through a zeroed state proves that the restore really writes: without it, a restore
    // that did nothing would still match first.
    std::vector<uint8_t> zeros(kSize, 0);
    ASSERT_EQ(kelvra_replay_state_snapshot_restore(zeros.data(), kSize), 18556);
    EXPECT_EQ(snapshot(), zeros);
    ASSERT_EQ(kelvra_replay_state_snapshot_restore(first.data(), kSize), 18556);
    EXPECT_EQ(snapshot(), first);
}

TEST(Snapshot, HostInterfaceSlotsAreNotPartOfIt) {
    // Restoring zeros would wipe the four slots set below if the image covered them; keeping their
    // values shows it does not.
    std::vector<uint8_t> zeros(kSize, 0);
    host_i32[5] = 99;
    gfx_cmd_f32[100] = 2.5f;
    gfx_sprite_writer_token = 12;
    host_req_seq = 4;
    ASSERT_EQ(kelvra_replay_state_snapshot_restore(zeros.data(), kSize), 18556);
    EXPECT_EQ(host_i32[5], 99);
    EXPECT_EQ(gfx_cmd_f32[100], 2.5f);
    EXPECT_EQ(gfx_sprite_writer_token, 12);
    EXPECT_EQ(host_req_seq, 4);
}
