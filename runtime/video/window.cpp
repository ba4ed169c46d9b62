#include "window.h"


#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_video.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console_window.h"
#include "display_metrics.h"
#include "frame_draw.h"  // gfx_presented_frames
#include "host_context.h"
#include "host_status.h"
#include "provenance.h"
#include "window_fit.h"

namespace {

constexpr int32_t kMaxWindowExtent = 65536;

void SDLCALL write_log_line(void*, int, SDL_LogPriority, const char* message) {
    std::fputs(message != nullptr ? message : "", stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool switch_on(const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr && std::strcmp(value, "0") != 0;
}

// A plain base-10 integer of at least 1 (digits only, fits in 32 bits).
bool positive_integer(const char* text, int64_t* value) {
    if (text == nullptr || text[0] == '\0') return false;
    int64_t v = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > INT32_MAX) return false;
    }
    if (v < 1) return false;
    *value = v;
    return true;
}

int32_t window_extent(int32_t size) {
    if (size < 1) return 1;
    return size > kMaxWindowExtent ? kMaxWindowExtent : size;
}

// Minimises the console the game was started from, once, when the first
// visible window appears.
void minimise_console() {
    bool& done = host_context().settings.console_minimise_done;
    if (done) return;
    done = true;
    const bool wanted = console_minimise_wanted(SDL_getenv("KELVRA_CONSOLE_START_MINIMIZED"));
    // Only looked at when wanted: with the switch at "0" the console is left alone.
    const bool visible = wanted && console_window_visible();
    switch (console_minimise_choice(wanted, visible, wanted && !visible && console_is_terminal())) {
        case ConsoleMinimise::kMinimiseWindow:
            console_window_minimise();
            break;
        case ConsoleMinimise::kTerminalRequest:
            console_terminal_request();
            break;
        case ConsoleMinimise::kNothing:
            break;
    }
}

// The usable bounds of the display the window is on (the primary display
// when the window system cannot say), in screen coordinates.
bool display_usable_bounds(SDL_Window* window, IntRect* usable) {
    SDL_DisplayID display = window != nullptr ? SDL_GetDisplayForWindow(window) : 0;
    if (display == 0) display = SDL_GetPrimaryDisplay();
    SDL_Rect r{};
    if (display == 0 || !SDL_GetDisplayUsableBounds(display, &r) || r.w < 1 || r.h < 1) return false;
    *usable = IntRect{r.x, r.y, r.w, r.h};
    return true;
}

WindowBorders window_borders(SDL_Window* window) {
    int top = 0, left = 0, bottom = 0, right = 0;
    // Without decorations (no window manager) the borders are 0; before the
    // window manager has framed the window SDL cannot know them and says so.
    if (!SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right)) top = left = bottom = right = 0;
    return WindowBorders{top, left, bottom, right};
}

// Whether the window is one a player sees on a real screen. A window made
// hidden on purpose, or one on the dummy or offscreen video driver (whose
// display is made up: the tools' sessions and the tests), keeps the size
// asked for: nobody looks at it, and its canvas is the one the tools'
// scripts are written for.
bool shown_on_a_screen() {
    if (host_context().window.made_hidden) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

// A windowed size the display can show: a window larger than the usable
// part of its display (less its borders) would hide the game's controls
// beyond the screen's edge, where the player cannot reach them.
void size_within_display(SDL_Window* window, int32_t* width, int32_t* height) {
    if (!shown_on_a_screen()) return;
    IntRect usable{};
    if (!display_usable_bounds(window, &usable)) return;
    const WindowBorders borders = window != nullptr ? window_borders(window) : WindowBorders{};
    window_fit_size(*width, *height, usable, borders, width, height);
}

// Moves the window the least distance that shows it and its borders wholly
// on its display.
void place_within_display(SDL_Window* window) {
    if (!shown_on_a_screen()) return;
    IntRect usable{};
    if (!display_usable_bounds(window, &usable)) return;
    int x = 0, y = 0, w = 0, h = 0;
    if (!SDL_GetWindowPosition(window, &x, &y) || !SDL_GetWindowSize(window, &w, &h)) return;
    const WindowPlacement p = window_fit_place(x, y, w, h, usable, window_borders(window));
    if (p.x == x && p.y == y) return;
    SDL_SetWindowPosition(window, p.x, p.y);
    SDL_SyncWindow(window);
}

}  // namespace

