// The tower's layers: sky, roof, wallpapered rooms, the wooden frame and the
// ground, ramps, floors with their bedding, and the glass tubes.
#include "sim/sim.h"
#include "state_slots.h"
#include "gfx.h"
#include "guest_math.h"
#include "ui/camera.h"
#include "ui/scene_layers.h"
#include "ui/world_draw.h"

namespace tower = app::tower;
namespace edges = app::tower::edges;

namespace {

constexpr int32_t kEdgeFloor = 0;
constexpr int32_t kEdgeRamp = 1;
constexpr int32_t kEdgeTube = 2;

constexpr float kWallLeft = 44.0f;    // walls span 44 .. 1956 between the posts
constexpr float kWallWidth = 1912.0f;
constexpr float kRoomHeight = 300.0f;

// Eight rooms of two rows of eight tiles make 8 x 2 x 8 = 128, the most wall_row can push in one
// run; scene_walls therefore has no check of its own for a full run.
constexpr int32_t kWallRun = 128;
constexpr int32_t kRampRun = 8;
constexpr int32_t kBeddingRun = 256;
constexpr int32_t kBeddingStop = 240;
constexpr int32_t kTubeRun = 8;

constexpr int32_t kTintGlass = tint_rgba(0xD8F0FFB0u);

// Palette entries of the wooden frame.
constexpr int32_t kWood = 12;
constexpr int32_t kWoodLight = 11;
constexpr int32_t kFloorStrip = 10;

int32_t room_visible(int32_t r) {
    // World y grows downward: a room reaches from its floor line up to 300 units less.
    const float f = floor_y(r);
    return world_rows_visible(f - kRoomHeight, f);
}

// One row of wall tiles of room r from y, h units tall: seven of 256 units
// and a last one of 120, each drawn one unit larger so that they overlap.
void wall_row(int32_t r, float y, float h) {
    const int32_t handle = app::res::walls::sprite_ref;
    const float src_x = static_cast<float>((r % 8) * 256);
    for (int32_t j = 0; j < 8; ++j) {
        // Seven tiles of 256 plus 120 make 1912, exactly kWallWidth, so the last tile ends at the
        // right post.
        const float w = j == 7 ? 120.0f : 256.0f;
        const float x = kWallLeft + 256.0f * static_cast<float>(j);
        world_sprite(handle, src_x, 0.0f, w, h, x, y, w + 1.0f, h + 1.0f, 0.0f, 0.0f, 0.0f, kTintWhite);
    }
}

}  // namespace

void scene_sky() {
    gfx_clear(0.8f, 0.9f, 0.97f, 1.0f);
    const float t = roof_y();
    // The clear above has already coloured the whole screen, so the bands can be skipped when the
    // space over the roof is out of view.
    if (world_rows_visible(t - 900.0f, t) == 0) return;
    for (int32_t i = 0; i < 6; ++i) {
        const float k = static_cast<float>(i);
        world_rect(-2000.0f, t - 900.0f + 150.0f * k, 6000.0f, 150.0f, 0.62f + 0.03f * k, 0.8f + 0.018f * k, 0.95f,
                   1.0f);
    }
}

void scene_roof() {
    const float t = roof_y();
    if (world_rows_visible(t - 576.0f, t - 26.0f) == 0) return;
    // A refused run returns at once; scene_run_end is called only for a run that was opened, and
    // the other layers keep to this too.
    if (scene_run_begin(1) == 0) return;
    // Both axes are enlarged by the same factor (2200 / 1024 = 550 / 256). The picture ends at t -
    // 12, and the beam that scene_frame draws later from t - 26 to t + 4 hides that edge.
    world_sprite(app::res::roof::sprite_ref, 0.0f, 0.0f, 1024.0f, 256.0f, -100.0f, t - 562.0f, 2200.0f, 550.0f, 0.0f,
                 0.0f, 0.0f, kTintWhite);
    scene_run_end();
}

void scene_walls() {
    // The run is opened first: when it is refused the shading goes too.
    if (scene_run_begin(kWallRun) == 0) return;
    const int32_t n = tower::section_count;
    for (int32_t r = 0; r < n && r < 8; ++r) {
        if (room_visible(r) == 0) continue;
        const float f = floor_y(r);
        // A wall cell is 256 units tall but a room is 300, so a second row repeats the cell's top
        // 44 units to fill the rest down to the floor line.
        wall_row(r, f - 300.0f, 256.0f);
        wall_row(r, f - 44.0f, 44.0f);
    }
    scene_run_end();
    // A second pass after the run is closed, so that the shading lies over the wall tiles of the
    // rooms.
    for (int32_t r = 0; r < n && r < 8; ++r) {
        if (room_visible(r) == 0) continue;
        const float f = floor_y(r);
        // The shade under the ceiling, then the floor strip.
        world_rect(kWallLeft, f - 300.0f, kWallWidth, 26.0f, 0.25f, 0.15f, 0.08f, 0.1f);
        // Overlaps the top of the 26 unit band, so the first 10 units under the ceiling are shaded
        // twice and look darkest.
        world_rect(kWallLeft, f - 300.0f, kWallWidth, 10.0f, 0.25f, 0.15f, 0.08f, 0.1f);
        world_rect_palette(kWallLeft, f - 14.0f, kWallWidth, 14.0f, kFloorStrip, 0.9f);
    }
}

