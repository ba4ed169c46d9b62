// kelvra_replay: records and verifies replay files without a window.
//
//   kelvra_replay record --ticks N --out FILE [--script FILE] [--code SAVE_CODE] [--state-out FILE]
//                        [--sidecar PATH]
//   kelvra_replay run --ticks N [--script FILE] [--code SAVE_CODE] [--state-out FILE]
//       Scripted sessions: see tools/replay_session_tool.cpp. They need the
//       game's window system (its frame record and window requests), so they
//       run in kelvra_replay_session, the program beside this one, which
//       takes over this process with the same arguments. The Windows build
//       has no session program: there these two say so and exit 2, and the
//       usage text leaves them out (tools/replay_commands.cpp).
//
//   kelvra_replay verify FILE [--state-out FILE] [--sidecar PATH]
//       Verifies a replay file as `tobrel_raroz --replay FILE` does, with
//       the same receipt, lines and exit code, but without SDL: every tick
//       runs the guest's tick and render entries on the recorded frame
//       record and checks the frame against the render contract, and
//       nothing is drawn, decoded or presented. Exits 0 verified, -5
//       diverged, -1 rejected or failed, -6 incomplete. --state-out writes
//       the state snapshot after the replay's last tick (a live session's
//       end, say); a --state-out path that is not a missing or regular file
//       in an existing folder is refused with exit code 2 before the replay
//       runs. On a divergence the differing slots are listed by name
//       from the state sidecar at PATH (default FILE.snapshots), or a line
//       says how to record one.
//
//   kelvra_replay check-package [MANIFEST]
//       Checks an installed package against its provenance manifest
//       (default: app/kelvra_provenance.json beside this program): every
//       listed file must be there with its size and SHA-256. Exits 0 when
//       all match, 1 when some are missing or changed, 2 when the manifest
//       cannot be read.
//
// The asset root (fonts for the guest's text widths, images for its sprite
// requests) is the folder "app" beside the executable when there is one,
// else the working directory, as for the game.
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "build_commit.h"
#include "divergence_report.h"
#include "file_system.h"
#include "headless_run.h"
#include "package_check.h"
#include "replay_import.h"
#include "replay_commands.h"
#include "state_snapshot_file.h"
#include "verify_assets.h"

