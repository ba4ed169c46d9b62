// The graphics context: the one owner of everything graphics holds. The
// renderer it draws with (lent by the window layer), the display metrics,
// the atlas pages with their coverage and the fallback sprite, the sprite
// and font tables, the batcher's scratch, the counters, the capture and
// overlay state, the asset watcher, the device state with its resource
// generations, and the settings the process entry chose.
//
// Every subsystem reaches it through gfx_ctx(). gfx_context_release()
// gives back every texture and allocation it holds and brings every part
// but the settings back to its initial value; a new kind of graphics
// resource is a new member here and a line in that release.
#pragma once

#include <SDL3/SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "asset_watch.h"
#include "atlas_coverage.h"
#include "atlas_page.h"
#include "font_slot.h"
#include "frame_validate.h"
#include "gfx_pixels.h"
#include "kelvra_guest_abi.h"
#include "overlay_text.h"
#include "sprite_record.h"
#include "render_test_report.h"

// Display metrics as the window layer measures them.
struct GfxDisplay {
    int32_t logical_width, logical_height;
    int32_t native_width, native_height;
    int32_t drawable_width, drawable_height;
    float safe_x, safe_y, safe_width, safe_height;
    int32_t generation;
    int32_t density_generation;
    int32_t viewport_width, viewport_height;  // letterboxed viewport in drawable pixels
    bool measured;
};

// The guest-path resolver used for sprites, fonts and captures; the runtime
// installs the asset-root resolver. Without one every path fails to resolve.
using GfxPathResolver = bool (*)(const char* path, char* out, size_t capacity);

// What the process entry and tools chose; kept across a release.
struct GfxSettings {
    GfxPathResolver resolver = nullptr;
    int32_t configured_page_size = 2048;
    // With drawing off a frame is validated and accepted but not drawn.
    bool drawing = true;
    // Benchmarks only: ordered runs and rectangles drawn one call each, in
    // order, to compare against the batched path.
    bool one_call_per_quad = false;
    void (*request_quit)() = nullptr;
    // Run before each of the guest's sprite and font requests (see
    // gfx_set_before_resource_request).
    void (*before_resource_request)() = nullptr;
    RenderTestReadback render_test_readback = nullptr;  // tests only
};

