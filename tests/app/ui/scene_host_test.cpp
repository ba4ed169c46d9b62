// The resource set and the scene through the real host: the runtime started
// on the offscreen video driver with the software renderer, stand-in images
// under a temporary asset root, frames drawn and their pixels read back.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/rules.h"
#include "gfx_submit.h"
#include "kelvra_guest_abi.h"
#include "runtime_driver.h"
#include "sim/sim_internal.h"
#include "sprite_table.h"
#include "stand_in_assets.h"
#include "state_slots.h"
#include "ui/camera.h"
#include "ui/resources.h"
#include "window.h"

namespace fs = std::filesystem;

namespace {

using stand_in::Rgb;

fs::path g_base;
fs::path g_root;

struct Output {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    Rgb at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
    Rgb at(double x, double y) const { return at(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))); }
};

Output read_output() {
    SDL_Renderer* r = window_renderer();
    Output out;
    SDL_SetRenderLogicalPresentation(r, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
    SDL_Surface* s = SDL_RenderReadPixels(r, nullptr);
    window_apply_logical_presentation();
    if (s == nullptr) return out;
    SDL_Surface* rgba = SDL_ConvertSurface(s, SDL_PIXELFORMAT_ABGR8888);
    SDL_DestroySurface(s);
    if (rgba == nullptr) return out;
    out.w = rgba->w;
    out.h = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.w) * out.h * 4);
    for (int y = 0; y < out.h; ++y) {
        std::memcpy(&out.rgba[static_cast<size_t>(y) * out.w * 4],
                    static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(out.w) * 4);
    }
    SDL_DestroySurface(rgba);
    return out;
}

// The colour a layer of colour c at alpha a leaves over `under`.
Rgb over(Rgb under, Rgb c, double a) {
    auto mix = [a](int u, int v) { return static_cast<int>(std::lround(v * a + u * (1.0 - a))); };
    return {mix(under.r, c.r), mix(under.g, c.g), mix(under.b, c.b)};
}

bool close_to(Rgb p, Rgb want, int tol) {
    return std::abs(p.r - want.r) <= tol && std::abs(p.g - want.g) <= tol && std::abs(p.b - want.b) <= tol;
}

