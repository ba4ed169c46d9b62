// The graphics layer as the host spine uses it: the runtime driver hands
// over the renderer the window layer made (gfx_attach) and the asset path
// resolver, starts graphics (gfx_start), submits each frame
// (gfx_submit_frame) and shuts graphics down before the window layer
// destroys the renderer and window; the display module hands over the
// display metrics (gfx_set_display); the event pump passes on lifecycle,
// device and overlay events.
#pragma once

#include "atlas_pages.h"  // gfx_set_atlas_page_size
#include "capture.h"      // gfx_capture_set_quit_request, gfx_capture_set_recording
#include "frame_draw.h"   // gfx_presented_frames
#include "gfx_context.h"  // gfx_attach, gfx_window, gfx_renderer, gfx_set_display, gfx_set_path_resolver
#include "gfx_events.h"   // lifecycle, device reset
#include "notice_overlay.h"      // gfx_notice_show
#include "perf_overlay.h"        // F3 overlay, timing switch
#include "startup_render_test.h"  // gfx_run_startup_render_test
#include "gfx_submit.h"   // gfx_start, gfx_submit_frame, gfx_shutdown