namespace {

constexpr const char* kSessionProgram = "kelvra_replay_session";

// The folder holding this executable, with its trailing separator.
std::string executable_folder() { return fs_executable_folder(); }

// Hands a scripted session to the windowed program beside this one.
int run_session(char** argv) {
    const std::string program = executable_folder() + kSessionProgram;
    execv(program.c_str(), argv);
    std::fprintf(stderr, "kelvra_replay: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

const char* stage_name(int32_t stage) {
    switch (stage) {
        case kHeadlessStageMain:
            return "main";
        case kHeadlessStageTick:
            return "tick";
        case kHeadlessStageRender:
            return "render";
        default:
            return "unknown";
    }
}

// The game's asset root: "<executable folder>app" when it exists, else the
// working directory.
std::string asset_root() {
    const std::string beside = executable_folder() + "app";
    return !beside.empty() && fs_kind(beside.c_str(), true, nullptr) != FsKind::kMissing ? beside : ".";
}

// The receipt line, and the outcome line unless the replay verified to its
// end; an orderly stop before that is an incomplete replay.
void log_receipt_and_outcome(const ReplayReceipt& r, int32_t entry_code, int32_t* status) {
    log_line("Kelvra replay receipt: code=%s tick=%llu interval_start=%llu verified=%u completed=%u diagnostic=%s",
             r.code, static_cast<unsigned long long>(r.tick), static_cast<unsigned long long>(r.interval_start),
             static_cast<unsigned>(r.verified), static_cast<unsigned>(r.completed), r.diagnostic);
    if (r.status == 1 && r.verified != 0 && r.completed != 0) return;
    log_line("Kelvra replay %s at tick %llu: %s", r.code[0] != '\0' ? r.code : "replay_incomplete",
             static_cast<unsigned long long>(r.tick),
             r.diagnostic[0] != '\0' ? r.diagnostic : "recording ended before final-state verification");
    if (*status == kHeadlessStop && entry_code == 0) *status = kHeadlessIncomplete;
}

// After a divergence, the slots that differ, named from the state sidecar
// given (--sidecar, else KELVRA_REPLAY_SNAPSHOTS) or lying beside the
// recording ("<recording>.snapshots").
void log_divergence_report(const ReplayReceipt& r, const char* recording_path, const char* named_sidecar) {
    const uint8_t* state = nullptr;
    const char* expected = nullptr;
    if (r.status != kReplayDiverged || !replay_diverged_state(&state, &expected)) return;
    const char* from_environment = std::getenv("KELVRA_REPLAY_SNAPSHOTS");
    if (named_sidecar == nullptr && from_environment != nullptr && from_environment[0] != '\0') {
        named_sidecar = from_environment;
    }
    const std::string sidecar = named_sidecar != nullptr ? std::string(named_sidecar) : sidecar_path_beside(recording_path);
    for (const std::string& line :
         replay_divergence_report(sidecar.c_str(), replay_build_identity(), &kelvra_state_layout, r.tick, expected, state)) {
        log_line("%s", line.c_str());
    }
}

int verify(int argc, char** argv) {
    const char* state_out = nullptr;
    const char* sidecar = nullptr;
    if (argc < 3) return replay_tool_usage();
    for (int i = 3; i < argc; ++i) {
        const bool has_value = i + 1 < argc && argv[i + 1][0] != '\0';
        if (std::strcmp(argv[i], "--state-out") == 0 && has_value && state_out == nullptr) {
            state_out = argv[++i];
        } else if (std::strcmp(argv[i], "--sidecar") == 0 && has_value && sidecar == nullptr) {
            sidecar = argv[++i];
        } else {
            return replay_tool_usage();
        }
    }
    // A path that cannot take the snapshot is refused before the replay runs.
    if (state_out != nullptr && !state_snapshot_path_usable(state_out)) return 2;
    char name[] = "kelvra_replay";
    char flag[] = "--replay";
    char* import_argv[] = {name, flag, argv[2], nullptr};
    ReplayImport replay{};
    const char* import_failure = replay_import(3, import_argv, nullptr, nullptr, &replay);
    if (import_failure != nullptr) {
        log_line("%s", import_failure);
        return -1;
    }
    const std::string root = asset_root();
    verify_set_asset_root(root.c_str());
    log_line("Kelvra provenance: %s tag=%s commit=%s renderer=gfx_cmd schema=7", "production-monolith",
             "direct-bound", KELVRA_BUILD_COMMIT);

    HeadlessOutcome run = headless_run(HeadlessConfig{&kelvra_guest_entries, replay.bytes, replay.length});
    // The opened replay keeps what it needs of the file.
    std::free(replay.bytes);
    int32_t status = run.status;
    if (!run.started && run.entry_code == 0) log_line("Kelvra mobile initialization stopped with status %d", status);
    log_line("Kelvra mobile loop stopped with status %d", status);
    if (run.entry_code != 0) {
        log_line("Kelvra %s entry failed with code %d", stage_name(run.entry_stage), run.entry_code);
    }
    log_receipt_and_outcome(run.receipt, run.entry_code, &status);
    log_divergence_report(run.receipt, argv[2], sidecar);
    replay_close();
    if (state_out != nullptr && !write_state_snapshot(state_out)) return 1;
    if (run.entry_code != 0) return run.entry_code;
    return status == kHeadlessStop ? 0 : status;
}

}  // namespace

int main(int argc, char** argv) {
    command_line_utf8(&argc, &argv);
    const ReplayCommand* command = argc >= 2 ? replay_command_find(argv[1]) : nullptr;
    if (command == nullptr) return replay_tool_usage();
    if (!replay_command_offered(*command, replay_sessions_available())) {
        std::fputs(replay_command_unavailable_text(*command).c_str(), stderr);
        return 2;
    }
    if (command->needs_session_program) return run_session(argv);
    if (std::strcmp(argv[1], "verify") == 0) return verify(argc, argv);
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "check-package") == 0) {
        const std::string beside = executable_folder() + "app/kelvra_provenance.json";
        return package_check(argc == 3 ? argv[2] : beside.c_str(), stdout);
    }
    return replay_tool_usage();
}
