// The guest ready to draw its scene without a host: a clean state, a tower
// with its toys and colony, a resource set of made-up handles with the real
// grids, and a camera placed by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame_reader.h"
#include "game/rules.h"
#include "gfx.h"
#include "kelvra_guest_abi.h"
#include "sim/sim.h"
#include "state_registry.h"
#include "state_slots.h"
#include "state_table.h"
#include "ui/scene.h"
#include "ui/ui_draw.h"

namespace scenetest {

// Sheet s of the resource set gets the made-up handle kHandleBase + s.
inline constexpr int32_t kHandleBase = 100;
inline constexpr int32_t handle_of(int32_t sheet) { return kHandleBase + sheet; }

inline void zero_state() {
    for (int32_t e = 0; e < kelvra::kSnapshotEntryCount; ++e) {
        const kelvra::SnapshotEntry& entry = kelvra::kSnapshotEntries[e];
        const size_t width = entry.type == kelvra::SlotType::U8 ? 1 : 4;
        std::memset(entry.data, 0, width * entry.count);
    }
}

// Every sheet record as a successful load would leave it.
inline void fake_resources() {
    namespace res = app::res;
    struct Grid {
        int32_t columns, rows, cw, ch;
    };
    const Grid grids[kSheetCount] = {{10, 4, 192, 192}, {10, 4, 192, 192}, {10, 4, 192, 192}, {10, 4, 192, 192},
                                     {10, 4, 192, 192}, {10, 4, 192, 192}, {8, 6, 256, 256},  {8, 6, 256, 256},
                                     {1, 1, 640, 340},  {1, 1, 256, 256},  {10, 2, 128, 128}, {8, 6, 128, 128},
                                     {8, 1, 256, 256},  {1, 1, 1024, 256}};
    for (int32_t i = 0; i < 6; ++i) {
        const Grid& g = grids[i];
        res::part_sheets::sprite_ref[i] = handle_of(kSheetParts0 + i);
        res::part_sheets::width[i] = g.columns * g.cw;
        res::part_sheets::height[i] = g.rows * g.ch;
        res::part_sheets::columns[i] = g.columns;
        res::part_sheets::rows[i] = g.rows;
        res::part_sheets::cell_width[i] = g.cw;
        res::part_sheets::cell_height[i] = g.ch;
    }
    for (int32_t i = 0; i < 2; ++i) {
        const Grid& g = grids[kSheetToys0 + i];
        res::toy_sheets::sprite_ref[i] = handle_of(kSheetToys0 + i);
        res::toy_sheets::width[i] = g.columns * g.cw;
        res::toy_sheets::height[i] = g.rows * g.ch;
        res::toy_sheets::columns[i] = g.columns;
        res::toy_sheets::rows[i] = g.rows;
        res::toy_sheets::cell_width[i] = g.cw;
        res::toy_sheets::cell_height[i] = g.ch;
    }
#define KELVRA_FAKE_SHEET(NS, ID)                              \
    do {                                                       \
        const Grid& g = grids[ID];                             \
        res::NS::sprite_ref = handle_of(ID);                   \
        res::NS::width = g.columns * g.cw;                     \
        res::NS::height = g.rows * g.ch;                       \
        res::NS::columns = g.columns;                          \
        res::NS::rows = g.rows;                                \
        res::NS::cell_width = g.cw;                            \
        res::NS::cell_height = g.ch;                           \
    } while (0)
    KELVRA_FAKE_SHEET(props, kSheetProps);
    KELVRA_FAKE_SHEET(bedding, kSheetBedding);
    KELVRA_FAKE_SHEET(discs, kSheetDiscs);
    KELVRA_FAKE_SHEET(icons, kSheetIcons);
    KELVRA_FAKE_SHEET(walls, kSheetWalls);
    KELVRA_FAKE_SHEET(roof, kSheetRoof);
#undef KELVRA_FAKE_SHEET
    res::ready = 1;
}

// The camera looking at world point (cam_x, cam_y) at this zoom, on a
// 2000 x 900 canvas.
inline void place_camera(float zoom, float cam_x, float cam_y) {
    app::ui::w = 2000.0f;
    app::ui::h = 900.0f;
    app::ui::zoom = zoom;
    app::ui::zoom_target = zoom;
    app::ui::cam_x = cam_x;
    app::ui::cam_y = cam_y;
}

// At zoom 0.35 the 900-pixel canvas spans 2571 world units: the whole
// 2500-unit world with every floor, the roof and the ground.
inline void show_whole_tower() { place_camera(0.35f, -1857.0f, -40.0f); }

// A new game on `floors` floors with `gerbils` gerbils, the title sheet closed.
inline void make_game(int32_t floors, int32_t gerbils) {
    zero_state();
    cfg_defaults();
    rig_setup();
    new_game(2026);
    app::ui::selected = -1;
    app::ui::speed = 1;
    while (app::tower::section_count < floors) {
        app::game::hearts = 100000;
        ASSERT_EQ(build_floor(new_floor_toy()), 1);
    }
    while (app::sim::count < gerbils) {
        app::game::hearts = 100000;
        ASSERT_EQ(adopt_gerbil(), 1);
    }
    app::game::hearts = 10;
    hud_hot_room = -1;
    hud_hot_refill = -1;
    fake_resources();
}

// The whole frame of the render entry: the scene and the interface over it.
inline frame_reader::Frame render_frame() {
    EXPECT_EQ(kelvra_guest_entries.render(), 0);
    return frame_reader::read_frame();
}

// A frame holding the scene alone, as the render entry draws it first.
inline frame_reader::Frame scene_frame() {
    gfx_frame_begin();
    scene(hud_hot_room, hud_hot_refill);
    EXPECT_EQ(gfx_frame_finish(0), 0);
    return frame_reader::read_frame();
}

inline std::vector<uint8_t> snapshot() {
    std::vector<uint8_t> bytes(static_cast<size_t>(kelvra_replay_state_snapshot_size()));
    kelvra_replay_state_snapshot_write(bytes.data(), bytes.size());
    return bytes;
}

// The runs of the frame whose sprites come from sheet `sheet`, in order.
inline std::vector<frame_reader::Run> runs_of(const frame_reader::Frame& f, int32_t sheet) {
    std::vector<frame_reader::Run> out;
    for (const frame_reader::Run& r : f.runs) {
        if (r.count > 0 && f.sprites[static_cast<size_t>(r.first)].handle == handle_of(sheet)) out.push_back(r);
    }
    return out;
}

}  // namespace scenetest
