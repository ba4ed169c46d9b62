// Drawing the toys into the scene's open sprite run. Tunnels and sand baths
// form the front layer, drawn over the gerbils; all other kinds are behind.
#include "sim/sim_internal.h"
#include "ui/camera.h"
#include "ui/world_draw.h"

namespace {

// Props sheet regions: the seesaw's stand and its board.
constexpr float kStandX = 20.0f, kStandY = 70.0f, kStandW = 120.0f, kStandH = 110.0f;
constexpr float kBoardX = 20.0f, kBoardY = 20.0f, kBoardW = 600.0f, kBoardH = 26.0f;

constexpr int32_t kToyCell = 256;     // pixels of one cell of a toy sheet
constexpr int32_t kToyColumns = 8;    // cells per row
constexpr int32_t kFramesPerKind = 12;

int32_t toy_layer(int32_t kind) { return kind == kTunnel || kind == kSandBath ? 1 : 0; }

void draw_seesaw(int32_t t) {
    const int32_t handle = app::res::props::sprite_ref;
    const float x = items::x[t];
    const float pivot_y = items::pivot_y[t];
    const float b = (items::floor_y[t] - pivot_y) / 98.0f;
    world_sprite(handle, kStandX, kStandY, kStandW, kStandH, x, pivot_y, kStandW * b, kStandH * b, 60.0f * b,
                 6.0f * b, 0.0f, kTintWhite);
    const float half = cfg::plank_half;
    world_sprite(handle, kBoardX, kBoardY, kBoardW, kBoardH, x, pivot_y, 2.0f * half, 26.0f, half, 13.0f,
                 items::angle[t], kTintWhite);
}

void draw_toy_cell(int32_t t) {
    const int32_t kind = items::kind[t];
    const int32_t handle = kind < 4 ? app::res::toy_sheets::sprite_ref[0] : app::res::toy_sheets::sprite_ref[1];
    const int32_t cell = toy_cell(t) + kFramesPerKind * (kind % 4);
    const float src_x = static_cast<float>((cell % kToyColumns) * kToyCell);
    const float src_y = static_cast<float>((cell / kToyColumns) * kToyCell);
    const float ts = cfg::toy_scale;
    const float size = 128.0f * ts;
    if (kind == kBall) {
        // The ball turns about its centre, 26 ts above the floor.
        world_sprite(handle, src_x, src_y, kToyCell, kToyCell, items::x[t], items::floor_y[t] - 26.0f * ts, size,
                     size, 64.0f * ts, 90.0f * ts, items::phase[t], kTintWhite);
    } else {
        world_sprite(handle, src_x, src_y, kToyCell, kToyCell, items::x[t], items::floor_y[t], size, size, 64.0f * ts,
                     116.0f * ts, 0.0f, kTintWhite);
    }
}

}  // namespace

int32_t toys_draw(int32_t layer) {
    const int32_t before = scene_run_pushed();
    const int32_t n = toys::count;
    for (int32_t t = 0; t < n && t < 12; ++t) {
        const int32_t kind = items::kind[t];
        if (kind < 0 || kind > 7 || toy_layer(kind) != layer) continue;
        const float fy = items::floor_y[t];
        if (world_rows_visible(fy - 200.0f, fy) == 0) continue;
        if (kind == kSeesaw) {
            draw_seesaw(t);
        } else {
            draw_toy_cell(t);
        }
    }
    return scene_run_pushed() - before;
}
