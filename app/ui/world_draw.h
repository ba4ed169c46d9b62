// Drawing in world coordinates for the scene: rectangles and sprites placed
// through the camera, and the scene's sprite runs, whose token is kept in
// app.res.writer.token while a run is open.
#pragma once

#include <cstdint>

// Packed sprite tints (0xRRGGBBAA as a signed integer).
inline constexpr int32_t kTintWhite = -1;
inline constexpr int32_t tint_rgba(uint32_t rgba) { return static_cast<int32_t>(rgba); }

// A world rectangle: gfx_rect at the screen position of (x, y), its size
// scaled by the zoom.
void world_rect(float x, float y, float w, float h, float r, float g, float b, float a);
void world_rect_palette(float x, float y, float w, float h, int32_t colour, float alpha);

// Opens a sprite run with room for `capacity` sprites (no clip, all
// attributes 0) and keeps its token in app.res.writer.token. 1 when open;
// 0 when the writer refused it, and then every push is refused as well.
int32_t scene_run_begin(int32_t capacity);
// Sprites pushed into the open run so far.
int32_t scene_run_pushed();
// Closes the open run with the number of sprites pushed and clears the token.
void scene_run_end();

// One sprite into the open run, in screen terms: top-left (x, y) at scale 1,
// its size, source rectangle, pivot, scale and rotation. 1 when pushed.
int32_t scene_push(int32_t handle, int32_t tint, float x, float y, float w, float h, float src_x, float src_y,
                   float src_w, float src_h, float pivot_x, float pivot_y, float scale_x, float scale_y,
                   float rotation);

// A world sprite: the pivot (world units) lands on the screen position of
// the world point (wx, wy); the sprite has world size (w, h), is scaled by
// the zoom and turned by `rotation` degrees about the pivot.
int32_t world_sprite(int32_t handle, float src_x, float src_y, float src_w, float src_h, float wx, float wy, float w,
                     float h, float pivot_x, float pivot_y, float rotation, int32_t tint);