void scene_frame() {
    const float t = roof_y();
    // The extra 10 makes up for the posts starting at t - 10, so they end exactly at world_h.
    const float h = tower::world_h - t + 10.0f;
    world_rect_palette(0.0f, t - 10.0f, 44.0f, h, kWood, 1.0f);
    world_rect_palette(1956.0f, t - 10.0f, 44.0f, h, kWood, 1.0f);
    world_rect_palette(8.0f, t - 10.0f, 28.0f, h, kWoodLight, 1.0f);
    world_rect_palette(1964.0f, t - 10.0f, 28.0f, h, kWoodLight, 1.0f);
    world_rect_palette(-10.0f, t - 26.0f, 2020.0f, 30.0f, kWood, 1.0f);
    world_rect_palette(-6.0f, t - 22.0f, 2012.0f, 18.0f, kWoodLight, 1.0f);
    const float g = floor_y(0) + 26.0f;
    world_rect(-2000.0f, g, 6000.0f, 30.0f, 0.42f, 0.7f, 0.36f, 1.0f);
    world_rect(-2000.0f, g + 30.0f, 6000.0f, 2000.0f, 0.55f, 0.4f, 0.28f, 1.0f);
    // Shares its top edge with the wide strip drawn just before it and would be covered if the two
    // were swapped.
    world_rect(-2000.0f, g + 30.0f, 6000.0f, 10.0f, 0.3f, 0.52f, 0.26f, 1.0f);
}

void scene_ramps() {
    if (scene_run_begin(kRampRun) == 0) return;
    const int32_t n = tower::edge_count;
    // At most eight ramps fit the run. Ramps out of view are skipped before they push anything, so
    // they do not use up places that visible ones need.
    for (int32_t e = 0; e < n && e < 56 && scene_run_pushed() < kRampRun; ++e) {
        if (edges::kind[e] != kEdgeRamp) continue;
        const float x0 = edges::x0[e];
        const float y0 = edges::y0[e];
        const float x1 = edges::x1[e];
        const float y1 = edges::y1[e];
        // An edge may run upward or downward, so its ends are put in order before the test.
        if (world_rows_visible(math_min(y0, y1), math_max(y0, y1)) == 0) continue;
        const float a = math_atan2(y1 - y0, x1 - x0);
        // The extra 24 units let the plank reach 12 past each end of the edge; it turns about its
        // own middle, half of w and half of 46.8.
        const float w = edge_len(e) + 24.0f;
        world_sprite(app::res::props::sprite_ref, 20.0f, 20.0f, 600.0f, 26.0f, (x0 + x1) / 2.0f + 9.0f * math_sin(a),
                     (y0 + y1) / 2.0f + 9.0f * math_cos(a), w, 46.8f, w / 2.0f, 23.4f, a, kTintWhite);
    }
    scene_run_end();
}

void scene_floors() {
    const int32_t n = tower::edge_count;
    for (int32_t e = 0; e < n && e < 56; ++e) {
        if (edges::kind[e] != kEdgeFloor) continue;
        const float y = edges::y0[e];
        if (world_rows_visible(y, y + 26.0f) == 0) continue;
        const float a = edge_min_x(e);
        const float b = edge_max_x(e);
        // Dark wood goes down first and the lighter plank over it, leaving a dark rim of 2 units
        // at the top and sides and 8 below.
        world_rect_palette(a - 6.0f, y - 2.0f, b - a + 12.0f, 30.0f, kWood, 1.0f);
        world_rect_palette(a - 4.0f, y, b - a + 8.0f, 20.0f, kWoodLight, 1.0f);
        world_rect(a - 4.0f, y, b - a + 8.0f, 4.0f, 1.0f, 0.9f, 0.75f, 0.35f);
    }
    // The bedding that lines every floor: the sheet's top 12 rows in tiles
    // of up to 256 units, at most 9 per edge and 240 in all.
    if (scene_run_begin(kBeddingRun) == 0) return;
    const int32_t handle = app::res::bedding::sprite_ref;
    for (int32_t e = 0; e < n && e < 56; ++e) {
        if (edges::kind[e] != kEdgeFloor) continue;
        const float y = edges::y0[e];
        if (world_rows_visible(y - 10.0f, y + 10.0f) == 0) continue;
        const float a = edge_min_x(e);
        const float b = edge_max_x(e);
        float x = a;
        // A floor 600 units long gets tiles of 256, 256 and 88. The count is checked before each
        // tile, so a run stops at 240 pushes, below the 256 it was opened for, and later floors
        // then get no bedding.
        for (int32_t k = 0; k < 9 && x < b && scene_run_pushed() < kBeddingStop; ++k) {
            // The same w sets the source and the drawn width, so a short last tile is cut off, not
            // squeezed.
            const float w = math_min(256.0f, b - x);
            world_sprite(handle, 0.0f, 0.0f, w, 12.0f, x, y - 4.0f, w, 12.0f, 0.0f, 0.0f, 0.0f, kTintWhite);
            x = x + 256.0f;
        }
    }
    scene_run_end();
}

void scene_tubes() {
    if (scene_run_begin(kTubeRun) == 0) return;
    const int32_t n = tower::edge_count;
    for (int32_t e = 0; e < n && e < 56 && scene_run_pushed() < kTubeRun; ++e) {
        if (edges::kind[e] != kEdgeTube) continue;
        const float x0 = edges::x0[e];
        const float y0 = edges::y0[e];
        const float y1 = edges::y1[e];
        // The glass reaches 70 units above the upper end and 4 below the lower one: for ends at
        // 300 and 600 it spans 230 to 604, and the 256 unit source is stretched to 374. Only x0 is
        // used, so a tube is drawn upright.
        const float top = math_min(y0, y1) - 70.0f;
        const float bottom = math_max(y0, y1) + 4.0f;
        if (world_rows_visible(top, bottom) == 0) continue;
        world_sprite(app::res::props::sprite_ref, 200.0f, 70.0f, 76.0f, 256.0f, x0 - 38.0f, top, 76.0f, bottom - top,
                     0.0f, 0.0f, 0.0f, kTintGlass);
    }
    scene_run_end();
}