std::string show(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Writes a frame into $KELVRA_TEST_FRAMES (when set) to be looked at.
void keep_frame(const Output& out, const std::string& name) {
    const char* dir = std::getenv("KELVRA_TEST_FRAMES");
    if (dir == nullptr || out.w == 0) return;
    stand_in::Image img(out.w, out.h);
    img.px = out.rgba;
    for (size_t i = 3; i < img.px.size(); i += 4) img.px[i] = 255;
    img.save(fs::path(dir) / (name + ".png"));
}

#define EXPECT_COLOUR(pixel, want, tol) \
    EXPECT_TRUE(close_to((pixel), (want), (tol))) << "got " << show(pixel) << ", want " << show(want)

Rgb palette(int i) { return stand_in::palette_byte(i); }

class SceneHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_base = fs::temp_directory_path() / ("kelvra_scene_host_" + std::to_string(getpid()));
        g_root = g_base / "package";
        fs::create_directories(g_base / "home");
        ASSERT_TRUE(stand_in::write_all(g_root, fs::path(KELVRA_SOURCE_DIR) / "assets/fonts"));
        setenv("KELVRA_ASSET_ROOT", g_root.c_str(), 1);
        setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("KELVRA_WINDOW_HIDDEN", "1", 1);
        setenv("HOME", (g_base / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (g_base / "home").c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(g_base); }

    void TearDown() override {
        if (started_) runtime_shutdown();
        for (const auto& [from, to] : moved_) fs::rename(to, from);
    }

    // Takes a file out of the asset root until the test ends.
    void hide(const std::string& relative) {
        const fs::path from = g_root / relative;
        const fs::path to = g_base / (fs::path(relative).filename().string() + ".hidden");
        fs::rename(from, to);
        moved_.push_back({from, to});
    }

    // A fresh process's guest: every slot zero before the runtime starts it.
    void start() {
        std::vector<uint8_t> zeros(static_cast<size_t>(kelvra_replay_state_snapshot_size()), 0);
        kelvra_replay_state_snapshot_restore(zeros.data(), zeros.size());
        HostConfig c{};
        c.width = 1280;
        c.height = 720;
        c.title = "Tobrel Raroz";
        ASSERT_EQ(runtime_init(&c, &kelvra_guest_entries), 0);
        started_ = true;
        ASSERT_STREQ(SDL_GetRendererName(window_renderer()), "software");
    }

    // A 2000 x 900 window showing the 2000 x 900 canvas pixel for pixel.
    void full_size_window() {
        SDL_Window* window = window_handle();
        ASSERT_TRUE(SDL_SetWindowSize(window, 2000, 900));
        SDL_SyncWindow(window);
        ASSERT_EQ(runtime_step(), 0);  // takes the guest's 2000 x 900 request
    }

    // One frame from the guest's render entry, drawn by the host and read back.
    static Output draw(const std::string& name = "") {
        EXPECT_EQ(kelvra_guest_entries.render(), 0);
        gfx_submit_frame(gfx_cmd_i32.v, gfx_cmd_f32.v, gfx_cmd_u8.v);
        Output out = read_output();
        if (!name.empty()) keep_frame(out, name);
        return out;
    }

    bool started_ = false;
    std::vector<std::pair<fs::path, fs::path>> moved_;
};

// ---- the resource set --------------------------------------------------------------

TEST_F(SceneHost, EveryImageLoadsAtItsGridSizeAndEveryFontLoads) {
    start();
    namespace res = app::res;
    EXPECT_EQ(res::ready, 1);
    EXPECT_EQ(res::writer::token, 0);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_GT(res::part_sheets::sprite_ref[i], 0) << i;
        EXPECT_EQ(res::part_sheets::width[i], 1920) << i;
        EXPECT_EQ(res::part_sheets::height[i], 768) << i;
        EXPECT_EQ(res::part_sheets::columns[i], 10);
        EXPECT_EQ(res::part_sheets::rows[i], 4);
        EXPECT_EQ(res::part_sheets::cell_width[i], 192);
        EXPECT_EQ(res::part_sheets::cell_height[i], 192);
    }
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_GT(res::toy_sheets::sprite_ref[i], 0) << i;
        EXPECT_EQ(res::toy_sheets::width[i], 2048) << i;
        EXPECT_EQ(res::toy_sheets::height[i], 1536) << i;
        EXPECT_EQ(res::toy_sheets::columns[i] * 100 + res::toy_sheets::rows[i], 806);
        EXPECT_EQ(res::toy_sheets::cell_width[i], 256);
    }
    struct Single {
        const char* name;
        int32_t ref, width, height, columns, rows, cell_width, cell_height;
        int32_t want_w, want_h, want_c, want_r, want_cw, want_ch;
    };
    const Single singles[] = {
        {"props", res::props::sprite_ref, res::props::width, res::props::height, res::props::columns,
         res::props::rows, res::props::cell_width, res::props::cell_height, 640, 340, 1, 1, 640, 340},
        {"bedding", res::bedding::sprite_ref, res::bedding::width, res::bedding::height, res::bedding::columns,
         res::bedding::rows, res::bedding::cell_width, res::bedding::cell_height, 256, 256, 1, 1, 256, 256},
        {"discs", res::discs::sprite_ref, res::discs::width, res::discs::height, res::discs::columns,
         res::discs::rows, res::discs::cell_width, res::discs::cell_height, 1280, 256, 10, 2, 128, 128},
        {"icons", res::icons::sprite_ref, res::icons::width, res::icons::height, res::icons::columns,
         res::icons::rows, res::icons::cell_width, res::icons::cell_height, 1024, 768, 8, 6, 128, 128},
        {"walls", res::walls::sprite_ref, res::walls::width, res::walls::height, res::walls::columns,
         res::walls::rows, res::walls::cell_width, res::walls::cell_height, 2048, 256, 8, 1, 256, 256},
        {"roof", res::roof::sprite_ref, res::roof::width, res::roof::height, res::roof::columns, res::roof::rows,
         res::roof::cell_width, res::roof::cell_height, 1024, 256, 1, 1, 1024, 256},
    };
    for (const Single& s : singles) {
        SCOPED_TRACE(s.name);
        EXPECT_GT(s.ref, 0);
        EXPECT_EQ(s.width, s.want_w);
        EXPECT_EQ(s.height, s.want_h);
        EXPECT_EQ(s.columns, s.want_c);
        EXPECT_EQ(s.rows, s.want_r);
        EXPECT_EQ(s.cell_width, s.want_cw);
        EXPECT_EQ(s.cell_height, s.want_ch);
    }
    EXPECT_EQ(gfx_live_sprite_count(), 14);
    if (!fs::exists(g_root / "assets/fonts/LilitaOne-Regular.ttf")) GTEST_SKIP() << "fonts not installed";
    for (int32_t font : {res::font_title, res::font_head, res::font_label, res::font_body, res::font_small}) {
        EXPECT_GT(font, 0);
    }
    // Three sizes of one file and two of the other: five different handles.
    EXPECT_NE(res::font_title, res::font_head);
    EXPECT_NE(res::font_label, res::font_head);
    EXPECT_NE(res::font_body, res::font_small);
}

