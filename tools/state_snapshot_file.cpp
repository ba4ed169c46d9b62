// Writing the guest's state snapshot to a file (see state_snapshot_file.h).
#include "state_snapshot_file.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "checked_paths.h"
#include "kelvra_guest_abi.h"

bool write_state_snapshot(const char* path) {
    const int32_t size = kelvra_replay_state_snapshot_size();
    std::vector<uint8_t> bytes(static_cast<size_t>(size > 0 ? size : 0));
    // A size of zero or less ends the test before the write call. Otherwise the call must return
    // exactly the size asked for, so a short or failed snapshot returns false before the file at
    // path is touched.
    if (size <= 0 || kelvra_replay_state_snapshot_write(bytes.data(), bytes.size()) != size) {
        std::fprintf(stderr, "kelvra_replay: cannot take the state snapshot\n");
        return false;
    }
    std::string why;
    if (!checked_write_file(path, bytes.data(), bytes.size(), &why)) {
        std::fprintf(stderr, "kelvra_replay: cannot write the state to %s: %s\n", path, why.c_str());
        return false;
    }
    return true;
}

bool state_snapshot_path_usable(const char* path) {
    std::string why;
    // Prints the same words as write_state_snapshot, so a refused path reads alike before and
    // after a run.
    if (checked_write_usable(path, &why)) return true;
    std::fprintf(stderr, "kelvra_replay: cannot write the state to %s: %s\n", path, why.c_str());
    return false;
}
