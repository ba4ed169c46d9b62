/*
 * Turns world coordinates into screen coordinates and hands them to the gfx calls. Rectangles go
 * out directly, while sprites need an open run: scene_run_begin stores a token, scene_push passes
 * it along with each sprite, and scene_run_end closes the run. Without a positive token a push
 * returns 0.
 */
#include "ui/world_draw.h"

#include "gfx.h"
#include "state_slots.h"
#include "ui/camera.h"
#include "ui/ui_draw.h"

void world_rect(float x, float y, float w, float h, float r, float g, float b, float a) {
    const ScreenPoint p = world_to_screen(x, y);
    const float z = app::ui::zoom;
    gfx_rect(p.x, p.y, w * z, h * z, r, g, b, a);
}

void world_rect_palette(float x, float y, float w, float h, int32_t colour, float alpha) {
    const PaletteColour c = palette_colour(colour);
    world_rect(x, y, w, h, c.r, c.g, c.b, alpha);
}

int32_t scene_run_begin(int32_t capacity) {
    app::res::writer::token = gfx_sprite_run_begin(capacity, -1, 0, 0, 0, 0, 0);
    return app::res::writer::token > 0 ? 1 : 0;
}

// The writer counts the instances written into its open run.
int32_t scene_run_pushed() { return app::res::writer::token > 0 ? gfx_sprite_writer_written : 0; }

void scene_run_end() {
    // The count has to be read while the token is still set, because scene_run_pushed returns 0
    // once it is cleared.
    if (app::res::writer::token > 0) gfx_sprite_run_end(app::res::writer::token, scene_run_pushed());
    app::res::writer::token = 0;
}

int32_t scene_push(int32_t handle, int32_t tint, float x, float y, float w, float h, float src_x, float src_y,
                   float src_w, float src_h, float pivot_x, float pivot_y, float scale_x, float scale_y,
                   float rotation) {
    const int32_t token = app::res::writer::token;
    if (token <= 0) return 0;
    return gfx_sprite_push(token, handle, tint, 0, x, y, w, h, src_x, src_y, src_w, src_h, pivot_x, pivot_y, scale_x,
                           scale_y, rotation);
}

int32_t world_sprite(int32_t handle, float src_x, float src_y, float src_w, float src_h, float wx, float wy, float w,
                     float h, float pivot_x, float pivot_y, float rotation, int32_t tint) {
    const ScreenPoint p = world_to_screen(wx, wy);
    const float z = app::ui::zoom;
    // The pivot is subtracted unscaled because scaling happens about it: with p.x 300 and pivot_x
    // 10 the left edge is given as 290, and the pivot stays at 300 at any zoom.
    return scene_push(handle, tint, p.x - pivot_x, p.y - pivot_y, w, h, src_x, src_y, src_w, src_h, pivot_x, pivot_y,
                      z, z, rotation);
}
