// The scene read back from the render command buffer after `render`: what
// each layer writes, in which order, how much, and what it leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../temp_data_home.h"
#include "scene_fixture.h"
#include "ui/scene.h"
#include "ui/world_anchors.h"

namespace {

using frame_reader::Frame;
using frame_reader::Rect;
using SpriteRun = frame_reader::Run;
using frame_reader::Sprite;
using scenetest::handle_of;
using scenetest::runs_of;

namespace sim = app::sim;
namespace items = app::toys::items;
namespace bubbles = app::game::bubbles;

constexpr double kPi = 3.14159265358979323846;

class Scene : public ::testing::Test {
protected:
    void SetUp() override {
        registry_reset();
        kelvra_guest_entries.register_state();
    }
    void TearDown() override { registry_reset(); }

    // Eight floors holding the eight toy kinds (room r holds kind r), six
    // gerbils, every bubble gone and the whole tower on screen.
    static void eight_kinds() {
        scenetest::make_game(8, 6);
        for (int32_t r = 0; r < 8; ++r) toy_swap(r, r);
        for (int32_t s = 0; s < 16; ++s) bubbles::active[s] = 0;
        scenetest::show_whole_tower();
    }

    // Gerbil g standing still on the floor of room r at x, facing right.
    static void stand(int32_t g, int32_t r, float x) {
        sim::mode[g] = 0;
        sim::cx[g] = x;
        sim::cy[g] = floor_y(r);
        sim::facing[g] = 1.0f;
        sim::front[g] = 0.0f;
        sim::ground_kind[g] = 0;
    }

    // Every gerbil but `keep` taken off the screen (napping, with no toy).
    static void only_gerbil(int32_t keep) {
        for (int32_t g = 0; g < sim::count; ++g) {
            if (g == keep) continue;
            sim::mode[g] = 5;
            sim::goal_toy[g] = -1;
        }
    }
};

bool near(float a, double b, double tol = 1e-3) { return std::fabs(static_cast<double>(a) - b) <= tol; }

// The index in f.runs of the first run holding a sprite from this sheet whose
// source origin is (src_x, src_y); -1 when none.
int32_t run_with_cell(const Frame& f, int32_t sheet, float src_x, float src_y) {
    for (size_t r = 0; r < f.runs.size(); ++r) {
        const SpriteRun& run = f.runs[r];
        for (int32_t i = run.first; i < run.first + run.count; ++i) {
            const Sprite& s = f.sprites[static_cast<size_t>(i)];
            if (s.handle == handle_of(sheet) && s.src_x == src_x && s.src_y == src_y) return static_cast<int32_t>(r);
        }
    }
    return -1;
}

// The position in the order list of run r / rectangle k.
int32_t order_of(const Frame& f, int32_t kind, int32_t index) {
    for (size_t n = 0; n < f.order.size(); ++n) {
        if (f.order[n].kind == kind && f.order[n].index == index) return static_cast<int32_t>(n);
    }
    return -1;
}

int32_t count_rects(const Frame& f, float r, float g, float b, float a) {
    int32_t n = 0;
    for (const Rect& rect : f.rects) n += rect.r == r && rect.g == g && rect.b == b && rect.a == a ? 1 : 0;
    return n;
}

// Sprites drawn from the discs sheet's cell `cell` (10 x 2 cells of 128).
int32_t count_disc_cells(const Frame& f, int32_t cell) {
    int32_t n = 0;
    for (const Sprite& s : f.sprites) {
        n += s.handle == handle_of(kSheetDiscs) && s.src_x == static_cast<float>((cell % 10) * 128) &&
                     s.src_y == static_cast<float>((cell / 10) * 128)
                 ? 1
                 : 0;
    }
    return n;
}

// Centre of the heart icons (icon 0 of style 2: cell 32 of the 8-wide icons
// sheet, at (0, 512)) drawn in the frame.
std::vector<Sprite> hearts(const Frame& f) {
    std::vector<Sprite> out;
    for (const Sprite& s : f.sprites) {
        if (s.handle == handle_of(kSheetIcons) && s.src_x == 0.0f && s.src_y == 512.0f) out.push_back(s);
    }
    return out;
}

}  // namespace

TEST_F(Scene, WithoutTheResourceSetOnlyTheClearColourIsDrawn) {
    eight_kinds();
    app::res::ready = 0;
    const Frame f = scenetest::render_frame();
    EXPECT_EQ(gfx_cmd_i32[gfx_layout::kHeaderFlags], gfx_layout::kFlagClear | gfx_layout::kFlagComplete);
    ASSERT_TRUE(f.has_clear);
    EXPECT_EQ(f.clear[0], 0.8f);
    EXPECT_EQ(f.clear[1], 0.9f);
    EXPECT_EQ(f.clear[2], 0.97f);
    EXPECT_EQ(f.clear[3], 1.0f);
    EXPECT_TRUE(f.order.empty());
    EXPECT_EQ(f.dropped, 0);
}

namespace {

// One drawn item as numbers, to compare frames item by item.
std::vector<double> item_values(const Frame& f, const frame_reader::Item& item) {
    std::vector<double> v = {static_cast<double>(item.kind)};
    if (item.kind == gfx_layout::kKindRect) {
        const Rect& r = f.rects[static_cast<size_t>(item.index)];
        v.insert(v.end(), {r.x, r.y, r.w, r.h, r.r, r.g, r.b, r.a});
    } else if (item.kind == gfx_layout::kKindRun) {
        const SpriteRun& run = f.runs[static_cast<size_t>(item.index)];
        for (int32_t i = run.first; i < run.first + run.count; ++i) {
            const Sprite& s = f.sprites[static_cast<size_t>(i)];
            v.insert(v.end(), {static_cast<double>(s.handle), static_cast<double>(s.tint), s.x, s.y, s.w, s.h, s.src_x,
                               s.src_y, s.src_w, s.src_h, s.pivot_x, s.pivot_y, s.scale_x, s.scale_y, s.rotation});
        }
    } else if (item.kind == gfx_layout::kKindText) {
        const frame_reader::Text& t = f.texts[static_cast<size_t>(item.index)];
        for (char c : t.bytes) v.push_back(c);
        v.insert(v.end(), {static_cast<double>(t.font), t.x, t.y, t.r, t.g, t.b, t.a});
    }
    return v;
}

}  // namespace

