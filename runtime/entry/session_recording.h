// Live sessions recorded as replay files, and the source of live lanes.
//
// With KELVRA_RECORD_REPLAY set to a path, live play records the session
// from the state after the guest's main and writes, when the runtime shuts
// down, a replay file this build verifies. A failure to record or write is
// logged and never affects play.
//
// With KELVRA_RECORD_SNAPSHOTS also on, the state snapshot of every
// checkpoint is written beside it to "<recording>.snapshots" (a state
// sidecar, runtime/replay/state_sidecar.h), from which a verifier that finds
// a divergence names the slots that differ.
#pragma once

#include <cstdint>

void session_recording_start();
// Names the sidecar of the next recording (instead of the switch and the
// name beside it); null or empty: none unless the switch is on.
void session_recording_set_sidecar(const char* path);
// Whether the last recording's sidecar, when one was asked for, was written.
bool session_recording_sidecar_written();
void session_recording_input(const int32_t* i32_lanes, const float* f32_lanes);
void session_recording_after_tick();
void session_recording_finish();
// Whether the last recording started was written to its path.
bool session_recording_written();

// Fills the host frame lanes of one live pass. Set to drive the guest from a
// script instead of the window system; null restores the live input.
using FrameSource = void (*)(int32_t* i32_lanes, float* f32_lanes, void* context);
void runtime_set_frame_source(FrameSource source, void* context);
// Fills the lanes from the frame source, or from live input when none is set.
void session_fill_lanes(int32_t* i32_lanes, float* f32_lanes);
