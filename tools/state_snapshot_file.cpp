// Writing the guest's state snapshot to a file (see state_snapshot_file.h).
#include "state_snapshot_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kelvra_guest_abi.h"

bool write_state_snapshot(const char* path) {
    const int32_t size = kelvra_replay_state_snapshot_size();
    std::vector<uint8_t> bytes(static_cast<size_t>(size > 0 ? size : 0));
    if (size <= 0 || kelvra_replay_state_snapshot_write(bytes.data(), bytes.size()) != size) {
        std::fprintf(stderr, "kelvra_replay: cannot take the state snapshot\n");
        return false;
    }
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "kelvra_replay: cannot write %s: %s\n", path, std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "kelvra_replay: cannot write %s\n", path);
        return false;
    }
    return true;
}
