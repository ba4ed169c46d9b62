/*
 * Queries and moves X11 windows over one Xlib connection, g_display, which all functions here
 * share. x11_open has to succeed first; without a connection the queries return false or a default
 * state and a move does nothing. Each query syncs with the server, then takes its window manager
 * data through read_property, whose item count tells a missing property from a set one.
 */
#include "x11_window_state.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

Display* g_display = nullptr;

// False lets the server create an unknown name, so a property nobody has set simply reads as zero
// items.
Atom atom(const char* name) { return XInternAtom(g_display, name, False); }

// Reads up to `max` 32-bit items of a property; returns how many were read.
int read_property(Window w, Atom property, Atom type, long* out, int max) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A property of another type still gives Success but a count of zero, so the result is 0 then
    // too.
    if (XGetWindowProperty(g_display, w, property, 0, max, False, type, &actual, &format, &count, &after, &data) !=
            Success ||
        data == nullptr) {
        return 0;
    }
    int n = 0;
    if (format == 32) {
        // Xlib delivers 32-bit items as an array of long, even where long has 64 bits.
        const long* items = reinterpret_cast<const long*>(data);
        for (; n < static_cast<int>(count) && n < max; ++n) out[n] = items[n];
    }
    XFree(data);
    return n;
}

bool has_state(const long* states, int count, const char* name) {
    const Atom wanted = atom(name);
    for (int i = 0; i < count; ++i) {
        if (static_cast<Atom>(states[i]) == wanted) return true;
    }
    return false;
}

}  // namespace

bool x11_open() {
    if (g_display == nullptr) g_display = XOpenDisplay(nullptr);
    return g_display != nullptr;
}

void x11_close() {
    if (g_display != nullptr) XCloseDisplay(g_display);
    // Clearing the pointer makes a second close harmless and lets x11_open connect again.
    g_display = nullptr;
}

bool x11_window_manager_running() {
    if (g_display == nullptr) return false;
    XSync(g_display, False);
    long wm[1];
    return read_property(DefaultRootWindow(g_display), atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, wm, 1) == 1;
}

X11WindowState x11_window_state(uint64_t window) {
    X11WindowState s{};
    // Zero is a real ICCCM state (withdrawn), so absence needs its own value.
    s.wm_state = -1;
    if (g_display == nullptr || window == 0) return s;
    const Window w = static_cast<Window>(window);
    XSync(g_display, False);

    XWindowAttributes a{};
    if (XGetWindowAttributes(g_display, w, &a) != 0) {
        s.width = a.width;
        s.height = a.height;
        s.viewable = a.map_state == IsViewable;
    }
    int rx = 0, ry = 0;
    Window child = None;
    // The attributes' x and y are relative to the parent, which may be the window manager's frame,
    // so the client's origin is translated to the root instead.
    if (XTranslateCoordinates(g_display, w, DefaultRootWindow(g_display), 0, 0, &rx, &ry, &child) != 0) {
        s.x = rx;
        s.y = ry;
    }
    long items[16];
    const Atom wm_state = atom("WM_STATE");
    if (read_property(w, wm_state, wm_state, items, 2) >= 1) s.wm_state = static_cast<int32_t>(items[0]);
    // The buffer is reused by the next read, so the states must be checked before the frame
    // extents.
    const int states = read_property(w, atom("_NET_WM_STATE"), XA_ATOM, items, 16);
    s.maximised = has_state(items, states, "_NET_WM_STATE_MAXIMIZED_VERT") &&
                  has_state(items, states, "_NET_WM_STATE_MAXIMIZED_HORZ");
    s.fullscreen = has_state(items, states, "_NET_WM_STATE_FULLSCREEN");
    if (read_property(w, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, items, 4) == 4) {
        s.has_frame = true;
        s.frame_left = static_cast<int32_t>(items[0]);
        s.frame_right = static_cast<int32_t>(items[1]);
        s.frame_top = static_cast<int32_t>(items[2]);
        s.frame_bottom = static_cast<int32_t>(items[3]);
    }
    return s;
}

bool x11_work_area(int32_t area[4]) {
    if (g_display == nullptr) return false;
    XSync(g_display, False);
    long items[4];
    if (read_property(DefaultRootWindow(g_display), atom("_NET_WORKAREA"), XA_CARDINAL, items, 4) != 4) return false;
    for (int i = 0; i < 4; ++i) area[i] = static_cast<int32_t>(items[i]);
    return true;
}

void x11_move_resize(uint64_t window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (g_display == nullptr) return;
    XMoveResizeWindow(g_display, static_cast<Window>(window), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    // The sync shows only that the server has handled the request; a window manager may apply it
    // later or change it.
    XSync(g_display, False);
}
