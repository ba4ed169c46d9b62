/*
 * Records a session when the environment names a path, and supplies the input lanes for each
 * frame. A non-null `g_recorder` means a recording is running; without one the input, tick and
 * finish calls do nothing. Finishing writes the replay, then the optional sidecar, and destroys
 * the recorder, while the result flags stay readable.
 */
#include "session_recording.h"

#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>

#include <string>

#include "frame_record.h"
#include "replay_recorder.h"

namespace {

// The lane counts are told to the recorder as fixed numbers, so callers must pass arrays of at
// least these lengths.
constexpr size_t kI32Lanes = 768;
constexpr size_t kF32Lanes = 64;

ReplayRecorder* g_recorder = nullptr;
char g_path[1024];
bool g_written = false;
std::string g_sidecar_path;  // set by the tool; else from the switch
bool g_sidecar_asked = false;
bool g_sidecar_written = false;
// Fixed at the start of a recording, so a later session_recording_set_sidecar does not change the
// path reported at the end.
std::string g_sidecar_in_use;

// A switch is on when set to anything but "" or "0".
bool switch_on(const char* name) {
    const char* value = SDL_getenv(name);
    // Even "false" or "no" turns the switch on.
    return value != nullptr && value[0] != '\0' && SDL_strcmp(value, "0") != 0;
}
FrameSource g_source = nullptr;
void* g_source_context = nullptr;

}  // namespace

void session_recording_start() {
    const char* path = SDL_getenv("KELVRA_RECORD_REPLAY");
    // A start during a running recording is ignored and leaves that recording as it is.
    if (path == nullptr || path[0] == '\0' || g_recorder != nullptr) return;
    g_written = false;
    // SDL_strlcpy returns the full source length, so a path of 1023 characters fits and one of
    // 1024 is refused instead of being cut to another file's name.
    if (SDL_strlcpy(g_path, path, sizeof g_path) >= sizeof g_path) {
        SDL_Log("Kelvra replay recording failed: the path is longer than %zu characters", sizeof g_path - 1);
        return;
    }
    const SnapshotInterface snapshot = kelvra_snapshot_interface();
    g_recorder = replay_recorder_create(replay_build_identity(), &kelvra_state_layout, &snapshot);
    if (g_recorder == nullptr || !replay_recorder_start(g_recorder)) {
        SDL_Log("Kelvra replay recording failed: the initial state could not be taken");
        replay_recorder_destroy(g_recorder);
        g_recorder = nullptr;
        return;
    }
    SDL_Log("Kelvra replay recording: path=%s", g_path);
    g_sidecar_written = false;
    g_sidecar_asked = !g_sidecar_path.empty() || switch_on("KELVRA_RECORD_SNAPSHOTS");
    if (!g_sidecar_asked) return;
    // Without a path from the tool, a recording to "run.rep" gets "run.rep.snapshots".
    g_sidecar_in_use = !g_sidecar_path.empty() ? g_sidecar_path : std::string(g_path) + ".snapshots";
    char error[1200];
    // A failure here is only logged; the replay recording itself carries on.
    if (!replay_recorder_add_sidecar(g_recorder, g_sidecar_in_use.c_str(), error, sizeof error)) {
        SDL_Log("Kelvra replay sidecar failed: %s", error);
        return;
    }
    SDL_Log("Kelvra replay sidecar recording: path=%s", g_sidecar_in_use.c_str());
}

// Takes effect at the next start. Null or an empty path hands the choice back to the environment
// switch.
void session_recording_set_sidecar(const char* path) { g_sidecar_path = path != nullptr ? path : ""; }

bool session_recording_sidecar_written() { return g_sidecar_written; }

void session_recording_input(const int32_t* i32_lanes, const float* f32_lanes) {
    if (g_recorder != nullptr) replay_recorder_input(g_recorder, i32_lanes, kI32Lanes, f32_lanes, kF32Lanes);
}

void session_recording_after_tick() {
    if (g_recorder != nullptr) replay_recorder_after_tick(g_recorder);
}

void session_recording_finish() {
    if (g_recorder == nullptr) return;
    char error[1200];
    g_written = replay_recorder_write(g_recorder, g_path, error, sizeof error);
    if (g_written) {
        SDL_Log("Kelvra replay recorded: path=%s ticks=%llu", g_path,
                static_cast<unsigned long long>(replay_recorder_ticks(g_recorder)));
    } else {
        SDL_Log("Kelvra replay recording failed: %s", error);
    }
    // The sidecar is only put in place beside a recording that was written.
    if (g_written && g_sidecar_asked) {
        g_sidecar_written = replay_recorder_write_sidecar(g_recorder, error, sizeof error);
        if (g_sidecar_written) {
            SDL_Log("Kelvra replay sidecar recorded: path=%s", g_sidecar_in_use.c_str());
        } else {
            SDL_Log("Kelvra replay sidecar failed: %s", error);
        }
    }
    replay_recorder_destroy(g_recorder);
    // Clearing the pointer makes a second finish harmless and allows a new start.
    g_recorder = nullptr;
}

bool session_recording_written() { return g_written; }

// Only the pointers are kept, so `context` must stay valid while the source is set. A null source
// removes it.
void runtime_set_frame_source(FrameSource source, void* context) {
    g_source = source;
    g_source_context = context;
}

void session_fill_lanes(int32_t* i32_lanes, float* f32_lanes) {
    frame_record_fill(i32_lanes, f32_lanes);
    // Runs after the frame record has filled the lanes, so the source can replace any of those
    // values.
    if (g_source != nullptr) g_source(i32_lanes, f32_lanes, g_source_context);
}