// The render entry begins with the scene, item for item; whatever the
// interface draws comes after it.
TEST_F(Scene, TheRenderEntryDrawsTheSceneFirst) {
    eight_kinds();
    app::ui::selected = 1;
    for (int32_t step = 0; step < 600; ++step) game_sim_step();
    const Frame alone = scenetest::scene_frame();
    const Frame whole = scenetest::render_frame();
    EXPECT_EQ(gfx_cmd_i32[gfx_layout::kHeaderFlags], gfx_layout::kFlagClear | gfx_layout::kFlagComplete);
    ASSERT_TRUE(whole.has_clear);
    EXPECT_EQ(whole.clear[0], 0.8f);
    EXPECT_EQ(whole.clear[2], 0.97f);
    ASSERT_GT(alone.order.size(), 100u);
    ASSERT_GE(whole.order.size(), alone.order.size());
    for (size_t n = 0; n < alone.order.size(); ++n) {
        ASSERT_EQ(item_values(alone, alone.order[n]), item_values(whole, whole.order[n])) << "item " << n;
    }
}

TEST_F(Scene, EightRoomsOnScreenFillEveryLayerToItsCount) {
    eight_kinds();
    const Frame f = scenetest::scene_frame();
    EXPECT_EQ(gfx_cmd_i32[gfx_layout::kHeaderFlags], gfx_layout::kFlagClear | gfx_layout::kFlagComplete);
    EXPECT_EQ(f.dropped, 0);
    EXPECT_EQ(app::res::writer::token, 0);

    // Wall tiles: 8 visible rooms x 2 rows x 8 tiles, in one run.
    const std::vector<SpriteRun> walls = runs_of(f, kSheetWalls);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0].count, 8 * 16);
    // Sky: six bands; then per room two ceiling shades and a floor strip.
    int32_t sky = 0;
    for (int32_t i = 0; i < 6; ++i) {
        sky += count_rects(f, 0.62f + 0.03f * static_cast<float>(i), 0.8f + 0.018f * static_cast<float>(i), 0.95f,
                           1.0f);
    }
    EXPECT_EQ(sky, 6);
    EXPECT_EQ(count_rects(f, 0.25f, 0.15f, 0.08f, 0.1f), 16);
    const PaletteColour strip = palette_colour(10);
    EXPECT_EQ(count_rects(f, strip.r, strip.g, strip.b, 0.9f), 8);

    // The tower's 29 floor edges (3 on floor 0, 4 on each of floors 1..6,
    // 2 on the top floor) carry 9 + 6 x 8 + 6 = 63 bedding tiles of at most
    // 256 units, well under the stop at 240.
    const std::vector<SpriteRun> bedding = runs_of(f, kSheetBedding);
    ASSERT_EQ(bedding.size(), 1u);
    EXPECT_EQ(bedding[0].count, 63);
    EXPECT_EQ(count_rects(f, 1.0f, 0.9f, 0.75f, 0.35f), 29);  // each floor's top highlight

    // Props: 7 ramps before the toys and 7 tubes after the gerbils.
    const std::vector<SpriteRun> props = runs_of(f, kSheetProps);
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(props[0].count, 7);
    EXPECT_EQ(props[1].count, 7);
    // Toys behind: the wheel first, 5 one-sprite kinds and the seesaw's stand
    // and board from the props sheet; in front: the tunnel and the sand bath.
    const std::vector<SpriteRun> behind = runs_of(f, kSheetToys0);
    ASSERT_EQ(behind.size(), 2u);
    EXPECT_EQ(behind[0].count, 7);
    int32_t seesaw = 0;
    for (int32_t i = behind[0].first; i < behind[0].first + behind[0].count; ++i) {
        seesaw += f.sprites[static_cast<size_t>(i)].handle == handle_of(kSheetProps) ? 1 : 0;
    }
    EXPECT_EQ(seesaw, 2);
    EXPECT_EQ(behind[1].count, 2);  // the tunnel (first sheet), then the sand bath

    // Gerbils: one run each, 34 sprites from the side, 8 from the front.
    int32_t gerbil_runs = 0;
    for (const SpriteRun& r : f.runs) {
        const int32_t h = f.sprites[static_cast<size_t>(r.first)].handle;
        if (h < handle_of(kSheetParts0) || h > handle_of(kSheetParts0 + 5)) continue;
        ++gerbil_runs;
        EXPECT_TRUE(r.count == 34 || r.count == 8) << r.count;
    }
    int32_t drawn = 0;
    for (int32_t g = 0; g < 6; ++g) drawn += gerbil_drawn(g);
    EXPECT_EQ(gerbil_runs, drawn);
    EXPECT_GT(drawn, 0);
    // A sign per room, with the kind's name.
    int32_t names = 0;
    for (const frame_reader::Text& t : f.texts) {
        for (const char* kind : {"Wheel", "Tunnel", "Chew block", "Hut", "Ball", "Sand bath", "Seed dish", "Seesaw"}) {
            names += t.bytes == kind ? 1 : 0;
        }
    }
    EXPECT_EQ(names, 8);
}

