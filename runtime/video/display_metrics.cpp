/*
 * Turns the window's, renderer's and display's current sizes into one metrics record, keeps it in
 * the host context's display state and passes it to graphics. A full refresh measures, builds the
 * record and gives it to display_take_record, which compares it with the stored one before
 * replacing it. The safe-area refresh takes a shorter path that reuses the stored sizes. Changes
 * show up as advanced generation counters and as a resized flag that stays set until
 * display_take_resized reads it.
 */
#include "display_metrics.h"

#include <SDL3/SDL_log.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_video.h>

#include "gfx_hooks.h"
#include "host_context.h"

namespace {

SDL_Window* host_window() { return host_context().window.window; }
SDL_Renderer* host_renderer() { return host_context().window.renderer; }

IntRect to_int_rect(const SDL_Rect& r) { return IntRect{r.x, r.y, r.w, r.h}; }

// Hands the current metrics to graphics: it writes them back into accepted
// frames, and a new density generation or raster ratio makes it mark every
// sprite for preparation and every font for a rebake.
void hand_to_graphics(const DisplayState& d) {
    const DisplayMetrics& m = d.metrics;
    GfxDisplay g{};
    g.logical_width = m.logical_w;
    g.logical_height = m.logical_h;
    g.native_width = m.native_w;
    g.native_height = m.native_h;
    g.drawable_width = m.drawable_w;
    g.drawable_height = m.drawable_h;
    g.safe_x = m.safe.x;
    g.safe_y = m.safe.y;
    g.safe_width = m.safe.w;
    g.safe_height = m.safe.h;
    g.generation = static_cast<int32_t>(d.display_generation);
    g.density_generation = static_cast<int32_t>(d.density_generation);
    g.viewport_width = static_cast<int32_t>(m.drawable_viewport.w);
    g.viewport_height = static_cast<int32_t>(m.drawable_viewport.h);
    g.measured = true;
    gfx_set_display(g);
}

// The usable bounds of the window's display (or the primary one).
bool usable_bounds(SDL_Window* window, SDL_Rect* bounds, SDL_DisplayID* display_out) {
    SDL_DisplayID display = SDL_GetDisplayForWindow(window);
    if (display == 0) display = SDL_GetPrimaryDisplay();
    // Written before the bounds are queried, so a caller whose bounds query fails still learns
    // which display it was and can ask for its desktop mode instead.
    if (display_out != nullptr) *display_out = display;
    return display != 0 && SDL_GetDisplayUsableBounds(display, bounds);
}

IntRect read_safe_rect(SDL_Window* window, int32_t native_w, int32_t native_h) {
    SDL_Rect safe{};
    const bool has_safe = SDL_GetWindowSafeArea(window, &safe);
    const IntRect window_safe = to_int_rect(safe);
    SDL_Rect bounds{};
    const bool has_bounds = usable_bounds(window, &bounds, nullptr);
    const IntRect usable = to_int_rect(bounds);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    // A source that could not be read goes in as null rather than as a zeroed rectangle, so an
    // empty area is not mistaken for a measured one.
    return display_safe_rect(native_w, native_h, has_safe ? &window_safe : nullptr, has_bounds ? &usable : nullptr,
                             wx, wy);
}

}  // namespace

DisplayState& display_state() { return host_context().display; }

void display_state_reset(int32_t w, int32_t h) {
    DisplayState& d = display_state();
    d = DisplayState{};
    d.logical_w = d.native_w = d.drawable_w = w;
    d.logical_h = d.native_h = d.drawable_h = h;
    d.metrics = display_metrics_build(w, h, w, h, w, h, IntRect{0, 0, w, h});
    d.screen_w = w;
    d.screen_h = h;
    d.density = d.font_ratio = d.sprite_ratio = Fraction{0, 1};
    d.rasterising_scale = 1.0f;
}

// Only the state's logical size changes here; the metrics record keeps the old one until
// display_metrics_refresh builds a new record.
void display_set_logical_size(int32_t w, int32_t h) {
    DisplayState& d = display_state();
    d.logical_w = w;
    d.logical_h = h;
    d.resized = true;
}

