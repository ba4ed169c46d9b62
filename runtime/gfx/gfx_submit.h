// Submitting a guest frame: validation, the acceptance gate, the header
// write-back, the contract line, drawing and presentation; and the graphics
// shutdown.
#pragma once

#include <cstdint>

void gfx_submit_frame(int32_t* i32, float* f32, uint8_t* u8);
// With drawing off, a submitted frame is still validated and accepted (the
// display metrics are written back as usual) but not drawn or presented: for
// tools that run the game unpaced and only need its state, such as a bot
// playing thousands of ticks. On by default.
void gfx_set_drawing(bool on);
// Stops the watcher, releases every graphics resource (the graphics
// context) and logs "Kelvra graphics shutdown". The window and renderer
// stay: whoever created them destroys them, after this.
void gfx_shutdown();
// Graphics start after the window layer attached its renderer: shows the
// loading screen once and starts the asset watcher when switched on.
void gfx_start(const char* asset_root);
uint64_t gfx_accepted_frames();