TEST_F(Scene, LayersComeInTheirOrder) {
    eight_kinds();
    stand(0, 2, 600.0f);  // a gerbil on screen, away from the toys
    const Frame f = scenetest::scene_frame();
    auto first_run = [&](int32_t sheet) {
        for (size_t r = 0; r < f.runs.size(); ++r) {
            if (f.sprites[static_cast<size_t>(f.runs[r].first)].handle == handle_of(sheet)) {
                return order_of(f, gfx_layout::kKindRun, static_cast<int32_t>(r));
            }
        }
        return -1;
    };
    auto first_rect = [&](float r, float g, float b, float a) {
        for (size_t k = 0; k < f.rects.size(); ++k) {
            const Rect& x = f.rects[k];
            if (x.r == r && x.g == g && x.b == b && x.a == a) {
                return order_of(f, gfx_layout::kKindRect, static_cast<int32_t>(k));
            }
        }
        return -1;
    };
    const int32_t sky = first_rect(0.62f, 0.8f, 0.95f, 1.0f);
    const int32_t roof = first_run(kSheetRoof);
    const int32_t walls = first_run(kSheetWalls);
    const int32_t shade = first_rect(0.25f, 0.15f, 0.08f, 0.1f);
    const int32_t grass = first_rect(0.42f, 0.7f, 0.36f, 1.0f);
    const int32_t ramps = first_run(kSheetProps);
    const int32_t floor_top = first_rect(1.0f, 0.9f, 0.75f, 0.35f);
    const int32_t bedding = first_run(kSheetBedding);
    const int32_t toys_behind = first_run(kSheetToys0);
    const int32_t mark = first_run(kSheetDiscs);
    int32_t gerbil = -1;
    for (int32_t look = 0; look < 6 && gerbil < 0; ++look) gerbil = first_run(kSheetParts0 + look);
    const std::vector<int32_t> in_order = {sky, roof, walls, shade, grass, ramps, floor_top, bedding, toys_behind, mark,
                                           gerbil};
    for (size_t i = 0; i < in_order.size(); ++i) {
        ASSERT_GE(in_order[i], 0) << "layer " << i << " missing";
        if (i > 0) {
            EXPECT_LT(in_order[i - 1], in_order[i]) << "layer " << i;
        }
    }
    // The tubes are the last props run; they come after the gerbil, and the
    // signs' texts after them.
    const std::vector<SpriteRun> props = runs_of(f, kSheetProps);
    int32_t tubes = -1;
    for (size_t r = 0; r < f.runs.size(); ++r) {
        if (f.runs[r].first == props.back().first) tubes = order_of(f, gfx_layout::kKindRun, static_cast<int32_t>(r));
    }
    EXPECT_LT(gerbil, tubes);
    ASSERT_FALSE(f.texts.empty());
    EXPECT_LT(tubes, order_of(f, gfx_layout::kKindText, 0));
}

TEST_F(Scene, SandBathAndTunnelCoverTheGerbilInThemTheWheelStaysBehind) {
    eight_kinds();
    only_gerbil(-1);
    stand(0, 0, 1000.0f);  // in the wheel's room, at the wheel
    stand(1, 5, 1000.0f);  // in the sand bath
    stand(2, 1, 1000.0f);  // in the tunnel
    const Frame f = scenetest::scene_frame();
    // Wheel: kind 0, variant 0, frame 0: cell 0 of the first toy sheet.
    // Sand bath: kind 5, variant 1: cell 4 + 12 = 16 of the second, at (0, 512).
    // Tunnel: kind 1, variant 2: cell 8 + 12 = 20 of the first, at (1024, 512).
    const int32_t wheel = run_with_cell(f, kSheetToys0, 0.0f, 0.0f);
    const int32_t sand = run_with_cell(f, kSheetToys1, 0.0f, 512.0f);
    const int32_t tunnel = run_with_cell(f, kSheetToys0, 1024.0f, 512.0f);
    ASSERT_GE(wheel, 0);
    ASSERT_GE(sand, 0);
    ASSERT_GE(tunnel, 0);
    EXPECT_EQ(sand, tunnel);  // one run for the front layer
    std::vector<int32_t> bodies;
    for (size_t r = 0; r < f.runs.size(); ++r) {
        const int32_t h = f.sprites[static_cast<size_t>(f.runs[r].first)].handle;
        if (h >= handle_of(kSheetParts0) && h <= handle_of(kSheetParts0 + 5)) bodies.push_back(static_cast<int32_t>(r));
    }
    ASSERT_EQ(bodies.size(), 3u);
    for (int32_t body : bodies) {
        EXPECT_LT(order_of(f, gfx_layout::kKindRun, wheel), order_of(f, gfx_layout::kKindRun, body));
        EXPECT_LT(order_of(f, gfx_layout::kKindRun, body), order_of(f, gfx_layout::kKindRun, sand));
    }
    // The front toy is placed with its pivot (64 ts, 116 ts) on the floor at
    // x = 1000: ts = 1.3, zoom 0.35.
    const Sprite& s = f.sprites[static_cast<size_t>(f.runs[static_cast<size_t>(sand)].first) + 1];
    const double z = 0.35;
    EXPECT_TRUE(near(s.w, 128 * 1.3));
    EXPECT_TRUE(near(s.x + s.pivot_x, (1000.0 - app::ui::cam_x) * z));
    EXPECT_TRUE(near(s.y + s.pivot_y, (floor_y(5) - app::ui::cam_y) * z, 2e-3));
    EXPECT_TRUE(near(s.pivot_y, 116 * 1.3));
    EXPECT_FLOAT_EQ(s.scale_x, 0.35f);
}

TEST_F(Scene, WallTilesOverlapByOneUnitWithANarrowLastTileAndAShortSecondRow) {
    eight_kinds();
    scenetest::place_camera(1.0f, 0.0f, floor_y(1) - 450.0f);  // room 1 in the middle
    const Frame f = scenetest::scene_frame();
    const std::vector<SpriteRun> walls = runs_of(f, kSheetWalls);
    ASSERT_EQ(walls.size(), 1u);
    // Rooms 0, 1 and 2 touch the canvas: 48 tiles, room by room.
    ASSERT_EQ(walls[0].count, 48);
    for (int32_t k = 0; k < 48; ++k) {
        const Sprite& s = f.sprites[static_cast<size_t>(walls[0].first + k)];
        const int32_t room = k / 16;
        const int32_t row = (k / 8) % 2;
        const int32_t j = k % 8;
        const float w = j == 7 ? 120.0f : 256.0f;
        const float h = row == 0 ? 256.0f : 44.0f;
        SCOPED_TRACE(k);
        EXPECT_EQ(s.src_x, static_cast<float>(room * 256));  // room r uses cell r mod 8
        EXPECT_EQ(s.src_y, 0.0f);
        EXPECT_EQ(s.src_w, w);
        EXPECT_EQ(s.src_h, h);
        EXPECT_EQ(s.w, w + 1.0f);
        EXPECT_EQ(s.h, h + 1.0f);
        EXPECT_EQ(s.x, 44.0f + 256.0f * static_cast<float>(j));
        const float top = floor_y(room) - (row == 0 ? 300.0f : 44.0f);
        EXPECT_EQ(s.y, top - app::ui::cam_y);
        EXPECT_EQ(s.pivot_x, 0.0f);
        EXPECT_EQ(s.scale_x, 1.0f);
    }
    // Only the three visible rooms get their shade and strip.
    EXPECT_EQ(count_rects(f, 0.25f, 0.15f, 0.08f, 0.1f), 6);
}

