// The game window and its renderer: creation, the presentation modes
// (windowed, maximised, fullscreen), the fixed recording presentation and
// the routing of log lines to standard error.
#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_Renderer;

// Fixed recording presentation: a hidden window of a given size presented at
// a fixed frame rate, for unattended captures.
struct RecordingPresentation {
    bool on;
    int32_t width, height;
    uint32_t fps;
};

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

// Creates the window and renderer (1) or returns 0 with the failure logged
// and recorded. With a window already there, sets the title (when
// non-empty) and applies the windowed size.
int32_t window_create(int32_t width, int32_t height, const char* title);
// For tools that run the loop unpaced: the renderer is created without
// vertical sync so that presenting never waits for the display.
void window_set_unpaced(bool unpaced);

// The last creation failure text ("" when none).
const char* window_failure();
// Destroys the renderer and window window_create made and stops the window
// system; graphics must have shut down first. Nothing when none was made.
void window_destroy();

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

// The presentation log lines.
void window_log_display_metrics();
