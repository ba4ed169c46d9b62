// The living part of the scene: the toys in their two layers and, between
// them, the gerbils with their ground marks.
#include "sim/sim.h"
#include "state_slots.h"
#include "ui/camera.h"
#include "ui/scene_layers.h"
#include "ui/ui_draw.h"
#include "ui/world_draw.h"

namespace sim = app::sim;

namespace {

constexpr int32_t kToyRun = 24;
constexpr int32_t kModeClimb = 3;
constexpr int32_t kGroundFlat = 2;

// The shadow under a gerbil and, for the selected one, the ring around it.
void ground_mark(int32_t g) {
    const float ground = sim::ground_kind[g] == kGroundFlat ? sim::ground_a[g] : sim::cy[g];
    const ScreenPoint p = world_to_screen(sim::cx[g], ground);
    const float z = app::ui::zoom;
    if (g == app::ui::selected) {
        draw_sheet_cell(kSheetDiscs, 5, p.x - 64.0f * z, p.y - 11.0f * z, 128.0f * z, 22.0f * z, 230);
    }
    draw_sheet_cell(kSheetDiscs, 2, p.x - 48.0f * z, p.y - 7.0f * z, 96.0f * z, 14.0f * z, 50);
}

}  // namespace

void scene_toys(int32_t layer) {
    if (scene_run_begin(kToyRun) == 0) return;
    toys_draw(layer);
    scene_run_end();
}

void scene_gerbils() {
    const int32_t n = sim::count;
    for (int32_t g = 0; g < n && g < 6; ++g) {
        if (gerbil_drawn(g) == 0 || sim::mode[g] == kModeClimb) continue;
        ground_mark(g);
    }
    for (int32_t g = 0; g < n && g < 6; ++g) gerbil_draw(g);
}