TEST_F(Scene, BeddingStopsAtTwoHundredAndFortyTiles) {
    eight_kinds();
    scenetest::place_camera(1.0f, 0.0f, 1640.0f);
    // 56 floor edges of 2400 units on the bottom floor: 9 tiles each, 504 in all.
    app::tower::edge_count = 56;
    for (int32_t e = 0; e < 56; ++e) {
        app::tower::edges::kind[e] = 0;
        app::tower::edges::x0[e] = 0.0f;
        app::tower::edges::x1[e] = 2400.0f;
        app::tower::edges::y0[e] = floor_y(0);
        app::tower::edges::y1[e] = floor_y(0);
    }
    const Frame f = scenetest::scene_frame();
    const std::vector<SpriteRun> bedding = runs_of(f, kSheetBedding);
    ASSERT_EQ(bedding.size(), 1u);
    EXPECT_EQ(bedding[0].count, 240);
    // The tiles of one edge: eight of 256 and a ninth of 256 (x < 2400), at
    // x = 0, 256, ... and 4 above the floor line.
    for (int32_t k = 0; k < 9; ++k) {
        const Sprite& s = f.sprites[static_cast<size_t>(bedding[0].first + k)];
        EXPECT_EQ(s.x, 256.0f * static_cast<float>(k));
        EXPECT_EQ(s.w, 256.0f);
        EXPECT_EQ(s.src_h, 12.0f);
        EXPECT_EQ(s.y, floor_y(0) - 4.0f - 1640.0f);
    }
    EXPECT_EQ(f.dropped, 0);
}

TEST_F(Scene, ShortFloorEdgesGetNarrowBeddingTiles) {
    eight_kinds();
    scenetest::place_camera(1.0f, 0.0f, 1640.0f);
    const Frame f = scenetest::scene_frame();
    const std::vector<SpriteRun> bedding = runs_of(f, kSheetBedding);
    ASSERT_EQ(bedding.size(), 1u);
    // Floor 0: 60..1300 (four of 256, one of 216), 1300..1900 (256, 256, 88), 1900..1940 (40).
    const float widths[] = {256, 256, 256, 256, 216, 256, 256, 88, 40};
    const float xs[] = {60, 316, 572, 828, 1084, 1300, 1556, 1812, 1900};
    ASSERT_GE(bedding[0].count, 9);
    for (int32_t k = 0; k < 9; ++k) {
        const Sprite& s = f.sprites[static_cast<size_t>(bedding[0].first + k)];
        EXPECT_EQ(s.w, widths[k]) << k;
        EXPECT_EQ(s.src_w, widths[k]) << k;
        EXPECT_EQ(s.x, xs[k]) << k;
    }
}

TEST_F(Scene, ARefusedRunSkipsOnlyItsLayer) {
    eight_kinds();
    only_gerbil(0);
    stand(0, 2, 600.0f);
    // A frame already holding 4000 sprites: the walls (128) and the bedding
    // (256) no longer fit; the roof (1), ramps (8) and toys (24) still do.
    gfx_frame_begin();
    const int32_t token = gfx_sprite_run_begin(4000, -1, 0, 0, 0, 0, 0);
    ASSERT_GT(token, 0);
    for (int32_t i = 0; i < 4000; ++i) {
        ASSERT_EQ(gfx_sprite_push(token, 1, -1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0), 1);
    }
    ASSERT_EQ(gfx_sprite_run_end(token, 4000), 1);
    scene(-1, -1);
    EXPECT_EQ(app::res::writer::token, 0);
    ASSERT_EQ(gfx_frame_finish(0), 0);
    const Frame f = frame_reader::read_frame();
    EXPECT_TRUE(runs_of(f, kSheetWalls).empty());
    EXPECT_TRUE(runs_of(f, kSheetBedding).empty());
    EXPECT_EQ(count_rects(f, 0.25f, 0.15f, 0.08f, 0.1f), 0);  // the walls' shading went with them
    EXPECT_EQ(runs_of(f, kSheetRoof).size(), 1u);
    EXPECT_EQ(runs_of(f, kSheetProps).size(), 2u);  // ramps and tubes
    EXPECT_EQ(count_rects(f, 0.42f, 0.7f, 0.36f, 1.0f), 1);  // the grass
    EXPECT_EQ(count_rects(f, 1.0f, 0.9f, 0.75f, 0.35f), 29);  // the floors themselves
    EXPECT_GE(gfx_cmd_i32[gfx_layout::kHeaderInstancesDropped], 128 + 256);
    EXPECT_GE(gfx_cmd_i32[gfx_layout::kHeaderRunsDropped], 2);
}

TEST_F(Scene, RampsAndTubesFollowTheirEdges) {
    scenetest::make_game(3, 2);
    only_gerbil(-1);
    scenetest::place_camera(1.0f, 0.0f, 1640.0f);
    const Frame f = scenetest::scene_frame();
    const std::vector<SpriteRun> props = runs_of(f, kSheetProps);
    ASSERT_EQ(props.size(), 2u);  // no seesaw in the three starting rooms
    // Floor 0's ramp runs from its node at (1900, 2440) up to floor 1's node
    // at (1340, 2140); floor 1's from (100, 2140) to floor 2's at (660, 1840).
    struct Edge {
        double x0, y0, x1, y1;
    };
    const Edge ramps[] = {{1900, 2440, 1340, 2140}, {100, 2140, 660, 1840}};
    ASSERT_EQ(props[0].count, 2);
    for (int32_t k = 0; k < 2; ++k) {
        const Edge& e = ramps[k];
        const Sprite& s = f.sprites[static_cast<size_t>(props[0].first + k)];
        const double a = std::atan2(e.y1 - e.y0, e.x1 - e.x0) * 180.0 / kPi;
        const double len = std::hypot(e.x1 - e.x0, e.y1 - e.y0);
        const double cx = (e.x0 + e.x1) / 2 + 9 * std::sin(a * kPi / 180);
        const double cy = (e.y0 + e.y1) / 2 + 9 * std::cos(a * kPi / 180) - 1640.0;
        SCOPED_TRACE(k);
        EXPECT_TRUE(near(s.rotation, a, 0.01));
        EXPECT_TRUE(near(s.w, len + 24, 0.01));
        EXPECT_TRUE(near(s.h, 46.8));
        EXPECT_TRUE(near(s.pivot_x, (len + 24) / 2, 0.01));
        EXPECT_TRUE(near(s.pivot_y, 23.4));
        EXPECT_TRUE(near(s.x + s.pivot_x, cx, 0.02));
        EXPECT_TRUE(near(s.y + s.pivot_y, cy, 0.02));
        EXPECT_EQ(s.src_x, 20.0f);
        EXPECT_EQ(s.src_w, 600.0f);
        EXPECT_EQ(s.tint, -1);
    }
    // The tubes: floor 0's at x = 1300 from 2440 to 2140 and floor 1's at
    // x = 700 from 2140 to 1840, each 70 above its top and 4 below its foot.
    ASSERT_EQ(props[1].count, 2);
    const double tube_x[] = {1300, 700};
    const double tube_top[] = {2140 - 70, 1840 - 70};
    for (int32_t k = 0; k < 2; ++k) {
        const Sprite& s = f.sprites[static_cast<size_t>(props[1].first + k)];
        SCOPED_TRACE(k);
        EXPECT_EQ(s.tint, static_cast<int32_t>(0xD8F0FFB0u));
        EXPECT_TRUE(near(s.x, tube_x[k] - 38));
        EXPECT_TRUE(near(s.y, tube_top[k] - 1640.0));
        EXPECT_TRUE(near(s.w, 76));
        EXPECT_TRUE(near(s.h, 300 + 70 + 4));
        EXPECT_EQ(s.src_x, 200.0f);
        EXPECT_EQ(s.src_y, 70.0f);
        EXPECT_EQ(s.src_h, 256.0f);
    }
}