// The window layer's window and renderer. Graphics draws with them; their
// creator destroys them.
struct GfxWindowLink {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

struct GfxDisplayState {
    GfxDisplay display{};
    GfxRatio sprite_ratio{1, 1};
    GfxRatio font_ratio{2, 1};
};

struct GfxAtlasState {
    AtlasPage pages[kAtlasPageCapacity]{};
    int32_t page_count = 0;
    CoverageTable coverage;
    SpriteRecord fallback{};
    bool fallback_ready = false;
    bool limits_read = false;
    int32_t max_dimension = 16384;
    int32_t max_pixels = 16777216;
    int32_t max_file_bytes = 67108864;
    // The buffer sprites are decoded and finished in, kept between
    // preparations while sprites load; given back once start-up is over.
    std::unique_ptr<uint8_t[]> scratch;
    size_t scratch_bytes = 0;
};

struct GfxSpriteState {
    SpriteRecord* records = nullptr;  // malloc'ed, grown on demand
    int32_t size = 0;
    int32_t live = 0;
    bool switches_read = false;
    int32_t limit = kSpriteSlotLimit;
};

struct GfxFontState {
    FontSlot slots[kFontSlots]{};
    // The host's own font for the player's notice, outside the guest's
    // handles; opened once, at the first notice drawn.
    FontSlot notice{};
    bool notice_tried = false;
};

inline constexpr int32_t kGfxBatchQuads = 2048;

struct GfxClipRect {
    float x, y, w, h;
};

// The frame drawer's working memory: clip stack, pending lines and the
// geometry batch.
struct GfxDrawScratch {
    GfxClipRect clips[gfx_layout::kMaxClipDepth]{};
    int32_t clip_depth = 0;
    float lines[gfx_layout::kMaxLinesAndRects][gfx_layout::kRecordFloats]{};
    int32_t line_count = 0;
    SDL_Vertex vertices[kGfxBatchQuads * 4]{};
    int indices[kGfxBatchQuads * 6]{};
    bool indices_built = false;
    int32_t batch_quads = 0;
    int32_t batch_page = -1;
    bool usable = false;
    // Whether the renderer is SDL's software one, taken at every frame start.
    bool software = false;
};

struct GfxCounters {
    uint64_t accepted = 0;
    uint64_t presented = 0;  // the next window counts its presented frames from 0
    uint64_t stamp = 0;      // per-frame stamp for the sampling multipliers
    int32_t geometry_calls = 0;
    uint32_t logged_failures = 0;  // one bit per rejection code already logged
    bool contract_logged = false;
    bool first_sprites_logged = false;
    bool events_processed = false;
};

inline constexpr size_t kCapturePathChars = 1023;

struct GfxCaptureState {
    char path[kCapturePathChars + 1] = "";
    int32_t target_frame = 1;
    bool exit_after = false;
    bool captured = false;
    bool failed = false;  // the capture was tried and failed
    int32_t recording_width = 0, recording_height = 0;
};

struct GfxOverlayState {
    std::mutex mutex;  // guards the ring and the latest record
    FrameTiming ring[kFrameTimingRing]{};
    int32_t count = 0;
    int32_t write = 0;
    FrameTiming latest = overlay_empty_timing();
    std::atomic<int> timing_switch{0};  // read by the host loop
    bool visible = false;
    uint64_t submit_start = 0;  // 0: not taken since the toggle
    int32_t tick_us = -1;
    int32_t render_us = -1;
    GfxCounts counts{};
    bool counts_known = false;
};

// The player's notice (notice_overlay.h): its text and when it runs out.
struct GfxNoticeState {
    char text[512] = "";
    uint64_t until_ns = 0;
};

// The development asset watcher: its thread raises `changed`, the frame
// start takes it.
struct GfxWatchState {
    std::atomic<bool> changed{false};
    AssetWatchHandles handles;
};

// The renderer's resource generations: a texture built under other
// generations is stale.
struct GfxDeviceState {
    uint32_t surface_generation = 1;  // +1 at each invalidation, skipping 0
    uint32_t renderer_generation = 1;
    int32_t restore_attempts = 0;
    int32_t restore_failures = 0;
    int32_t state = 0;  // see gfx_device.h; ready once a renderer is attached
    int32_t state_before_background = 1;
    int32_t reason = 0;
    // Injected failures of the text-run rebuild (test input only).
    bool text_failures_read = false;
    int32_t text_failures_pending = 0;
};

struct GfxContext {
    GfxSettings settings;
    GfxWindowLink link;
    GfxDisplayState display;
    GfxDeviceState device;
    GfxAtlasState atlas;
    GfxSpriteState sprites;
    GfxFontState fonts;
    GfxDrawScratch draw;
    GfxCounters counters;
    GfxCaptureState capture;
    GfxOverlayState overlay;
    GfxNoticeState notice;
    GfxWatchState watch;
    RenderTestReport render_test{};
};

// The process's graphics context.
GfxContext& gfx_ctx();

// Destroys every texture the context holds (pages, fonts), frees every
// allocation (sprite table and paths, font files) and sets every part but
// the settings back to its initial value. The watcher must be stopped
// first. The window and renderer are not touched: their creator destroys
// them.
void gfx_context_release();

// Destroys every page texture (emptying the page table and its coverage)
// and every font atlas, forgets the fallback sprite and every sprite's
// texture, marks every sprite for preparation and every font for a rebake,
// and marks the renderer not usable. Sizes, paths and font bytes stay.
void gfx_context_invalidate_textures();

// The window layer lends its window and renderer. Fonts loaded without a
// renderer get their atlas texture at their next use.
void gfx_attach(SDL_Window* window, SDL_Renderer* renderer);
SDL_Renderer* gfx_renderer();
SDL_Window* gfx_window();

// Updates the display metrics. A new density generation or a new sprite or
// font raster ratio marks every sprite for preparation and every font for a
// rebake.
void gfx_set_display(const GfxDisplay& display);
const GfxDisplay& gfx_display();
GfxRatio gfx_sprite_raster_ratio();  // 1 / 1 until measured
GfxRatio gfx_font_raster_ratio();    // never below 2 / 1

// Resource generations: a texture built under other generations is stale.
uint32_t gfx_surface_generation();
uint32_t gfx_renderer_generation();

// Marks every live sprite for preparation / every loaded font for a rebake.
void gfx_mark_sprites_for_preparation();
void gfx_mark_fonts_for_rebake();

// Whether sprite log lines are on (KELVRA_GFX_LOG_SPRITES beginning with "1").
bool gfx_sprite_logging();

// Logs a numeric switch's complaint, if any, and returns its value.
int32_t gfx_read_switch(const char* name, int32_t fallback, int32_t lo, int32_t hi);

void gfx_set_path_resolver(GfxPathResolver resolver);
bool gfx_resolve_path(const char* path, char* out, size_t capacity);

// The runtime acts on the guest's pending window request here, so that the
// images the guest asks for are prepared once, for the window they will be
// drawn in, rather than for the window as it was created and again for the
// one the guest asked for a moment before.
void gfx_set_before_resource_request(void (*before)());
void gfx_before_resource_request();

// Forgets the window and renderer and releases the context, for a window
// layer whose start-up failed after attaching.
void gfx_context_reset();