TEST_F(SceneHost, WithoutTheWallsTheRoofIsNotAskedForAndFramesShowOnlyTheClearColour) {
    hide("assets/ui/walls.svg");
    start();
    namespace res = app::res;
    EXPECT_EQ(res::ready, 0);
    EXPECT_EQ(res::walls::sprite_ref, 0);
    EXPECT_EQ(res::roof::sprite_ref, 0);
    EXPECT_EQ(res::roof::columns, 0);
    EXPECT_GT(res::icons::sprite_ref, 0);
    EXPECT_EQ(gfx_live_sprite_count(), 12);  // the eleven before the walls... and nothing after
    full_size_window();
    for (int32_t tick = 0; tick < 3; ++tick) ASSERT_EQ(runtime_step(), 0);
    EXPECT_EQ(gfx_cmd_i32[22], 0);  // no order entries at all
    const Output out = read_output();
    ASSERT_EQ(out.w, 2000);
    ASSERT_EQ(out.h, 900);
    for (int y = 0; y < 900; y += 50) {
        for (int x = 0; x < 2000; x += 50) {
            const Rgb p = out.at(x, y);
            ASSERT_TRUE(p.r == 204 && p.g == 229 && p.b == 247) << x << "," << y << " " << show(p);
        }
    }
}

TEST_F(SceneHost, AMissingFontLeavesItsHandlesZeroAndStopsNothing) {
    if (!fs::exists(g_root / "assets/fonts/VarelaRound-Regular.ttf")) GTEST_SKIP() << "fonts not installed";
    hide("assets/fonts/VarelaRound-Regular.ttf");
    start();
    EXPECT_GT(app::res::font_title, 0);
    EXPECT_GT(app::res::font_label, 0);
    EXPECT_EQ(app::res::font_body, 0);
    EXPECT_EQ(app::res::font_small, 0);
    EXPECT_EQ(app::res::ready, 1);
}

TEST_F(SceneHost, SheetLoadRefusesBadGridsBeforeAskingAndKeepsTheRecordOnFailure) {
    start();
    namespace props = app::res::props;
    const uint32_t record = name_hash("app.res.props");
    const uint32_t path = kelvra::text("assets/rig_props.png");
    const int32_t live = gfx_live_sprite_count();
    const int32_t handle = props::sprite_ref;
    struct Case {
        const char* name;
        int32_t columns, rows, cw, ch;
    };
    const Case refused[] = {
        {"no columns", 0, 1, 640, 340},
        {"negative rows", 1, -1, 640, 340},
        {"no cell width", 1, 1, 0, 340},
        {"cells overflow", 65536, 65536, 1, 1},
        {"width overflows", 2, 1, 1073741824, 1},
        {"height overflows", 1, 3, 1, 1073741824},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(sheet_load(record, -1, 1, path, c.columns, c.rows, c.cw, c.ch), 0) << c.name;
        EXPECT_EQ(gfx_live_sprite_count(), live) << c.name;
        EXPECT_EQ(props::sprite_ref, handle) << c.name;
        EXPECT_EQ(props::columns, 1) << c.name;
    }
    // An element past the collection and a file that is not there: refused
    // by the host; the record keeps its handle and grid.
    EXPECT_EQ(sheet_load(name_hash("app.res.part_sheets"), 6, 6, path, 2, 1, 320, 340), 0);
    EXPECT_EQ(sheet_load(record, -1, 1, kelvra::text("tower"), 2, 1, 320, 340), 0);
    EXPECT_EQ(props::sprite_ref, handle);
    EXPECT_EQ(props::columns, 1);
    EXPECT_EQ(props::cell_width, 640);
    // The same image cut into two columns: a new grid on the same size.
    EXPECT_EQ(sheet_load(record, -1, 1, path, 2, 1, 320, 340), 1);
    EXPECT_GT(props::sprite_ref, 0);
    EXPECT_EQ(props::width, 640);
    EXPECT_EQ(props::columns, 2);
    EXPECT_EQ(props::cell_width, 320);
    EXPECT_EQ(gfx_live_sprite_count(), live);  // the old handle was released
}

// ---- the scene in pixels -----------------------------------------------------------------

namespace sim = app::sim;