TEST_F(Scene, ANappingGerbilHasZzzOverItsToyInsteadOfAMarkBodyOrTag) {
    eight_kinds();
    only_gerbil(-1);
    stand(1, 3, 700.0f);  // awake, in the hut's room
    sim::mode[0] = 5;
    sim::goal_toy[0] = 3;  // napping in the hut
    sim::cx[0] = 1000.0f;
    sim::cy[0] = floor_y(3);
    app::ui::selected = 0;
    app::sim::tick = 10;
    const Frame f = scenetest::scene_frame();
    // One body and one shadow: gerbil 1's. No selection ring, no name tag.
    int32_t bodies = 0;
    for (const SpriteRun& r : f.runs) {
        const int32_t h = f.sprites[static_cast<size_t>(r.first)].handle;
        bodies += h >= handle_of(kSheetParts0) && h <= handle_of(kSheetParts0 + 5) ? 1 : 0;
    }
    EXPECT_EQ(bodies, 1);
    EXPECT_EQ(count_disc_cells(f, 2), 1);
    EXPECT_EQ(count_disc_cells(f, 5), 0);
    int32_t zzz = 0;
    for (const frame_reader::Text& t : f.texts) {
        EXPECT_NE(t.bytes, "Suscuit");
        if (t.bytes != "Zzz") continue;
        ++zzz;
        // At the toy's screen x (gerbil 0: no offset), 180 units above the
        // floor, bobbing by 8 sin(4 x 10 + 0) pixels; font_label, colour 8.
        EXPECT_TRUE(near(t.x, (1000.0 - app::ui::cam_x) * 0.35, 1e-3));
        const double y = (floor_y(3) - 180.0 - app::ui::cam_y) * 0.35 + 8 * std::sin(40 * kPi / 180);
        EXPECT_TRUE(near(t.y, y, 2e-3)) << t.y << " " << y;
        const PaletteColour purple = palette_colour(8);
        EXPECT_EQ(t.r, purple.r);
        EXPECT_EQ(t.b, purple.b);
        EXPECT_EQ(t.font, app::res::font_label);
    }
    EXPECT_EQ(zzz, 1);
}

TEST_F(Scene, TheSelectedGerbilHasARingAndANameTag) {
    eight_kinds();
    only_gerbil(2);
    stand(2, 1, 600.0f);
    app::ui::selected = 2;
    const Frame f = scenetest::scene_frame();
    EXPECT_EQ(count_disc_cells(f, 2), 1);  // the shadow
    bool tag = false;
    for (const frame_reader::Text& t : f.texts) tag = tag || t.bytes == "Bibby";
    EXPECT_TRUE(tag);
    // The ring: 128 z by 22 z centred on the gerbil's ground point, at alpha
    // 230 (the name tag's yellow corners are opaque).
    int32_t rings = 0;
    for (const Sprite& s : f.sprites) {
        if (s.handle != handle_of(kSheetDiscs) || s.src_x != 5 * 128.0f || s.tint != 230 - 256) continue;
        ++rings;
        EXPECT_TRUE(near(s.x + s.w / 2, (600.0 - app::ui::cam_x) * 0.35));
        EXPECT_TRUE(near(s.y + s.h / 2, (floor_y(1) - app::ui::cam_y) * 0.35, 2e-3));
        EXPECT_TRUE(near(s.w, 128 * 0.35));
        EXPECT_TRUE(near(s.h, 22 * 0.35));
    }
    EXPECT_EQ(rings, 1);
}

TEST_F(Scene, ABubbleBlinksInItsLastHundredAndFiftySteps) {
    eight_kinds();
    only_gerbil(-1);
    const struct {
        int32_t left;
        bool shown;
    } cases[] = {{200, true}, {160, true}, {151, true}, {150, false}, {149, true},
                 {140, true}, {139, false}, {10, false}, {9, true},    {1, true}};
    for (const auto& c : cases) {
        bubbles::active[0] = 1;
        bubbles::fly[0] = 0;
        bubbles::x[0] = 1000.0f;
        bubbles::y[0] = floor_y(2) - 150.0f;
        bubbles::value[0] = 3;
        bubbles::age[0] = app::cfg::bubble_life - c.left;
        const Frame f = scenetest::scene_frame();
        EXPECT_EQ(count_disc_cells(f, 1), c.shown ? 1 : 0) << c.left << " steps left";
        EXPECT_EQ(hearts(f).size(), c.shown ? 1u : 0u) << c.left << " steps left";
    }
}