RecordingPresentation recording_presentation_parse(const char* on, const char* width, const char* height,
                                                   const char* fps) {
    RecordingPresentation r{};
    if (on == nullptr || std::strcmp(on, "0") == 0) return r;
    int64_t w = 0, h = 0, f = 0;
    if (!positive_integer(width, &w) || !positive_integer(height, &h) || !positive_integer(fps, &f)) return r;
    r.on = true;
    r.width = static_cast<int32_t>(w);
    r.height = static_cast<int32_t>(h);
    r.fps = static_cast<uint32_t>(f);
    return r;
}

bool console_minimise_wanted(const char* switch_value) {
    return switch_value == nullptr || std::strcmp(switch_value, "0") != 0;
}

ConsoleMinimise console_minimise_choice(bool wanted, bool visible_console_window, bool terminal) {
    if (!wanted) return ConsoleMinimise::kNothing;
    if (visible_console_window) return ConsoleMinimise::kMinimiseWindow;
    return terminal ? ConsoleMinimise::kTerminalRequest : ConsoleMinimise::kNothing;
}

void log_route_to_stderr() {
    SDL_SetLogOutputFunction(write_log_line, nullptr);
    SDL_SetLogPriorities(SDL_LOG_PRIORITY_INFO);
}

int32_t window_create(int32_t width, int32_t height, const char* title) {
    if (window_handle() != nullptr) {
        if (title != nullptr && title[0] != '\0') SDL_SetWindowTitle(window_handle(), title);
        present_windowed(width, height);
        return 1;
    }
    host_context_reset();
    HostWindow& w = host_context().window;
    log_route_to_stderr();
    provenance_report();

    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
        host_record_failure(kStatusWindowFailed, "SDL initialization failed: %s", SDL_GetError());
        SDL_Log("SDL_Init failed: %s", SDL_GetError());
        return 0;
    }

    w.recording = recording_presentation_parse(
        SDL_getenv("KELVRA_RECORDING_PRESENTATION"), SDL_getenv("KELVRA_RECORDING_WIDTH"),
        SDL_getenv("KELVRA_RECORDING_HEIGHT"), SDL_getenv("KELVRA_RECORDING_FPS"));
    const RecordingPresentation& recording = w.recording;
    if (recording.on) {
        SDL_Log("Kelvra recording presentation: hidden=1 logical=%dx%d physical=%dx%d fps=%u", recording.width,
                recording.height, recording.width, recording.height, recording.fps);
        width = recording.width;
        height = recording.height;
    }

    display_state_reset(width, height);

    SDL_WindowFlags flags = SDL_WINDOW_HIGH_PIXEL_DENSITY;
    if (!recording.on) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_MAXIMIZED;
    const bool hidden = recording.on || switch_on("KELVRA_WINDOW_HIDDEN");
    w.made_hidden = hidden;
    if (hidden) flags |= SDL_WINDOW_HIDDEN;
    const char* window_title = title != nullptr && title[0] != '\0' ? title : "Kelvra";
    int32_t create_w = window_extent(width);
    int32_t create_h = window_extent(height);
    if (!recording.on) size_within_display(nullptr, &create_w, &create_h);
    // The window is made hidden and shown only once the renderer exists: the
    // default renderer may have to make the window again (the OpenGL one does
    // on X11), and a window made again loses the maximised, centred or
    // minimised state the window manager had given the first one.
    SDL_Window* window =
        SDL_CreateWindow(window_title, create_w, create_h, flags | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        host_record_failure(kStatusWindowFailed, "Game window creation failed: %s", SDL_GetError());
        SDL_Log("SDL_CreateWindow failed: %s", SDL_GetError());
        SDL_Quit();
        return 0;
    }

    // When the renderer is the software one, SDL would by default show its
    // window surface through a texture of a second, GPU renderer: on a
    // machine without a GPU (where the software renderer is chosen) that is
    // a full-window upload and draw through a software OpenGL every frame,
    // about a third of the frame. The window system's own framebuffer is a
    // plain copy. The environment variable still wins.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
    if (renderer == nullptr) {
        host_record_failure(kStatusWindowFailed, "Renderer creation failed: %s", SDL_GetError());
        SDL_Log("SDL_CreateRenderer failed: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 0;
    }
    w.window = window;
    w.renderer = renderer;
    if (!hidden) {
        SDL_ShowWindow(window);
        minimise_console();
    }
    if (!recording.on) SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    if (switch_on("KELVRA_WINDOW_START_MINIMIZED")) SDL_MinimizeWindow(window);
    // Let the window manager finish showing, maximising or minimising it, so
    // that the first metrics and the minimised flag see the real window.
    if (!hidden) SDL_SyncWindow(window);
    // Tools that run sessions as fast as they can ask for no vertical sync.
    const int vsync = recording.on || host_context().settings.unpaced ? 0 : 1;
    if (!SDL_SetRenderVSync(renderer, vsync)) {
        SDL_Log("SDL_SetRenderVSync failed (recording=%d): %s", recording.on ? 1 : 0, SDL_GetError());
    }
    // SDL 3.2 has no renderer-wide default scale mode; its textures start out
    // linear, which is what sprites want.
    return 1;
}