// Eight floors, room r holding toy kind r, three gerbils, no sheet open.
void eight_floors() {
    app::ui::sheet = 0;
    hud_hot_room = -1;
    hud_hot_refill = -1;
    app::game::hearts = 100000;
    while (app::tower::section_count < 8) ASSERT_EQ(build_floor(new_floor_toy()), 1);
    while (sim::count < 3) ASSERT_EQ(adopt_gerbil(), 1);
    for (int32_t r = 0; r < 8; ++r) toy_swap(r, r);
    for (int32_t s = 0; s < 16; ++s) app::game::bubbles::active[s] = 0;
    app::ui::selected = -1;
    app::ui::follow = 0;
}

// The camera at zoom 1 over the whole width, world y `top` at the canvas top.
void look_from(float top) {
    app::ui::w = 2000.0f;
    app::ui::h = 900.0f;
    app::ui::zoom = 1.0f;
    app::ui::zoom_target = 1.0f;
    app::ui::cam_x = 0.0f;
    app::ui::cam_y = top;
}

// Gerbil g standing on room r's floor at x, facing right.
void stand(int32_t g, int32_t r, float x) {
    const float y = floor_y(r);
    const int32_t e = edge_at(x, y, 1.0f);
    ASSERT_GE(e, 0);
    place_on_edge(g, e, edge_t_at_x(e, x), 1.0f);
    sim::front[g] = 0.0f;
    sim::goal_toy[g] = -1;
}

// Gerbils g not on screen: napping without a toy.
void put_away(int32_t g) {
    sim::mode[g] = 5;
    sim::goal_toy[g] = -1;
}

// The middle of gerbil g's trunk on screen (half-way from pelvis to shoulders).
ScreenPoint trunk_middle(int32_t g) {
    pose_rig(g);
    namespace bones = rig::bones;
    const float f = sim::facing[g];
    return world_to_screen(f * (bones::world_x[0] + bones::world_x[1]) / 2.0f,
                           (bones::world_y[0] + bones::world_y[1]) / 2.0f);
}

// Pixels of the gerbil's colour inside a screen box.
int count_colour(const Output& out, Rgb c, int x0, int y0, int x1, int y1, int tol) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += close_to(out.at(x, y), c, tol) ? 1 : 0;
    }
    return n;
}

TEST_F(SceneHost, SkyRoofWallsAndFloorsShowInTheirLayers) {
    start();
    full_size_window();
    eight_floors();
    for (int32_t g = 0; g < 3; ++g) put_away(g);

    // The top of the tower: sky bands over the roof.
    const float roof = roof_y();
    look_from(roof - 900.0f);
    Output out = draw("roof");
    ASSERT_EQ(out.w, 2000);
    // Band 1 (world roof - 750 .. roof - 600) is (0.65, 0.818, 0.95); band 2
    // is (0.68, 0.836, 0.95). (Band 0 lies under the interface's top bar.)
    EXPECT_COLOUR(out.at(300, 200), (Rgb{165, 208, 242}), 2);
    EXPECT_COLOUR(out.at(300, 360), (Rgb{173, 213, 242}), 2);
    // The roof picture over the sky: its red gable in the middle, sky beside it.
    EXPECT_COLOUR(out.at(1000, static_cast<int>(900 - 562 + 300)), (Rgb{0xb4, 0x46, 0x3c}), 6);
    EXPECT_COLOUR(out.at(30, 520), (Rgb{181, 217, 242}), 2);  // band 3

    // Room 1 in the middle of the canvas.
    const float f1 = floor_y(1);
    look_from(f1 - 600.0f);
    out = draw("room1");
    const Rgb wall = stand_in::kWalls[1];
    EXPECT_COLOUR(out.at(1600, 600 - 150), wall, 3);  // room 1 uses wallpaper 1
    EXPECT_COLOUR(out.at(400, 600 - 300 - 100), stand_in::kWalls[2], 3);  // room 2 above it
    // The floor strip: palette 10 at 0.9 over the wall, between the wall's
    // foot and the floor boards.
    EXPECT_COLOUR(out.at(1600, 600 - 9), over(wall, palette(10), 0.9), 4);
    // The ceiling shade: two layers of (0.25, 0.15, 0.08) at 0.1.
    const Rgb shade = {64, 38, 20};
    EXPECT_COLOUR(out.at(400, 600 - 300 + 4), over(over(wall, shade, 0.1), shade, 0.1), 4);
    EXPECT_COLOUR(out.at(400, 600 - 300 + 18), over(wall, shade, 0.1), 4);
    // The frame's posts: dark wood with a light stripe.
    EXPECT_COLOUR(out.at(2, 450), palette(12), 2);
    EXPECT_COLOUR(out.at(20, 450), palette(11), 2);
    // The floor boards below the bedding, which lines the top of the floor.
    EXPECT_COLOUR(out.at(400, 600 + 14), palette(11), 2);
    EXPECT_COLOUR(out.at(400, 600 + 2), (Rgb{220, 190, 110}), 3);
}