TEST_F(Scene, ALiveBubbleIsAWhiteDiscWithAHeartAndItsValue) {
    eight_kinds();
    only_gerbil(-1);
    bubbles::active[4] = 1;
    bubbles::x[4] = 1000.0f;
    bubbles::y[4] = floor_y(2) - 150.0f;
    bubbles::value[4] = 12;
    bubbles::age[4] = 30;  // grown: 108 pixels across
    const Frame f = scenetest::scene_frame();
    const ScreenPoint p = bubble_screen_pos(4);
    std::vector<Sprite> discs;
    for (const Sprite& s : f.sprites) {
        if (s.handle == handle_of(kSheetDiscs) && s.src_x == 128.0f && s.src_y == 0.0f) discs.push_back(s);
    }
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_TRUE(near(discs[0].w, 108));
    EXPECT_TRUE(near(discs[0].x, p.x - 54));
    EXPECT_TRUE(near(discs[0].y, p.y - 54));
    EXPECT_EQ(discs[0].tint, 215 - 256);
    const std::vector<Sprite> h = hearts(f);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_TRUE(near(h[0].w, 0.78 * 108));
    EXPECT_TRUE(near(h[0].y + h[0].h / 2, p.y - 2));
    std::string label;
    for (const frame_reader::Text& t : f.texts) {
        if (t.y == p.y - 22.0f) label += t.bytes;
    }
    EXPECT_EQ(label, "+12");
}

TEST_F(Scene, AFlyingBubbleArcsEightyPixelsAboveTheStraightPathHalfway) {
    eight_kinds();
    only_gerbil(-1);
    bubbles::active[0] = 1;
    bubbles::x[0] = 1400.0f;
    bubbles::y[0] = floor_y(1) - 150.0f;
    bubbles::value[0] = 3;
    bubbles::age[0] = 100;
    const ScreenPoint p = world_to_screen(1400.0f, floor_y(1) - 150.0f);
    const struct {
        int32_t fly;
        double t;
    } cases[] = {{40, 0.0}, {20, 0.5}, {10, 0.75}, {1, 0.975}};
    for (const auto& c : cases) {
        bubbles::fly[0] = c.fly;
        const Frame f = scenetest::scene_frame();
        EXPECT_EQ(count_disc_cells(f, 1), 0);
        const std::vector<Sprite> h = hearts(f);
        ASSERT_EQ(h.size(), 1u);
        const double q = c.t * c.t;
        const double straight_x = p.x + (70.0 - p.x) * q;
        const double straight_y = p.y + (66.0 - p.y) * q;
        const double rise = 80.0 * std::sin(c.t * kPi);
        SCOPED_TRACE(c.fly);
        EXPECT_TRUE(near(h[0].x + h[0].w / 2, straight_x, 2e-3));
        EXPECT_TRUE(near(h[0].y + h[0].h / 2, straight_y - rise, 2e-2));
        EXPECT_TRUE(near(h[0].w, 70.0 - 26.0 * c.t, 1e-4));
        if (c.fly == 20) {
            EXPECT_NEAR(straight_y - (h[0].y + h[0].h / 2), 80.0, 2e-2);
        }
    }
}

TEST_F(Scene, EmptyToysGetAPulsingRefillButtonPressedWhenHot) {
    eight_kinds();
    only_gerbil(-1);
    // Room 6 holds the seed dish, room 2 the chew block: both emptied.
    items::state[6] = 3;
    items::state[2] = 3;
    app::sim::tick = 15;  // sin(90): the button at its largest, 92 x 1.06
    hud_hot_refill = 2;
    const Frame f = scenetest::scene_frame();
    std::vector<Sprite> faces;  // yellow discs (palette 5) of diameter b
    for (const Sprite& s : f.sprites) {
        if (s.handle == handle_of(kSheetDiscs) && s.src_x == 5 * 128.0f && s.src_y == 0.0f) faces.push_back(s);
    }
    ASSERT_EQ(faces.size(), 2u);
    const double b = 92 * 1.06;
    const ScreenPoint hot = refill_centre(2);
    const ScreenPoint cold = refill_centre(6);
    EXPECT_TRUE(near(faces[0].w, b, 1e-3));
    EXPECT_TRUE(near(faces[0].y + faces[0].h / 2, hot.y + 4.0, 1e-3));  // pressed
    EXPECT_TRUE(near(faces[1].y + faces[1].h / 2, cold.y, 1e-3));
    // The refill icon (icon 1, style 0 at (128, 0)), 0.6 b.
    int32_t icons = 0;
    for (const Sprite& s : f.sprites) {
        if (s.handle != handle_of(kSheetIcons) || s.src_x != 128.0f || s.src_y != 0.0f) continue;
        ++icons;
        EXPECT_TRUE(near(s.w, 0.6 * b, 1e-3));
    }
    EXPECT_EQ(icons, 2);
}

TEST_F(Scene, TheHotRoomsSignIsYellow) {
    eight_kinds();
    only_gerbil(-1);
    scenetest::place_camera(1.0f, 0.0f, 1640.0f);
    hud_hot_room = 1;
    const Frame f = scenetest::scene_frame();
    // Each sign's face: a rounded rectangle whose middle is w - 2r wide.
    const PaletteColour yellow = palette_colour(5);
    const PaletteColour wood = palette_colour(11);
    int32_t yellow_faces = 0;
    int32_t wood_faces = 0;
    for (const Rect& r : f.rects) {
        if (!near(r.w, 310.0 - 36.0)) continue;
        yellow_faces += r.r == yellow.r && r.g == yellow.g && r.b == yellow.b ? 1 : 0;
        wood_faces += r.r == wood.r && r.g == wood.g && r.b == wood.b ? 1 : 0;
    }
    EXPECT_EQ(yellow_faces, 1);
    int32_t on_screen = 0;
    for (int32_t r = 0; r < 8; ++r) on_screen += sign_on_screen(r);
    EXPECT_EQ(wood_faces, on_screen - 1);
}

namespace {

// The one gerbil run of the frame.
std::vector<Sprite> gerbil_sprites(const Frame& f) {
    std::vector<Sprite> out;
    for (const SpriteRun& r : f.runs) {
        const int32_t h = f.sprites[static_cast<size_t>(r.first)].handle;
        if (h < handle_of(kSheetParts0) || h > handle_of(kSheetParts0 + 5)) continue;
        for (int32_t i = r.first; i < r.first + r.count; ++i) out.push_back(f.sprites[static_cast<size_t>(i)]);
    }
    return out;
}

// The part-sheet cell of a sprite (10 cells of 192 per row).
int32_t part_cell(const Sprite& s) {
    return static_cast<int32_t>(s.src_y / 192.0f) * 10 + static_cast<int32_t>(s.src_x / 192.0f);
}

}  // namespace

