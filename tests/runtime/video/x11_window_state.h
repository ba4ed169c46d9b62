// What the X server and the window manager say about a window, read on a
// connection of our own (kept apart from the test so that Xlib's macros do
// not meet GoogleTest's).
#pragma once

#include <cstdint>

// Opens the connection to $DISPLAY; false when there is none.
bool x11_open();
void x11_close();

// The window manager has announced itself on the root window.
bool x11_window_manager_running();

struct X11WindowState {
    int32_t x, y;           // the client area's position on the screen
    int32_t width, height;  // the client area's size
    bool viewable;          // mapped and shown
    int32_t wm_state;       // ICCCM state given by the window manager: 1 normal, 3 iconic, -1 none
    bool maximised;         // both maximised states in _NET_WM_STATE
    bool fullscreen;        // _NET_WM_STATE_FULLSCREEN
    bool has_frame;         // _NET_FRAME_EXTENTS is set
    int32_t frame_left, frame_right, frame_top, frame_bottom;
};

// Reads the state of window `window` (an X window id) after a round trip.
X11WindowState x11_window_state(uint64_t window);

// The work area the window manager announces for desktop 0 (x, y, w, h);
// false when it announces none.
bool x11_work_area(int32_t area[4]);

// Asks for a new position and size of the client area, as another program
// (or the user through the window manager) would.
void x11_move_resize(uint64_t window, int32_t x, int32_t y, int32_t width, int32_t height);
