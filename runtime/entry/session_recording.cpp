#include "session_recording.h"

#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>

#include <string>

#include "checked_paths.h"
#include "frame_record.h"
#include "replay_driver.h"
#include "replay_recorder.h"

namespace {

struct SessionRecording {
    ReplayRecorder* recorder;
    char path[1024];
    bool written;
    std::string sidecar_path;  // set by the tool; else from the switch
    bool sidecar_asked;
    bool sidecar_written;
    std::string sidecar_in_use;
    FrameSource source;
    void* source_context;
};

// The live session's recording and frame source. One record for the
// process: a tool sets the frame source and sidecar before the runtime
// starts, and the recording spans the runtime's whole life.
SessionRecording g_session{};

// A switch is on when set to anything but "" or "0".
bool switch_on(const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr && value[0] != '\0' && SDL_strcmp(value, "0") != 0;
}

}  // namespace

void session_recording_start() {
    const char* path = SDL_getenv("KELVRA_RECORD_REPLAY");
    if (path == nullptr || path[0] == '\0' || g_session.recorder != nullptr) return;
    g_session.written = false;
    if (SDL_strlcpy(g_session.path, path, sizeof g_session.path) >= sizeof g_session.path) {
        SDL_Log("Kelvra replay recording failed: the path is longer than %zu characters", sizeof g_session.path - 1);
        return;
    }
    // The recording replaces only a missing or regular file, written beside
    // it and renamed; anything else (a device, a FIFO, a link, a directory)
    // is refused now rather than after the session.
    std::string why;
    if (!checked_write_usable(g_session.path, &why)) {
        SDL_Log("Kelvra replay recording failed: cannot record to %s: %s", g_session.path, why.c_str());
        return;
    }
    const SnapshotInterface snapshot = kelvra_snapshot_interface();
    g_session.recorder = replay_recorder_create(replay_build_identity(), &kelvra_state_layout, &snapshot);
    if (g_session.recorder == nullptr || !replay_recorder_start(g_session.recorder)) {
        SDL_Log("Kelvra replay recording failed: the initial state could not be taken");
        replay_recorder_destroy(g_session.recorder);
        g_session.recorder = nullptr;
        return;
    }
    SDL_Log("Kelvra replay recording: path=%s", g_session.path);
    g_session.sidecar_written = false;
    g_session.sidecar_asked = !g_session.sidecar_path.empty() || switch_on("KELVRA_RECORD_SNAPSHOTS");
    if (!g_session.sidecar_asked) return;
    g_session.sidecar_in_use =
        !g_session.sidecar_path.empty() ? g_session.sidecar_path : std::string(g_session.path) + ".snapshots";
    char error[1200];
    if (!checked_write_usable(g_session.sidecar_in_use.c_str(), &why)) {
        SDL_Log("Kelvra replay sidecar failed: cannot write the sidecar to %s: %s", g_session.sidecar_in_use.c_str(),
                why.c_str());
        return;
    }
    if (!replay_recorder_add_sidecar(g_session.recorder, g_session.sidecar_in_use.c_str(), error, sizeof error)) {
        SDL_Log("Kelvra replay sidecar failed: %s", error);
        return;
    }
    SDL_Log("Kelvra replay sidecar recording: path=%s", g_session.sidecar_in_use.c_str());
}

void session_recording_set_sidecar(const char* path) { g_session.sidecar_path = path != nullptr ? path : ""; }

bool session_recording_sidecar_written() { return g_session.sidecar_written; }

void session_recording_input(const int32_t* i32_lanes, const float* f32_lanes) {
    if (g_session.recorder != nullptr) {
        replay_recorder_input(g_session.recorder, i32_lanes, kHostI32Lanes, f32_lanes, kHostF32Lanes);
    }
}

void session_recording_after_tick() {
    if (g_session.recorder != nullptr) replay_recorder_after_tick(g_session.recorder);
}

void session_recording_finish() {
    if (g_session.recorder == nullptr) return;
    char error[1200];
    g_session.written = replay_recorder_write(g_session.recorder, g_session.path, error, sizeof error);
    if (g_session.written) {
        SDL_Log("Kelvra replay recorded: path=%s ticks=%llu", g_session.path,
                static_cast<unsigned long long>(replay_recorder_ticks(g_session.recorder)));
    } else {
        SDL_Log("Kelvra replay recording failed: %s", error);
    }
    // The sidecar is only put in place beside a recording that was written.
    if (g_session.written && g_session.sidecar_asked) {
        g_session.sidecar_written = replay_recorder_write_sidecar(g_session.recorder, error, sizeof error);
        if (g_session.sidecar_written) {
            SDL_Log("Kelvra replay sidecar recorded: path=%s", g_session.sidecar_in_use.c_str());
        } else {
            SDL_Log("Kelvra replay sidecar failed: %s", error);
        }
    }
    replay_recorder_destroy(g_session.recorder);
    g_session.recorder = nullptr;
}

bool session_recording_written() { return g_session.written; }

void runtime_set_frame_source(FrameSource source, void* context) {
    g_session.source = source;
    g_session.source_context = context;
}

void session_fill_lanes(int32_t* i32_lanes, float* f32_lanes) {
    frame_record_fill(i32_lanes, f32_lanes);
    if (g_session.source != nullptr) g_session.source(i32_lanes, f32_lanes, g_session.source_context);
}