TEST_F(Scene, TheSideViewHangsThirtyFourPartsOnThePosedRigGroupByGroup) {
    eight_kinds();
    only_gerbil(0);
    scenetest::place_camera(1.0f, 0.0f, 1640.0f);
    stand(0, 1, 800.0f);
    sim::look[0] = 2;
    sim::pose_override[0] = 0;
    sim::hold_fore[0] = 0;
    app::sim::tick = 100;  // (70 x 0 + 100) mod 190 = 100: eyes open
    const Frame f = scenetest::scene_frame();
    const std::vector<Sprite> parts = gerbil_sprites(f);
    ASSERT_EQ(parts.size(), 34u);
    // Outlines (cell p + 18) before fills, group by group.
    const int32_t cells[34] = {26, 27, 28, 8,  9,  10, 29, 30, 11, 12, 25, 24, 23, 7,  6,  5,  26,
                               27, 28, 8,  9,  10, 29, 30, 11, 12, 18, 0,  22, 4,  22, 4,  19, 1};
    const int32_t grey = static_cast<int32_t>(0xA6A4A4FFu);
    for (int32_t i = 0; i < 34; ++i) {
        const Sprite& s = parts[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.handle, handle_of(kSheetParts0 + 2));
        EXPECT_EQ(part_cell(s), cells[i]);
        const bool fill = cells[i] < 18;
        const bool far_side = i < 10 || i == 28 || i == 29;
        EXPECT_EQ(s.tint, fill && far_side ? grey : -1);
        EXPECT_EQ(s.w, 192.0f * 0.75f);  // f = s / 2 = 0.75
        EXPECT_EQ(s.pivot_x, cells[i] % 18 == 0 ? 36.0f : 72.0f);  // the trunk hangs from its back
        EXPECT_EQ(s.scale_x, 1.0f);
        EXPECT_EQ(s.scale_y, 1.0f);
    }
    // The trunk sits on the pelvis: its pivot on the bone's screen position.
    pose_rig(0);
    const Sprite& trunk = parts[27];
    EXPECT_TRUE(near(trunk.x + trunk.pivot_x, rig::bones::world_x[0] - app::ui::cam_x, 1e-3));
    EXPECT_TRUE(near(trunk.y + trunk.pivot_y, rig::bones::world_y[0] - app::ui::cam_y, 1e-3));
    EXPECT_EQ(trunk.rotation, rig::bones::world_angle[0]);
}

TEST_F(Scene, AGerbilFacingLeftIsMirroredAndNarrowsToASliverMidTurn) {
    eight_kinds();
    only_gerbil(0);
    scenetest::place_camera(1.0f, 0.0f, 1640.0f);
    stand(0, 1, 800.0f);
    sim::facing[0] = -1.0f;
    sim::gx[0] = -800.0f;
    sim::hip_y[0] = floor_y(1) - 20.0f;
    const Frame f = scenetest::scene_frame();
    const std::vector<Sprite> parts = gerbil_sprites(f);
    ASSERT_EQ(parts.size(), 34u);
    pose_rig(0);
    // Bone positions are in the facing frame: x = -(world x) on screen.
    const Sprite& trunk = parts[27];
    EXPECT_TRUE(near(trunk.x + trunk.pivot_x, -rig::bones::world_x[0], 1e-3));
    for (const Sprite& s : parts) {
        EXPECT_EQ(s.scale_x, -1.0f);
        EXPECT_EQ(s.scale_y, 1.0f);
    }
    EXPECT_EQ(trunk.rotation, -rig::bones::world_angle[0]);

    // Mid-turn: mode 2 with half the turn left squashes x to 0.08.
    sim::mode[0] = 2;
    sim::mode_timer[0] = app::cfg::turn_ticks / 2;
    const Frame turning = scenetest::scene_frame();
    for (const Sprite& s : gerbil_sprites(turning)) EXPECT_TRUE(near(s.scale_x, -0.08, 1e-6));
    // A quarter into the turn: |cos(0.75 x 180)| = 0.7071.
    sim::mode_timer[0] = app::cfg::turn_ticks * 3 / 4;  // 7 of 10: |cos(54)| = 0.5878
    const Frame early = scenetest::scene_frame();
    for (const Sprite& s : gerbil_sprites(early)) EXPECT_TRUE(near(s.scale_x, -std::cos(54 * kPi / 180), 2e-3));
}

TEST_F(Scene, TheHeadBlinksSevenStepsInEveryHundredAndNinetyAndChewsWhileGnawing) {
    eight_kinds();
    only_gerbil(1);
    scenetest::place_camera(1.0f, 0.0f, 1640.0f);
    stand(1, 1, 800.0f);
    const struct {
        int32_t tick, pose, head;
    } cases[] = {
        {120, 0, 2},  // 70 + 120 = 190: blink starts
        {126, 0, 2},  // 196 mod 190 = 6: still closed
        {127, 0, 1},  // 7: open again
        {119, 0, 1},
        {132, 2, 3},  // gnawing, 132 / 6 = 22 even: chewing
        {138, 2, 1},  // 23 odd
        {126, 2, 2},  // the blink wins over chewing
        {132, 1, 3},  // sitting up chews too
        {132, 4, 1},  // rearing up does not
    };
    for (const auto& c : cases) {
        app::sim::tick = c.tick;
        sim::pose_override[1] = c.pose;
        const std::vector<Sprite> parts = gerbil_sprites(scenetest::scene_frame());
        ASSERT_EQ(parts.size(), 34u);
        EXPECT_EQ(part_cell(parts[32]), c.head + 18) << c.tick;
        EXPECT_EQ(part_cell(parts[33]), c.head) << c.tick;
    }
}

TEST_F(Scene, HeldForePawsAreDrawnInFrontOfTheTrunk) {
    eight_kinds();
    only_gerbil(0);
    scenetest::place_camera(1.0f, 0.0f, 1640.0f);
    stand(0, 1, 800.0f);
    sim::hold_fore[0] = 1;
    const std::vector<Sprite> parts = gerbil_sprites(scenetest::scene_frame());
    ASSERT_EQ(parts.size(), 34u);
    const int32_t cells[] = {18, 0, 29, 30, 11, 12};  // trunk, then the near fore leg
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(part_cell(parts[static_cast<size_t>(22 + i)]), cells[i]) << i;
}

