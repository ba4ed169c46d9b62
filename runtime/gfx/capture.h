// Frame captures: the image of one presented frame saved to a file (PNG or
// BMP by the path's ending), for comparing frames across machines and
// renderers, and optionally a quit afterwards. Switches, read once when
// graphics start:
//   KELVRA_SCREENSHOT_ONCE        output path; non-empty turns capturing on
//                                 (its first 1023 characters count)
//   KELVRA_SCREENSHOT_FRAME       presented-frame number to capture, a
//                                 decimal integer > 0 (default 1)
//   KELVRA_EXIT_AFTER_SCREENSHOT  first character "1": quit after the attempt
// and, read at capture time, KELVRA_PARITY_CAPTURE_STAGE: a label that makes
// a successful capture log a parity line.
#pragma once

#include <cstdint>

// Reads the switches (at graphics start).
void gfx_capture_configure();
// Called by presentation just before the frame is presented: captures when
// this is the target frame and nothing was captured yet.
void gfx_capture_hook();
// Reads the current render target back and writes it to `path` (PNG when
// `as_png`, else BMP). A relative path is resolved under the asset root.
// 1 on success, 0 on failure.
int32_t gfx_capture_frame(const char* path, bool as_png);
// Whether a capture succeeded in this run.
bool gfx_capture_done();
// Whether the capture failed with exit-after-screenshot set: the program
// then ends with a failure status instead of an orderly one.
bool gfx_capture_failed_before_exit();

// PNG when the path has at least 4 characters and ends with ".png" in any
// case.
bool gfx_capture_path_is_png(const char* path);
// The target frame for a KELVRA_SCREENSHOT_FRAME value: a decimal integer
// 1..2147483647, else 1.
int32_t gfx_capture_parse_frame(const char* value);
// Whether a path is used as given (it begins with "/" or "\", or with a
// drive letter, ":" and a slash) rather than resolved under the asset root.
bool gfx_capture_path_is_absolute(const char* path);

// The window layer installs how the host's quit request is raised, and
// tells whether presentation is recorded at a fixed size (0 x 0 when not).
void gfx_capture_set_quit_request(void (*request_quit)());
void gfx_capture_set_recording(int32_t width, int32_t height);
