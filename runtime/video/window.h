// The game window and its renderer: creation and destruction (the window
// module makes both and is the one that destroys them), the presentation
// modes (windowed, maximised, fullscreen), the fixed recording presentation
// and the routing of log lines to standard error. The window and renderer
// live in the host context; graphics is handed them by the runtime driver.
#pragma once

#include <cstdint>

#include "host_state.h"

struct SDL_Window;
struct SDL_Renderer;

// On only when `on` is set and not "0" and the three sizes are each a plain
// base-10 integer of at least 1.
RecordingPresentation recording_presentation_parse(const char* on, const char* width, const char* height,
                                                   const char* fps);

// Whether a console minimise is wanted for the switch value (unset or
// anything but "0").
bool console_minimise_wanted(const char* switch_value);

// Routes every log line to standard error (line feed, flushed) at
// information priority.
void log_route_to_stderr();

// Starts the window system and makes the window, then its renderer (1), or
// returns 0 with the failure logged and recorded (host_report.h) and nothing
// left behind. The display state is reset to the requested size (the
// recording size under a recording presentation). With a window already
// there, sets the title (when non-empty) and applies the windowed size.
int32_t window_create(int32_t width, int32_t height, const char* title);
// Destroys the renderer, then the window, stops the window system and resets
// the host context. Safe without a window. Graphics is shut down before.
void window_destroy();
// For tools that run the loop unpaced: the renderer is created without
// vertical sync so that presenting never waits for the display.
void window_set_unpaced(bool unpaced);

// Whether the window system reports the window minimised (false without one).
bool window_minimised();

SDL_Window* window_handle();
SDL_Renderer* window_renderer();

const RecordingPresentation& window_recording();
// Frames presented since the window was made (counted by the graphics
// layer's presentation).
uint64_t window_presented_frames();

// Letterboxed logical presentation at the current logical size.
void window_apply_logical_presentation();

// The presentation operations used by the guest's requests.
void present_windowed(int32_t width, int32_t height);
void present_maximised();
// Enters or leaves fullscreen; true when the window system did it.
bool present_fullscreen(bool fullscreen);