TEST_F(Scene, TheFrontViewIsEightSpritesEarsBodyThenHead) {
    eight_kinds();
    only_gerbil(0);
    scenetest::place_camera(1.0f, 0.0f, 1640.0f);
    stand(0, 1, 800.0f);
    sim::front[0] = 1.0f;  // q = 1
    sim::ear_a[0] = 0.0f;
    app::sim::tick = 0;  // c = 0: k = 1, head angle u = 0
    const std::vector<Sprite> parts = gerbil_sprites(scenetest::scene_frame());
    ASSERT_EQ(parts.size(), 8u);
    // Tick 0 is inside gerbil 0's blink: the head with closed eyes.
    const int32_t cells[8] = {35, 35, 31, 17, 17, 13, 34, 16};
    const float xs[8] = {1, -1, 1, 1, -1, 1, 1, 1};  // x-scales: mirror signs
    const double sx = 800.0, sy = floor_y(1) - 1640.0;
    const double s = 1.5;
    for (int32_t i = 0; i < 8; ++i) {
        const Sprite& p = parts[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(part_cell(p), cells[i]);
        EXPECT_EQ(p.scale_x, xs[i]);
        EXPECT_EQ(p.pivot_x, 72.0f);
        EXPECT_EQ(p.pivot_y, 112.5f);  // 150 f
    }
    // Ears at (+-8.8 s, -19.5 s) from the head point 14 s above the feet,
    // turned by 16 degrees (the left one mirrored).
    const double hy = sy - 14 * s;
    EXPECT_TRUE(near(parts[0].x + parts[0].pivot_x, sx + 8.8 * s, 1e-3));
    EXPECT_TRUE(near(parts[0].y + parts[0].pivot_y, hy - 19.5 * s, 1e-3));
    EXPECT_TRUE(near(parts[0].rotation, 16.0));
    EXPECT_TRUE(near(parts[1].x + parts[1].pivot_x, sx - 8.8 * s, 1e-3));
    EXPECT_TRUE(near(parts[1].rotation, -16.0));
    EXPECT_TRUE(near(parts[2].y + parts[2].pivot_y, sy, 1e-3));
    EXPECT_TRUE(near(parts[7].y + parts[7].pivot_y, hy, 1e-3));

    // Half turned (front 0.75): squash 0.5; rearing up lifts the head to 30 s
    // and shows the reared body.
    sim::front[0] = 0.75f;
    sim::pose_override[0] = 4;
    const std::vector<Sprite> rear = gerbil_sprites(scenetest::scene_frame());
    ASSERT_EQ(rear.size(), 8u);
    EXPECT_EQ(part_cell(rear[2]), 32);
    EXPECT_EQ(part_cell(rear[5]), 14);
    EXPECT_EQ(rear[0].scale_x, 0.5f);
    EXPECT_TRUE(near(rear[7].y + rear[7].pivot_y, sy - 30 * s, 1e-3));
}

// The snapshot with the drawing's scratch blanked (the rig's bones, which
// drawing poses, and the interface kit's ui_ slots, which its draw pass lays
// out): the rest is what drawing may not change.
std::vector<uint8_t> without_scratch(std::vector<uint8_t> bytes) {
    for (uint64_t e = 0; e < kelvra_state_layout.entry_count; ++e) {
        const StateLayoutEntry& entry = kelvra_state_layout.entries[e];
        const std::string path = entry.path;
        if (path != "rig.bones" && path.rfind("ui_", 0) != 0) continue;
        for (uint64_t b = 0; b < entry.count * entry.width; ++b) bytes[entry.offset + b] = 0;
    }
    return bytes;
}

// The slot holding byte `at` of the snapshot.
std::string slot_at(size_t at) {
    for (uint64_t e = 0; e < kelvra_state_layout.entry_count; ++e) {
        const StateLayoutEntry& entry = kelvra_state_layout.entries[e];
        if (at >= entry.offset && at < entry.offset + entry.count * entry.width) {
            return std::string(entry.path) + (entry.field[0] != '\0' ? std::string(".") + entry.field : "");
        }
    }
    return "?";
}

size_t first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) return i;
    }
    return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
}

// Drawing poses the gerbils between ticks; the simulation must not notice.
// Ticks go through the tick entry, so that what the render entry leaves in
// scratch state (the rig, the interface's layout slots) is rewritten the same
// way by the next tick in both runs.
TEST_F(Scene, RenderingAfterEveryTickLeavesTheSimulationAsItWas) {
    const TempDataHome home("kelvra_scene_ticks");  // the autosave writes here
    ASSERT_FALSE(home.path().empty());
    eight_kinds();
    app::ui::selected = 1;
    app::ui::sheet = 0;
    const std::vector<uint8_t> start = scenetest::snapshot();
    constexpr int32_t kTicks = 20000;
    for (int32_t tick = 0; tick < kTicks; ++tick) ASSERT_EQ(kelvra_guest_entries.tick(), 0);
    const std::vector<uint8_t> quiet = scenetest::snapshot();
    ASSERT_GE(app::sim::tick, kTicks);

    ASSERT_EQ(kelvra_replay_state_snapshot_restore(start.data(), start.size()), static_cast<int32_t>(start.size()));
    int32_t drawn = 0;
    for (int32_t tick = 0; tick < kTicks; ++tick) {
        ASSERT_EQ(kelvra_guest_entries.tick(), 0);
        if (tick == kTicks - 1) {
            // At the tick's end, before its render: the whole state, rig included.
            const std::vector<uint8_t> ticked = scenetest::snapshot();
            const size_t at = first_difference(quiet, ticked);
            EXPECT_EQ(at, quiet.size()) << "differs in " << (at < quiet.size() ? slot_at(at) : "");
        }
        ASSERT_EQ(kelvra_guest_entries.render(), 0);
        for (int32_t g = 0; g < 6; ++g) drawn += gerbil_drawn(g);
    }
    EXPECT_GT(drawn, kTicks);  // the gerbils really were drawn, over and over
    // After the last render: everything but the drawing's scratch.
    const std::vector<uint8_t> rendered = without_scratch(scenetest::snapshot());
    const size_t rest = first_difference(without_scratch(quiet), rendered);
    EXPECT_EQ(rest, quiet.size()) << "differs in " << (rest < quiet.size() ? slot_at(rest) : "");
}