void window_destroy() {
    HostWindow& w = host_context().window;
    if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
    if (w.window != nullptr) {
        SDL_DestroyWindow(w.window);
        SDL_Quit();
    }
    host_context_reset();
}

bool window_minimised() {
    SDL_Window* window = window_handle();
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

SDL_Window* window_handle() { return host_context().window.window; }
SDL_Renderer* window_renderer() { return host_context().window.renderer; }
const RecordingPresentation& window_recording() { return host_context().window.recording; }
uint64_t window_presented_frames() { return gfx_presented_frames(); }

void window_apply_logical_presentation() { display_apply_logical_presentation(); }

void present_windowed(int32_t width, int32_t height) {
    SDL_Window* window = window_handle();
    if (window == nullptr || width < 1 || height < 1) return;
    display_set_logical_size(width, height);
    if (window_recording().on) {
        window_apply_logical_presentation();
        display_metrics_refresh();
        return;
    }
    // The window system's flags can miss a maximised state: a window made
    // maximised reports itself restored under some window managers (seen
    // with openbox) while it still fills the screen. So a window that is not
    // fullscreen is always asked to restore; for a window that is neither
    // maximised nor minimised that changes nothing.
    const SDL_WindowFlags flags = SDL_GetWindowFlags(window);
    if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0 || (flags & SDL_WINDOW_FULLSCREEN) == 0) {
        // A minimised window counts as hidden to the window system, and
        // restoring a hidden window only takes effect once it is shown
        // again; a window made hidden on purpose stays hidden.
        if ((flags & SDL_WINDOW_MINIMIZED) != 0 && !host_context().window.made_hidden) SDL_ShowWindow(window);
        SDL_RestoreWindow(window);
        SDL_SyncWindow(window);
    }
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) {
        int32_t window_w = window_extent(width);
        int32_t window_h = window_extent(height);
        size_within_display(window, &window_w, &window_h);
        SDL_SetWindowSize(window, window_w, window_h);
        SDL_SyncWindow(window);
        place_within_display(window);
    }
    display_metrics_refresh();
    const DisplayState& d = display_state();
    SDL_Log("Kelvra window presentation: mode=windowed logical=%dx%d native=%dx%d drawable=%dx%d display_scale=%.3f "
            "display_generation=%d density_generation=%d",
            d.logical_w, d.logical_h, d.native_w, d.native_h, d.drawable_w, d.drawable_h, 1.0,
            static_cast<int>(d.display_generation), static_cast<int>(d.density_generation));
}

void present_maximised() {
    SDL_Window* window = window_handle();
    if (window == nullptr) return;
    if (window_recording().on) {
        window_apply_logical_presentation();
        display_metrics_refresh();
        return;
    }
    if (!SDL_SetWindowFullscreen(window, false)) return;
    if (!SDL_MaximizeWindow(window)) return;
    SDL_SyncWindow(window);
    display_metrics_refresh();
    SDL_DisplayID display = SDL_GetDisplayForWindow(window);
    if (display == 0) display = SDL_GetPrimaryDisplay();
    SDL_Rect usable{};
    if (display == 0 || !SDL_GetDisplayUsableBounds(display, &usable)) return;
    int w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    const DisplayState& d = display_state();
    SDL_Log("Kelvra window presentation: mode=%s logical=%dx%d native=%dx%d drawable=%dx%d bounds=%dx%d usable=%dx%d "
            "display_scale=%.3f display_generation=%d density_generation=%d",
            "maximized", d.logical_w, d.logical_h, w, h, d.drawable_w, d.drawable_h, w + left + right, h + top + bottom,
            usable.w, usable.h, 1.0, static_cast<int>(d.display_generation), static_cast<int>(d.density_generation));
}

bool present_fullscreen(bool fullscreen) {
    SDL_Window* window = window_handle();
    if (window == nullptr) return false;
    if (!SDL_SetWindowFullscreen(window, fullscreen)) return false;
    SDL_SyncWindow(window);
    return true;
}

void window_set_unpaced(bool unpaced) { host_context().settings.unpaced = unpaced; }
