// kelvra_sim_digest: runs the full colony (8 floors, one toy of each kind,
// 6 gerbils, seed 2026) for a number of simulation steps and prints the
// SHA-256 of the resulting state snapshot. Builds with different compilers
// and optimisation levels must print the same digest.
//
//   kelvra_sim_digest [steps]     (default 20000)
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kelvra_guest_abi.h"
#include "sha256.h"
#include "sim/sim.h"
#include "state_slots.h"

int main(int argc, char** argv) {
    long steps = 20000;
    if (argc > 1) {
        char* end = nullptr;
        steps = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || steps < 0) {
            std::fprintf(stderr, "usage: kelvra_sim_digest [steps]\n");
            return 2;
        }
    }

    cfg_defaults();
    rig_setup();
    tower_set_floors(8);
    toys_setup();
    sim_reset(6, 2026);
    for (long i = 0; i < steps; ++i) {
        sim_step();
        // Stand-in for the game's bubble step, which takes the joy after each step.
        for (int32_t g = 0; g < app::sim::count; ++g) app::sim::joy[g] = 0;
    }

    const int32_t size = kelvra_replay_state_snapshot_size();
    std::vector<uint8_t> snapshot(static_cast<size_t>(size));
    if (kelvra_replay_state_snapshot_write(snapshot.data(), snapshot.size()) != size) {
        std::fprintf(stderr, "kelvra_sim_digest: the snapshot could not be written\n");
        return 1;
    }
    char hex[kSha256HexLength + 1];
    if (!sha256_hex(snapshot.data(), snapshot.size(), hex)) {
        std::fprintf(stderr, "kelvra_sim_digest: SHA-256 failed\n");
        return 1;
    }
    std::printf("%s\n", hex);
    return 0;
}
