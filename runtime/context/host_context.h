// The host context: the one owner of what the host keeps about the window
// system. The window and its renderer (made and destroyed by the window
// module, in that order), the presentation settings, the display state and
// the input state, the guest's request baseline and the last failure the host
// recorded. Every host module reaches it through host_context().
#pragma once

#include <cstdarg>
#include <cstdint>

#include "host_state.h"

struct SDL_Window;
struct SDL_Renderer;

struct HostWindow {
    SDL_Window* window;      // made by window_create, destroyed by window_destroy
    SDL_Renderer* renderer;  // made after the window, destroyed before it
    RecordingPresentation recording;
    bool made_hidden;  // the window was made hidden on purpose
};

// The guest's request baseline: the last host_req_seq seen, once taken.
struct RequestBaseline {
    bool taken;
    int32_t seq;
};

// The last failure recorded through host_report.h: its status and text.
struct HostFailure {
    int32_t status;
    char text[512];
};

// Settings that outlive a window: given by tools before the runtime starts,
// or done once per process.
struct HostSettings {
    bool unpaced;                 // the renderer is made without vertical sync
    bool console_minimise_done;   // the terminal was asked to minimise already
};

struct HostContext {
    HostWindow window;
    DisplayState display;
    InputState input;
    RequestBaseline requests;
    HostFailure failure;
    HostSettings settings;
};

// The process's one host context. It is a single object because there is one
// window system connection per process and everything runs on the main thread.
HostContext& host_context();

// Records a failure text with its status without writing it (the window's
// creation failures, whose log line has words of its own; host_stop in
// host_report.h writes it too).
void host_record_failure(int32_t status, const char* format, ...) __attribute__((format(printf, 2, 3)));
void host_record_failure_v(int32_t status, const char* format, va_list args);

// The last recorded failure's status (0 when none) and text ("" when none).
int32_t host_last_failure_status();
const char* host_last_failure();

// Back to the start, before a window is made and after it is gone: window,
// display, input, request baseline and failure cleared. The settings and the
// input's tick counter (which runs on across windows) are kept.
void host_context_reset();
