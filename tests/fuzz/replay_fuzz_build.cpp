/*
 * Keeps a 48-byte state in one global buffer and supplies what the replay code needs to work on
 * it: an identity, a layout naming the byte ranges, and callbacks that copy the buffer out and in.
 * Call fuzz_build_start_state before each session, because the buffer outlives it. fuzz_build_tick
 * then derives the next state from the lanes and the buffer alone, so equal starts and equal lanes
 * give equal states.
 */
#include "replay_fuzz_build.h"

#include <cstring>

namespace {

// Scalars sorted by path, then collection fields sorted by (path, field),
// laid out contiguously: 48 bytes in all.
constexpr StateLayoutEntry kEntries[] = {
    {"scalar", "fz.a", "", "bool", 0, 1, 1},       {"scalar", "fz.b", "", "f32", 1, 1, 4},
    {"scalar", "fz.c", "", "f64", 5, 1, 8},        {"scalar", "fz.d", "", "i32", 13, 1, 4},
    {"scalar", "fz.e", "", "u16", 17, 1, 2},       {"scalar", "fz.f", "", "u32", 19, 1, 4},
    {"scalar", "fz.g", "", "u8", 23, 1, 1},        {"collection", "fz.h", "x", "i32", 24, 3, 4},
    {"collection", "fz.h", "y", "f32", 36, 2, 4},  {"collection", "fz.k", "", "u8", 44, 4, 1},
};
// The last entry ends here: fz.k takes 4 bytes from 44. Changing an entry means changing this
// total, the offsets below and the tick along with it.
constexpr uint64_t kStateBytes = 48;
constexpr StateLayout kLayout{kStateBytes, kEntries, sizeof kEntries / sizeof kEntries[0]};

// Offsets of the entries above.
enum : size_t { kA = 0, kB = 1, kC = 5, kD = 13, kE = 17, kF = 19, kG = 23, kX = 24, kY = 36, kK = 44 };

uint8_t g_state[kStateBytes];

constexpr ReplayInputDescriptor kObservedI32[] = {
    {0, 1, "fuzz.pointer_x", "pointer"}, {1, 3, "fuzz.key", "keyboard"}, {2, 6, "fuzz.buttons", "pointer"}};
constexpr ReplayInputDescriptor kObservedF32[] = {{0, 0, "fuzz.scale", "display"}, {1, 2, "fuzz.wheel", "pointer"}};

// Copies bytes because packed offsets can be unaligned, such as the double at 5, where
// dereferencing a cast pointer would be undefined.
template <typename T>
T load(size_t offset) {
    T v;
    std::memcpy(&v, g_state + offset, sizeof v);
    return v;
}

template <typename T>
void store(size_t offset, T v) {
    std::memcpy(g_state + offset, &v, sizeof v);
}

int32_t snapshot_size(void*) { return static_cast<int32_t>(kStateBytes); }

int32_t snapshot_write(void*, uint8_t* buffer, size_t capacity) {
    if (buffer == nullptr || capacity < kStateBytes) return -1;
    std::memcpy(buffer, g_state, kStateBytes);
    return static_cast<int32_t>(kStateBytes);
}

// Demands the exact length, whereas snapshot_write also accepts a larger buffer; a refused call
// leaves the state untouched.
int32_t snapshot_restore(void*, const uint8_t* buffer, size_t length) {
    if (buffer == nullptr || length != kStateBytes) return -1;
    std::memcpy(g_state, buffer, kStateBytes);
    return static_cast<int32_t>(kStateBytes);
}

}  // namespace

const ReplayBuildIdentity* fuzz_build_identity() {
    static char input_usage[65];
    static ReplayBuildIdentity identity{};
    // Static storage starts zeroed, so an empty digest marks the first call; once it is filled,
    // later calls return the same object unchanged.
    if (input_usage[0] == '\0') {
        replay_input_usage_digest(kObservedI32, 3, kObservedF32, 2, input_usage);
        identity = ReplayBuildIdentity{
            "0.1.0",
            "replay-fuzz",
            "1111111111111111111111111111111111111111111111111111111111111111",
            "2222222222222222222222222222222222222222222222222222222222222222",
            "3333333333333333333333333333333333333333333333333333333333333333",
            "4444444444444444444444444444444444444444444444444444444444444444",
            4,
            kFuzzI32Lanes,
            kFuzzF32Lanes,
            input_usage,
            60,
            "simulation_after_tick",
            "input_only_no_external_observations",
            0,
            kObservedI32,
            3,
            kObservedF32,
            2,
        };
    }
    return &identity;
}

const StateLayout* fuzz_build_layout() { return &kLayout; }

SnapshotInterface fuzz_build_snapshot() { return SnapshotInterface{nullptr, snapshot_size, snapshot_write, snapshot_restore}; }

void fuzz_build_start_state() {
    std::memset(g_state, 0, sizeof g_state);
    store<uint8_t>(kA, 1);
    store<float>(kB, 1.5f);
    store<double>(kC, 2.25);
    store<int32_t>(kD, 7);
    // Second element of fz.h.x; elements not stored here stay zero from the memset.
    store<int32_t>(kX + 4, 5);
    store<float>(kY, 0.5f);
}

// Integer arithmetic wraps through unsigned; float lanes are copied, never
// computed with, so every value a file may carry is taken as it is.
void fuzz_build_tick(const int32_t* i32_lanes, const float* f32_lanes) {
    // The counter wraps from 255 to 0 and picks which collection elements change. On the first
    // tick after a fresh start g is 1, so x is written at 28, y at 40 and k at 45.
    const uint8_t g = static_cast<uint8_t>(load<uint8_t>(kG) + 1);
    store<uint8_t>(kG, g);
    // Masking keeps the bool entry at 0 or 1 whatever the lane holds.
    store<uint8_t>(kA, static_cast<uint8_t>(i32_lanes[6] & 1));
    store<float>(kB, f32_lanes[0]);
    // From the starting 7, a lane of -260 gives 7 * 31 - 260 = -43.
    store<int32_t>(kD, static_cast<int32_t>(static_cast<uint32_t>(load<int32_t>(kD)) * 31u +
                                            static_cast<uint32_t>(i32_lanes[1])));
    store<uint16_t>(kE, static_cast<uint16_t>(load<uint16_t>(kE) + static_cast<uint16_t>(i32_lanes[3])));
    store<uint32_t>(kF, load<uint32_t>(kF) ^ static_cast<uint32_t>(i32_lanes[1]));
    const size_t x = kX + 4 * (g % 3);
    store<int32_t>(x, load<int32_t>(x) ^ i32_lanes[3]);
    store<float>(kY + 4 * (g % 2), f32_lanes[2]);
    store<uint8_t>(kK + g % 4, g);
}
