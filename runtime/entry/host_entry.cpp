#include "host_entry.h"


#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_messagebox.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "build_commit.h"
#include "divergence_report.h"
#include "frame_intervals.h"
#include "gfx_hooks.h"
#include "host_report.h"
#include "pacing.h"
#include "replay_import.h"
#include "runtime_driver.h"
#include "storage.h"
#include "storage_save_queue.h"
#include "window.h"
#include "file_system.h"
#include "console_close.h"

namespace {

constexpr size_t kAssetRootBuffer = 1024;
constexpr int32_t kAtlasPageSize = 2048;
constexpr const char* kSaveFolder = "tobrel_tower";
// The name desktops know the game by: the Linux desktop file is
// tobrel-raroz.desktop, so a Wayland dock matches the window to its icon.
constexpr const char* kAppIdentifier = "tobrel-raroz";

// Fixes the asset root: "<base>app" when that exists beside the executable,
// else the working directory; written to KELVRA_ASSET_ROOT for everyone.
bool configure_asset_root() {
    const char* base = SDL_GetBasePath();
    if (base == nullptr) return false;
    char candidate[kAssetRootBuffer];
    const int written = std::snprintf(candidate, sizeof candidate, "%sapp", base);
    if (written < 0 || static_cast<size_t>(written) >= sizeof candidate) return false;
    FsInfo info;
    const char* root = fs_info(candidate, &info) ? candidate : ".";
    if (SDL_setenv_unsafe("KELVRA_ASSET_ROOT", root, 1) != 0) return false;
    // SDL keeps its own copy of the environment for SDL_getenv.
    return SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_ASSET_ROOT", root, true);
}

const char* env_value(const char* name) { return SDL_getenv(name); }

// After a divergence, names the slots that differ, from the state sidecar
// named by KELVRA_REPLAY_SNAPSHOTS or else lying beside the recording
// ("<recording>.snapshots"); says how to get one when there is none. The
// receipt and the exit code are not touched.
void log_divergence_report(const std::string& recording_path) {
    const ReplayReceipt r = replay_receipt();
    const uint8_t* state = nullptr;
    const char* expected = nullptr;
    if (r.status != kReplayDiverged || !replay_diverged_state(&state, &expected)) return;
    const char* named = env_value("KELVRA_REPLAY_SNAPSHOTS");
    const std::string sidecar =
        named != nullptr && named[0] != '\0' ? std::string(named) : sidecar_path_beside(recording_path.c_str());
    for (const std::string& line :
         replay_divergence_report(sidecar.c_str(), replay_build_identity(), &kelvra_state_layout, r.tick, expected, state)) {
        SDL_Log("%s", line.c_str());
    }
}

// A switch is on when set to anything but "" or "0".
bool switch_on(const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr && value[0] != '\0' && SDL_strcmp(value, "0") != 0;
}

// Holds the game's save folder for the run. False when another game holds
// it: the player is told (a message box, unless the window is switched to
// hidden, and a log line naming the folder) and this game ends without
// having read or written anything there. A folder that cannot be locked at
// all (no preference directory, say) is logged and play goes on.
bool claim_save_folder() {
    std::string folder, why;
    switch (storage_claim_folder(kSaveFolder, &folder, &why)) {
        case StorageClaim::kClaimed:
            return true;
        case StorageClaim::kNotLocked:
            SDL_Log("Kelvra storage: save folder not locked folder=%s path=%s error=%s", kSaveFolder, folder.c_str(),
                    why.c_str());
            return true;
        case StorageClaim::kInUse:
            break;
    }
    SDL_Log("Kelvra storage: save folder in use by another game path=%s", folder.c_str());
    const std::string text = "Tobrel Raroz is already running with the save folder\n" + folder +
                             "\n\nOnly one game at a time can use it, so that neither overwrites the other's "
                             "progress. This one closes now; switch to the game that is already open.";
    if (!switch_on("KELVRA_WINDOW_HIDDEN")) {
        if (!SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Tobrel Raroz is already running", text.c_str(),
                                      nullptr)) {
            SDL_Log("Kelvra storage: the message box could not be shown: %s", SDL_GetError());
        }
    }
    return false;
}

// The run itself, from the replay import to the shut-down.
int host_entry_run_game(int argc, char** argv, const GuestEntries* entries, const HostRunOptions& options);

}  // namespace

void host_entry_headless_environment() {
    SDL_unsetenv_unsafe("KELVRA_REPLAY_PATH");
    SDL_unsetenv_unsafe("KELVRA_REPLAY_IMPORT_ERROR");
    SDL_setenv_unsafe("SDL_VIDEO_DRIVER", "dummy", 0);
    SDL_setenv_unsafe("KELVRA_AUDIO", "0", 0);  // unpaced ticks: no sound
    SDL_setenv_unsafe("SDL_RENDER_DRIVER", "software", 0);
    gfx_set_drawing(false);
}