void display_take_record(const DisplayMetrics& record, int32_t screen_w, int32_t screen_h) {
    DisplayState& d = display_state();
    const bool first = !d.refreshed;
    const DensityFractions fractions = display_density(record);

    // Graphics compares the density generation and the two raster ratios
    // itself when the record is handed over below.
    if (first || !fraction_equal(fractions.density, d.density)) {
        d.density = fractions.density;
        d.rasterising_scale = record.raster_scale;
        ++d.density_generation;
    }
    // The two ratios are stored on every call, even when the density is equal and its generation
    // stays put.
    d.font_ratio = fractions.font;
    d.sprite_ratio = fractions.sprite;
    // The comparison needs the old record and screen size, so it runs before they are overwritten
    // below. If only the screen size differs, a display generation of 3 becomes 4 while the
    // density generation stays as it was.
    if (first || display_metrics_differ(record, d.metrics) || screen_w != d.screen_w || screen_h != d.screen_h) {
        ++d.display_generation;
        d.resized = true;
    }
    d.metrics = record;
    d.screen_w = screen_w;
    d.screen_h = screen_h;
    d.drawable_w = record.drawable_w;
    d.drawable_h = record.drawable_h;
    d.refreshed = true;
    hand_to_graphics(d);
}

void display_metrics_refresh() {
    SDL_Window* window = host_window();
    if (window == nullptr) return;
    DisplayState& d = display_state();

    int w = 0, h = 0;
    // A failed query or a zero extent leaves the last known native size in place.
    if (SDL_GetWindowSize(window, &w, &h)) {
        if (w > 0) d.native_w = w;
        if (h > 0) d.native_h = h;
    }
    int dw = 0, dh = 0;
    SDL_Renderer* renderer = host_renderer();
    // The render output is in pixels, the window size in window coordinates. A 1280x720 window at
    // double density gives a 2560x1440 drawable here, but 1280x720 when the renderer is absent or
    // its query fails.
    if (renderer == nullptr || !SDL_GetRenderOutputSize(renderer, &dw, &dh)) SDL_GetWindowSize(window, &dw, &dh);
    d.drawable_w = dw > 0 ? dw : d.logical_w;
    d.drawable_h = dh > 0 ? dh : d.logical_h;
    display_apply_logical_presentation();

    const IntRect safe = read_safe_rect(window, d.native_w, d.native_h);

    // The screen size starts as the native size, at least 1, and is replaced by the usable bounds
    // or, when those cannot be read, by the desktop mode; a zero extent in either keeps the
    // starting value.
    int32_t screen_w = d.native_w > 0 ? d.native_w : 1;
    int32_t screen_h = d.native_h > 0 ? d.native_h : 1;
    SDL_Rect bounds{};
    SDL_DisplayID display = 0;
    if (usable_bounds(window, &bounds, &display)) {
        if (bounds.w > 0) screen_w = bounds.w;
        if (bounds.h > 0) screen_h = bounds.h;
    } else if (const SDL_DisplayMode* mode = display != 0 ? SDL_GetDesktopDisplayMode(display) : nullptr) {
        if (mode->w > 0) screen_w = mode->w;
        if (mode->h > 0) screen_h = mode->h;
    }

    const DisplayMetrics record =
        display_metrics_build(d.logical_w, d.logical_h, d.native_w, d.native_h, d.drawable_w, d.drawable_h, safe);
    display_take_record(record, screen_w, screen_h);
}

// Density, ratios and screen size are left alone, and the refreshed flag is not set, so a first
// display_take_record after this still counts as the first.
void safe_area_refresh() {
    SDL_Window* window = host_window();
    if (window == nullptr) return;
    DisplayState& d = display_state();
    DisplayMetrics record = d.metrics;
    display_metrics_rebuild_safe(&record, read_safe_rect(window, record.native_w, record.native_h));
    if (display_metrics_differ(record, d.metrics)) {
        ++d.display_generation;
        d.resized = true;
    }
    // Stored before the hand-over, because hand_to_graphics reads the record from the state.
    d.metrics = record;
    hand_to_graphics(d);
}

bool display_take_resized() {
    DisplayState& d = display_state();
    const bool resized = d.resized;
    d.resized = false;
    return resized;
}

void display_set_minimised(bool minimised) { display_state().minimised = minimised; }

void display_apply_logical_presentation() {
    SDL_Renderer* renderer = host_renderer();
    if (renderer == nullptr) return;
    const DisplayState& d = display_state();
    SDL_SetRenderLogicalPresentation(renderer, d.logical_w > 0 ? d.logical_w : 1, d.logical_h > 0 ? d.logical_h : 1,
                                     SDL_LOGICAL_PRESENTATION_LETTERBOX);
}

void display_log_metrics() {
    const DisplayState& d = display_state();
    SDL_Log("Kelvra display metrics: logical=%dx%d native=%dx%d drawable=%dx%d scale=%.3f display_scale=%.3f "
            "display_generation=%d density_generation=%d",
            d.logical_w, d.logical_h, d.native_w, d.native_h, d.drawable_w, d.drawable_h,
            static_cast<double>(d.metrics.raster_scale), 1.0, static_cast<int>(d.display_generation),
            static_cast<int>(d.density_generation));
}
