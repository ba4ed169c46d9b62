// kelvra_verify: verifies a replay file without SDL, a window or stored
// texts, so that a recording made on one machine can be checked on any CPU
// the guest builds for (cross-compiled and run under an emulator, say).
//
//   kelvra_verify FILE [--assets DIR]
//   kelvra_verify --text-widths [--assets DIR]
//
// DIR is the asset root, the folder holding assets/ (default: the
// KELVRA_ASSET_ROOT switch, else the working directory); the fonts under it
// measure the guest's texts. Prints the replay receipt to standard error
// and, once verified, the SHA-256 of the final state snapshot to standard
// output. Exits 0 verified, -5 diverged, -1 rejected or failed (exit
// statuses 251 and 255), with a guest entry's nonzero code as it is, and 2
// for a bad command line or an unreadable file.
//
// --text-widths starts the guest without a replay and prints the SHA-256
// of the widths of every guest text measured with every font it loads: the
// host's answers that reach the guest, compared across CPUs like the states.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "sha256.h"
#include "verify_assets.h"
#include "verify_session.h"

namespace {

constexpr size_t kReplayFileLimit = 268435456;

int usage() {
    std::fprintf(stderr, "usage: kelvra_verify FILE [--assets DIR]\n       kelvra_verify --text-widths [--assets DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    command_line_utf8(&argc, &argv);
    if (argc != 2 && argc != 4) return usage();
    if (argc == 4 && std::strcmp(argv[2], "--assets") != 0) return usage();
    const char* root = argc == 4 ? argv[3] : std::getenv("KELVRA_ASSET_ROOT");
    verify_set_asset_root(root);

    if (std::strcmp(argv[1], "--text-widths") == 0) {
        char hex[kSha256HexLength + 1];
        const int32_t measured = verify_text_widths(kelvra_guest_entries, hex);
        if (measured < 0) {
            std::fprintf(stderr, "kelvra_verify: the guest's fonts could not be loaded\n");
            return 1;
        }
        std::fprintf(stderr, "kelvra_verify: %d text widths measured\n", measured);
        std::printf("%s\n", hex);
        return 0;
    }

    std::string bytes;
    if (!verify_read_file(argv[1], &bytes, kReplayFileLimit) || bytes.empty()) {
        std::fprintf(stderr, "kelvra_verify: cannot read %s (missing, empty or over %zu bytes)\n", argv[1],
                     kReplayFileLimit);
        return 2;
    }
    const VerifyResult result =
        verify_session_run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kelvra_guest_entries);
    const ReplayReceipt& r = result.receipt;
    std::fprintf(stderr,
                 "Kelvra replay receipt: code=%s tick=%llu interval_start=%llu verified=%u completed=%u "
                 "diagnostic=%s\n",
                 r.code, static_cast<unsigned long long>(r.tick), static_cast<unsigned long long>(r.interval_start),
                 static_cast<unsigned>(r.verified), static_cast<unsigned>(r.completed), r.diagnostic);
    if (result.exit_code != 0) return result.exit_code;

    // The guest's globals outlive the session: the state after the last tick.
    const int32_t size = kelvra_replay_state_snapshot_size();
    std::vector<uint8_t> snapshot(static_cast<size_t>(size > 0 ? size : 0));
    char hex[kSha256HexLength + 1];
    if (size <= 0 || kelvra_replay_state_snapshot_write(snapshot.data(), snapshot.size()) != size ||
        !sha256_hex(snapshot.data(), snapshot.size(), hex)) {
        std::fprintf(stderr, "kelvra_verify: cannot digest the final state\n");
        return 1;
    }
    std::printf("%s\n", hex);
    return 0;
}