int host_entry(int argc, char** argv, const GuestEntries* entries) {
    return host_entry_run(argc, argv, entries, HostRunOptions{true, 0, true});
}

int host_entry_run(int argc, char** argv, const GuestEntries* entries, const HostRunOptions& options) {
    SDL_SetAppMetadata("Tobrel Raroz", KELVRA_GAME_VERSION, kAppIdentifier);
    // Closing the console (or its terminal) quits as Escape does; whatever
    // way this run ends, a handler waiting for that is let go.
    console_close_watch();
    const int code = host_entry_run_game(argc, argv, entries, options);
    // Every save the game made is on the disk before the process ends and
    // with it the save folder's lock (and before a closing console's
    // handler lets the system end it).
    storage_save_queue_finish();
    console_close_game_ended();
    return code;
}

namespace {

int host_entry_run_game(int argc, char** argv, const GuestEntries* entries, const HostRunOptions& options) {
    window_set_unpaced(!options.paced);
    storage_check_data_home();
    ReplayImport replay{};
    const char* import_failure = replay_import(argc, argv, env_value("KELVRA_REPLAY_IMPORT_ERROR"),
                                               env_value("KELVRA_REPLAY_PATH"), &replay);
    if (import_failure != nullptr) {
        SDL_Log("%s", import_failure);
        return -1;
    }
    if (options.claims_save_folder && replay.bytes == nullptr && !claim_save_folder()) {
        SDL_Log("Kelvra mobile initialization stopped: the save folder is in use");
        return 0;
    }
    if (!configure_asset_root()) {
        SDL_Log("Kelvra could not configure the bundled asset root");
        std::free(replay.bytes);
        return -1;
    }
    const char* rejected = env_value("KELVRA_ASSET_VERIFICATION_ERROR");
    if (rejected != nullptr && rejected[0] != '\0') {
        SDL_Log("Kelvra IT-022 asset verification rejected package: %s", rejected);
        std::free(replay.bytes);
        return -1;
    }
    SDL_Log("Kelvra provenance: %s tag=%s commit=%s renderer=gfx_cmd schema=7", "production-monolith", "direct-bound",
            KELVRA_BUILD_COMMIT);

    HostConfig config{};
    config.width = 1280;
    config.height = 720;
    config.title = "Tobrel Raroz";
    config.replay_bytes = replay.bytes;
    config.replay_length = replay.length;
    if (replay.bytes != nullptr) {
        config.identity = replay_build_identity();
        config.state_layout = &kelvra_state_layout;
        config.snapshot = SnapshotInterface{
            nullptr,
            [](void*) { return kelvra_replay_state_snapshot_size(); },
            [](void*, uint8_t* buffer, size_t capacity) { return kelvra_replay_state_snapshot_write(buffer, capacity); },
            [](void*, const uint8_t* buffer, size_t length) {
                return kelvra_replay_state_snapshot_restore(buffer, length);
            },
        };
    }

    if (!gfx_set_atlas_page_size(kAtlasPageSize)) {
        SDL_Log("Kelvra rejected graphics.sprite_atlas_page_size");
        std::free(replay.bytes);
        return -1;
    }

    int32_t status = runtime_init(&config, entries);
    // The opened replay keeps what it needs of the file: its bytes go now,
    // so that a long recording is not held twice while it is verified.
    const bool replaying = replay.bytes != nullptr;
    const std::string replay_path = replaying && replay.path != nullptr ? replay.path : "";
    std::free(replay.bytes);
    replay.bytes = nullptr;
    host_log_init_status(status, runtime_entry_code());

    const bool intervals_on = switch_on("KELVRA_FRAME_INTERVALS");
    FrameIntervals intervals{};
    if (status == kStatusContinue) {
        uint64_t deadline = SDL_GetTicksNS() + kTickPeriodNs;
        for (uint64_t steps = 1;; ++steps) {
            if (intervals_on) frame_intervals_note(&intervals, SDL_GetTicksNS());
            status = runtime_step();
            if (status != kStatusContinue) break;
            if (options.max_ticks != 0 && steps >= options.max_ticks) {
                status = kStatusStop;
                break;
            }
            if (!options.paced) continue;
            const PacingDecision next = pacing_decide(SDL_GetTicksNS(), deadline);
            if (next.sleep_ns > 0) SDL_DelayPrecise(next.sleep_ns);
            deadline = next.next_deadline;
        }
    }

    const int32_t entry_code = runtime_entry_code();
    // A run asked to end after its capture tells by its exit code whether
    // the capture was written (the loop itself stopped in order).
    const bool capture_failed = gfx_capture_failed_before_exit();
    host_log_loop_end(status, entry_code, runtime_entry_stage());
    if (intervals_on) frame_intervals_log(intervals);
    if (replaying) {
        status = host_log_replay_end(replay_receipt(), status, entry_code);
        log_divergence_report(replay_path);
    }
    runtime_shutdown();
    const int code = host_exit_code(status, entry_code);
    return code == 0 && capture_failed ? kStatusFailed : code;
}

}  // namespace
