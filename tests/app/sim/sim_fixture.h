// A clean guest state for the simulation tests: every snapshot slot zeroed,
// the tuning defaults written and the rig set up, as the game's start does.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "guest_math.h"
#include "sim/sim_internal.h"
#include "state_slots.h"
#include "state_table.h"

namespace simtest {

inline void clear_guest_state() {
    for (int32_t e = 0; e < kelvra::kSnapshotEntryCount; ++e) {
        const kelvra::SnapshotEntry& entry = kelvra::kSnapshotEntries[e];
        const size_t width = entry.type == kelvra::SlotType::U8 ? 1 : 4;
        std::memset(entry.data, 0, width * entry.count);
    }
    cfg_defaults();
    rig_setup();
}

// A tower of `floors` floors with its default rooms, its toys and a colony.
inline void make_world(int32_t floors, int32_t gerbils, int32_t seed = 2026) {
    clear_guest_state();
    tower_set_floors(floors);
    toys_setup();
    sim_reset(gerbils, seed);
}

// The generator's recurrence, computed independently in 64 bits.
inline int64_t next_rng_state(int64_t state) { return (state * 75 + 74) % 65537; }

class SimTest : public ::testing::Test {
protected:
    void SetUp() override { clear_guest_state(); }
};

}  // namespace simtest
