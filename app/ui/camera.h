// The camera: the logical canvas size, pan and zoom over the 2000-unit-wide
// world, following a gerbil, gliding to a room, and the world-to-screen
// transforms that all world drawing and hit testing use.
#pragma once

#include <cstdint>

struct ScreenPoint {
    float x;
    float y;
};

ScreenPoint world_to_screen(float wx, float wy);
ScreenPoint screen_to_world(float sx, float sy);
// The world band y0..y1 touches the canvas (20-pixel margin).
int32_t world_rows_visible(float y0, float y1);

float base_zoom();
float max_zoom();
float follow_zoom();
// The zoom clamped to 0.7..1.0: the size of world-anchored signs.
float interface_scale();

// Every tick: asks the host for the logical size that suits the display's
// shape, then display_apply_canvas.
void display_update();
// Takes the host's logical size as the canvas (2000 x 900 while it has none)
// and, unless following a gerbil, returns to the base zoom when it changes.
// main runs only this part: its own request for the 2000 x 900 window is
// the one the host must see after main.
void display_apply_canvas();
void camera_clamp();
// The camera's vertical limits at the current zoom: the view at the roof and
// the view resting on the ground (the first is the lower number; a tower
// shorter than the view has both at the ground).
float camera_top_limit();
float camera_bottom_limit();
void zoom_about(float z, float sx, float sy);
void camera_step();
void camera_reset();
void select_gerbil(int32_t g);
void deselect_gerbil();
void glide_to_room(int32_t room);

// Pinch, then the single-pointer press, drag and tap; once per tick while
// no sheet is open.
void world_gestures();
void world_tap(float wx, float wy);