TEST_F(SceneHost, TheWheelIsBehindAGerbilAndTheSandBathInFront) {
    start();
    full_size_window();
    eight_floors();
    put_away(2);

    // Gerbil 0 in front of the wheel (room 0), at its middle.
    const float f0 = floor_y(0);
    look_from(f0 - 600.0f);
    stand(0, 0, 975.0f);  // beside the wheel's axle
    put_away(1);
    const ScreenPoint body = trunk_middle(0);
    Output out = draw("wheel");
    EXPECT_COLOUR(out.at(body.x, body.y), stand_in::kGerbil, 6);
    // The wheel beside and above the gerbil.
    EXPECT_COLOUR(out.at(960, 490), stand_in::kWheel, 6);
    // Without the gerbil the same pixel shows the wheel.
    put_away(0);
    out = draw();
    EXPECT_COLOUR(out.at(body.x, body.y), stand_in::kWheel, 6);

    // Gerbil 1 in the sand bath (room 5), whose tub rises 36.4 units above
    // the floor: the gerbil's lower body is hidden, its back shows above.
    const float f5 = floor_y(5);
    look_from(f5 - 600.0f);
    const int sand_line = 600 - 36;
    stand(1, 5, 600.0f);  // first on the bare floor beside the bath
    Output beside = draw();
    const int low_beside = count_colour(beside, stand_in::kGerbil, 520, sand_line + 2, 680, 600, 8);
    EXPECT_GT(low_beside, 100);
    stand(1, 5, 1000.0f);
    out = draw("sand");
    // The tub spans 1000 -+ 72.8 units; the tail may reach out beside it.
    EXPECT_EQ(count_colour(out, stand_in::kGerbil, 935, sand_line + 2, 1065, 600, 8), 0);
    EXPECT_GT(count_colour(out, stand_in::kGerbil, 935, 400, 1065, sand_line - 1, 8), 50);
    const ScreenPoint pelvis = world_to_screen(rig::bones::world_x[0], rig::bones::world_y[0]);
    ASSERT_GT(pelvis.y, sand_line + 2);
    EXPECT_COLOUR(out.at(pelvis.x, pelvis.y), stand_in::kSand, 3);
}

TEST_F(SceneHost, ATubeTintsTheGerbilClimbingInsideIt) {
    start();
    full_size_window();
    eight_floors();
    // Gerbil 0 sent up from floor 0 to the hut on floor 3, until it is a
    // third of the way up its first tube.
    stand(0, 0, 400.0f);
    send_to_toy(0, 3);
    int32_t climbed = 0;
    for (int32_t step = 0; step < 4000 && climbed < 40; ++step) {
        game_sim_step();
        if (sim::mode[0] == 3) ++climbed;
    }
    ASSERT_EQ(climbed, 40) << "gerbil 0 never climbed";
    put_away(1);
    put_away(2);
    look_from(sim::cy[0] - 450.0f);
    const ScreenPoint body = trunk_middle(0);
    const Output out = draw("tube");
    // Glass (white x D8F0FF at B0) over the gerbil's colour.
    const Rgb glass = {0xD8, 0xF0, 0xFF};
    const double a = 0xB0 / 255.0;
    EXPECT_COLOUR(out.at(body.x, body.y), over(stand_in::kGerbil, glass, a), 8);
    // Beside the gerbil, inside the tube, the glass lies over the wallpaper
    // (or a floor), which it tints differently.
    EXPECT_FALSE(close_to(out.at(body.x, body.y - 120.0), over(stand_in::kGerbil, glass, a), 8));
}

TEST_F(SceneHost, ABubbleIsAWhiteDiscWithItsHeart) {
    start();
    full_size_window();
    eight_floors();
    for (int32_t g = 0; g < 3; ++g) put_away(g);
    const float f2 = floor_y(2);
    look_from(f2 - 600.0f);
    bubble_spawn(500.0f, f2 - 150.0f, 3);
    app::game::bubbles::age[0] = 30;  // grown to 108 pixels
    const ScreenPoint p = bubble_screen_pos(0);
    const Output out = draw("bubble");
    EXPECT_COLOUR(out.at(p.x - 30.0, p.y + 4.0), stand_in::kHeart, 6);  // beside the "+3"
    const Rgb wall = stand_in::kWalls[2];
    EXPECT_COLOUR(out.at(p.x + 49.0, p.y), over(wall, palette(1), 215.0 / 255.0), 6);
    EXPECT_COLOUR(out.at(p.x + 60.0, p.y), wall, 3);  // outside the disc
}

}  // namespace
