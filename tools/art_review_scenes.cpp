// The guest side of kelvra_art_review (see art_review_scenes.h). Gerbil poses
// are taken from a live colony: the simulation runs, and whenever a gerbil
// shows a wanted pose its slots are copied; each copy is later put back and
// drawn by gerbil_draw with the camera on it.
#include "art_review_scenes.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/rules.h"
#include "gfx.h"
#include "sim/sim.h"
#include "sim/sim_internal.h"
#include "state_slots.h"
#include "state_table.h"
#include "ui/camera.h"
#include "ui/scene_layers.h"
#include "ui/ui_draw.h"
#include "ui/world_draw.h"

namespace sim = app::sim;
namespace items = app::toys::items;

namespace {

GuestEntries g_real;
GameShot g_shot;
constexpr int32_t kBusiestRoom = -2;
int32_t g_cell = 0;
int32_t g_page_w = 0, g_page_h = 0;  // the size of one cell's frame

// ---------------------------------------------------------------- helpers

// Undoes the guest's own window request: the page size is asked instead.
void request_page_size() {
    host_req_flags = 1;
    host_req_window_w_px = g_page_w;
    host_req_window_h_px = g_page_h;
    host_req_seq += 1;
    app::ui::w = static_cast<float>(g_page_w);
    app::ui::h = static_cast<float>(g_page_h);
}

// Puts world point (wx, wy) on screen point (sx, sy) at zoom z.
void camera_on(float wx, float wy, float sx, float sy, float z) {
    app::ui::zoom = z;
    app::ui::cam_x = wx - sx / z;
    app::ui::cam_y = wy - sy / z;
}

bool starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

size_t element_size(kelvra::SlotType t) { return t == kelvra::SlotType::U8 ? 1 : 4; }

// Every per-gerbil slice of the app.sim collections, as bytes.
std::vector<uint8_t> copy_gerbil(int32_t g) {
    std::vector<uint8_t> out;
    for (int32_t i = 0; i < kelvra::kCollectionSlotCount; ++i) {
        const kelvra::CollectionSlot& c = kelvra::kCollectionSlots[i];
        if (!starts_with(c.path, "app.sim.") || c.count < 6 || c.count % 6 != 0) continue;
        const size_t es = element_size(c.type), stride = static_cast<size_t>(c.count / 6) * es;
        const uint8_t* p = static_cast<const uint8_t*>(c.data) + stride * static_cast<size_t>(g);
        out.insert(out.end(), p, p + stride);
    }
    return out;
}

void restore_gerbil(int32_t g, const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    for (int32_t i = 0; i < kelvra::kCollectionSlotCount; ++i) {
        const kelvra::CollectionSlot& c = kelvra::kCollectionSlots[i];
        if (!starts_with(c.path, "app.sim.") || c.count < 6 || c.count % 6 != 0) continue;
        const size_t es = element_size(c.type), stride = static_cast<size_t>(c.count / 6) * es;
        std::memcpy(static_cast<uint8_t*>(c.data) + stride * static_cast<size_t>(g), bytes.data() + at, stride);
        at += stride;
    }
}

// Every field of one toy item, as bytes; and putting it into item `to`.
std::vector<uint8_t> copy_toy(int32_t t) {
    std::vector<uint8_t> out;
    for (int32_t i = 0; i < kelvra::kCollectionSlotCount; ++i) {
        const kelvra::CollectionSlot& c = kelvra::kCollectionSlots[i];
        if (std::strcmp(c.path, "app.toys.items") != 0) continue;
        const size_t es = element_size(c.type);
        const uint8_t* p = static_cast<const uint8_t*>(c.data) + es * static_cast<size_t>(t);
        out.insert(out.end(), p, p + es);
    }
    return out;
}

void restore_toy(int32_t t, const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    for (int32_t i = 0; i < kelvra::kCollectionSlotCount; ++i) {
        const kelvra::CollectionSlot& c = kelvra::kCollectionSlots[i];
        if (std::strcmp(c.path, "app.toys.items") != 0) continue;
        const size_t es = element_size(c.type);
        std::memcpy(static_cast<uint8_t*>(c.data) + es * static_cast<size_t>(t), bytes.data() + at, es);
        at += es;
    }
}

// Draws only the given toy item (copied into slot 0), in one layer.
void draw_single_toy(const std::vector<uint8_t>& toy, int32_t layer) {
    const std::vector<uint8_t> keep = copy_toy(0);
    const int32_t count = app::toys::count;
    restore_toy(0, toy);
    app::toys::count = 1;
    scene_toys(layer);
    app::toys::count = count;
    restore_toy(0, keep);
}

// A strip of floor with its bedding lining under world x a..b at height y.
void floor_strip(float a, float b, float y) {
    world_rect_palette(a - 6, y - 2, b - a + 12, 30, 12, 1.0f);
    world_rect_palette(a - 4, y, b - a + 8, 20, 11, 1.0f);
    const SheetView bed = sheet_view(kSheetBedding);
    if (scene_run_begin(4) == 0) return;
    for (float x = a; x < b; x += 256.0f) {
        const float w = b - x < 256.0f ? b - x : 256.0f;
        world_sprite(bed.sprite_ref, 0, 0, w, 12, x, y - 4, w, 12, 0, 0, 0, kTintWhite);
    }
    scene_run_end();
}

// A glass tube around world x from y0 to y1.
void tube(float x, float y0, float y1) {
    const SheetView props = sheet_view(kSheetProps);
    if (scene_run_begin(1) == 0) return;
    world_sprite(props.sprite_ref, 200, 70, 76, 256, x - 38, y0, 76, y1 - y0, 0, 0, 0, tint_rgba(0xD8F0FFB0u));
    scene_run_end();
}

// ---------------------------------------------------------------- the game

int32_t game_main() {
    g_real.main();
    app::ui::sheet = 0;
    app::game::hearts = 1000000;
    for (int32_t k = 0; k < 8; ++k) unlock_toy(k);
    const int32_t kinds[8] = {6, 0, 5, 1, 2, 4, 3, 7};
    while (app::tower::section_count < g_shot.floors && build_floor(kinds[app::tower::section_count % 8]) == 1) {
    }
    for (int32_t r = 0; r < app::tower::section_count; ++r) set_room_toy(r, kinds[r % 8]);
    while (adopt_gerbil() == 1) {
    }
    app::game::hearts = 120;
    app::ui::hearts_shown = 120;
    for (int32_t i = 0; i < g_shot.ticks; ++i) game_sim_step();
    if (g_shot.room == kBusiestRoom) {
        // go on until one room holds at least three gerbils awake, and show it
        for (int32_t i = 0; i < 20000 && g_shot.room == kBusiestRoom; ++i) {
            int32_t in_room[8] = {};
            for (int32_t g = 0; g < sim::count; ++g)
                if (sim::mode[g] != kModeNap && sim::mode[g] != kModeClimb) in_room[level_of(sim::cy[g])] += 1;
            for (int32_t r = 0; r < app::tower::section_count && r < 8; ++r)
                if (in_room[r] >= 3) g_shot.room = r;
            if (g_shot.room == kBusiestRoom) game_sim_step();
        }
        if (g_shot.room == kBusiestRoom) g_shot.room = 0;
    }
    request_page_size();
    camera_reset();
    return 0;
}

int32_t game_tick() {
    const int32_t status = g_real.tick();
    // the canvas as the game has adapted it to the window
    const float w = app::ui::w, h = app::ui::h;
    if (g_shot.room >= 0) {
        // one room at the zoom the camera follows a gerbil with
        camera_on(1000.0f, floor_y(g_shot.room) - 150.0f, w * 0.5f, h * 0.5f, 1.5f);
    } else {
        // the whole tower, from above the roof to the ground
        const float top = roof_y() - 620.0f, bottom = floor_y(0) + 80.0f;
        const float z = math_min(h / (bottom - top), w / 2100.0f);
        camera_on(1000.0f, (top + bottom) * 0.5f, w * 0.5f, h * 0.5f, z);
    }
    return status;
}

// ---------------------------------------------------------------- gerbil poses

enum Shot { kShotWalk, kShotDash, kShotClimb, kShotTurn, kShotFront, kShotSit, kShotRear, kShotGnaw, kShotRoll,
            kShotWheel, kShotSeesaw, kShotCount };

struct Capture {
    bool taken = false;
    std::vector<uint8_t> gerbil;
    std::vector<uint8_t> toy;
    bool has_toy = false;
    int32_t tick = 0;
};

Capture g_captures[6][kShotCount][2];  // look, pose, facing (0 right, 1 left)
int32_t g_streak[6][kShotCount];

float kCellW = 200.0f, kCellH = 160.0f, kZoom = 1.3f;
int32_t g_only_look = -1;  // draw only this coat's two rows (-1: all)

bool pose_holds(int32_t g, int32_t pose) {
    const int32_t mode = sim::mode[g];
    const bool flat = sim::ground_kind[g] == kGroundEdges && sim::riding[g] < 0;
    switch (pose) {
        case kShotWalk:
            return mode == kModeWalk && flat && sim::speed[g] > 0.9f && sim::speed[g] < 1.8f &&
                   math_abs(sim::pitch[g]) < 6.0f;
        case kShotDash:
            return mode == kModeWalk && flat && sim::speed[g] > 2.9f && math_abs(sim::pitch[g]) < 12.0f;
        case kShotClimb:
            return mode == kModeClimb;
        case kShotTurn:
            return mode == kModeTurn && sim::mode_timer[g] == app::cfg::turn_ticks / 2;
        case kShotFront:
            return sim::front[g] >= 1.0f;
        case kShotSit:
            return sim::pose_override[g] == kPoseSitUp && sim::front[g] == 0.0f;
        case kShotRear:
            return sim::pose_override[g] == kPoseRearUp && sim::front[g] == 0.0f;
        case kShotGnaw:
            return sim::pose_override[g] == kPoseGnaw;
        case kShotRoll:
            return sim::pose_override[g] == kPoseRoll;
        case kShotWheel:
            return sim::ground_kind[g] == kGroundWheel && mode == kModeUse;
        case kShotSeesaw:
            return sim::riding[g] >= 0 && mode == kModeWalk && sim::speed[g] > 0.5f;
        default:
            return false;
    }
}

// Steps a pose must have lasted before it is taken (postures ease in).
int32_t settle_steps(int32_t pose) {
    switch (pose) {
        case kShotTurn:
        case kShotFront:
            return 1;
        case kShotWalk:
        case kShotDash:
            return 30;
        case kShotSeesaw:
            return 60;
        default:
            return 40;
    }
}

int32_t toy_kind_for(int32_t pose) {
    switch (pose) {
        case kShotSit: return kSeedDish;
        case kShotGnaw: return kChewBlock;
        case kShotRoll: return kSandBath;
        case kShotWheel: return kWheel;
        case kShotSeesaw: return kSeesaw;
        case kShotClimb: return kHut;  // the hut is on an upper floor: the way there climbs
        default: return -1;
    }
}

int32_t toy_of_kind(int32_t kind) {
    for (int32_t t = 0; t < app::toys::count; ++t)
        if (items::kind[t] == kind) return t;
    return -1;
}

bool all_taken() {
    for (auto& look : g_captures)
        for (auto& pose : look)
            for (auto& c : pose)
                if (!c.taken) return false;
    return true;
}

void collect_poses() {
    for (int32_t step = 0; step < 400000 && !all_taken(); ++step) {
        sim_step();
        for (int32_t g = 0; g < sim::count && g < 6; ++g) {
            const int32_t look = sim::look[g];
            const int32_t side = sim::facing[g] > 0.0f ? 0 : 1;
            for (int32_t p = 0; p < kShotCount; ++p) {
                if (!pose_holds(g, p)) {
                    g_streak[look][p] = 0;
                    continue;
                }
                g_streak[look][p] += 1;
                Capture& c = g_captures[look][p][side];
                if (c.taken || g_streak[look][p] < settle_steps(p)) continue;
                c.taken = true;
                c.gerbil = copy_gerbil(g);
                c.tick = sim::tick;
                const int32_t t = sim::goal_toy[g] >= 0 ? sim::goal_toy[g] : sim::riding[g];
                c.has_toy = t >= 0 && p >= kShotSit && p != kShotRear;
                if (c.has_toy) c.toy = copy_toy(t);
            }
            // Now and then an idle gerbil rears up, as its own fidgeting does.
            if (sim::mode[g] == kModeIdle && sim::pose_override[g] == kPoseNone && sim::front[g] == 0.0f &&
                sim::goal_toy[g] < 0 && sim::mode_timer[g] > 40 && (step + 13 * g) % 61 == 0 &&
                !(g_captures[look][kShotRear][0].taken && g_captures[look][kShotRear][1].taken)) {
                sim::pose_override[g] = kPoseRearUp;
                sim::hold_fore[g] = 1;
                sim::mode_timer[g] = 120;
            }
            // Send an idle gerbil to a toy whose pose it still lacks.
            if (sim::goal_toy[g] < 0 && sim::order_toy[g] < 0 && sim::mode[g] == kModeIdle && step % 50 == g) {
                for (int32_t k = 0; k < kShotCount; ++k) {
                    const int32_t p = (k + step / 50) % kShotCount;
                    const int32_t kind = toy_kind_for(p);
                    if (kind < 0 || (g_captures[look][p][0].taken && g_captures[look][p][1].taken)) continue;
                    const int32_t t = toy_of_kind(kind);
                    if (t >= 0) {
                        send_to_toy(g, t);
                        break;
                    }
                }
            }
        }
    }
}

int32_t gerbils_main() {
    g_real.main();
    app::ui::sheet = 0;
    app::game::hearts = 1000000;
    for (int32_t k = 0; k < 8; ++k) unlock_toy(k);
    const int32_t kinds[8] = {6, 0, 5, 2, 7, 1, 4, 3};
    while (app::tower::section_count < 8 && build_floor(kinds[app::tower::section_count]) == 1) {
    }
    for (int32_t r = 0; r < app::tower::section_count; ++r) set_room_toy(r, kinds[r]);
    while (adopt_gerbil() == 1) {
    }
    collect_poses();
    static const char* const names[kShotCount] = {"walk", "dash", "climb",  "turn",  "front", "sit up",
                                                  "rear up", "gnaw", "sand roll", "wheel", "seesaw"};
    for (int32_t look = 0; look < 6; ++look)
        for (int32_t p = 0; p < kShotCount; ++p)
            for (int32_t side = 0; side < 2; ++side)
                if (!g_captures[look][p][side].taken)
                    std::fprintf(stderr, "kelvra_art_review: coat %d never showed '%s' facing %s; drawn mirrored\n",
                                 look, names[p], side == 0 ? "right" : "left");
    request_page_size();
    return 0;
}

int32_t no_tick() { return 0; }

// Turns a taken pose round to the other facing by mirroring it about its
// centre: frame x values move by -2 facing cx, and the facing flips.
void mirror_gerbil(int32_t g) {
    const float f = sim::facing[g], shift = 2.0f * f * sim::cx[g];
    sim::facing[g] = -f;
    sim::gx[g] -= shift;
    for (int32_t i = 4 * g; i < 4 * g + 4; ++i) {
        sim::foot_x[i] -= shift;
        sim::from_x[i] -= shift;
        sim::to_x[i] -= shift;
    }
}

// Rows: each coat facing right, then facing left; columns: the poses.
int32_t gerbils_render() {
    gfx_frame_begin();
    const int32_t row = g_cell / kShotCount, p = g_cell % kShotCount;
    const int32_t look = g_only_look >= 0 ? g_only_look : row / 2, side = row % 2;
    if ((row / 2 + p) % 2 == 0) {
        gfx_clear(0.95f, 0.91f, 0.83f, 1.0f);
    } else {
        gfx_clear(0.98f, 0.95f, 0.89f, 1.0f);
    }
    Capture* c = &g_captures[look][p][side];
    bool mirrored = false;
    if (!c->taken) {
        c = &g_captures[look][p][1 - side];
        mirrored = true;
    }
    if (c->taken) {
        const int32_t g = look;  // gerbil g wears coat g
        restore_gerbil(g, c->gerbil);
        sim::tick = c->tick;
        if (mirrored) mirror_gerbil(g);
        const bool climbing = sim::mode[g] == kModeClimb;
        const float ground = sim::ground_kind[g] == kGroundFlat ? sim::ground_a[g] : sim::cy[g];
        const float sx = kCellW * 0.5f, sy = climbing ? kCellH * 0.6f : kCellH - 28.0f;
        camera_on(sim::cx[g], climbing ? sim::cy[g] : ground, sx, sy, kZoom);
        const bool toy = c->has_toy && !mirrored;
        const float half = kCellW * 0.5f / kZoom + 10.0f;
        if (!climbing && p != kShotWheel && p != kShotSeesaw) floor_strip(sim::cx[g] - half, sim::cx[g] + half, ground);
                if (toy) {
            if (p == kShotSeesaw || p == kShotWheel) {
                // the floor under the toy, not under the gerbil
                std::vector<uint8_t> keep = copy_toy(0);
                restore_toy(0, c->toy);
                const float floor = items::floor_y[0];
                restore_toy(0, keep);
                floor_strip(sim::cx[g] - half, sim::cx[g] + half, floor);
            }
            draw_single_toy(c->toy, 0);
        }
        gerbil_draw(g);
        if (toy) draw_single_toy(c->toy, 1);
        if (climbing) tube(sim::cx[g], sim::cy[g] - 120.0f, sim::cy[g] + 120.0f);
    }
    return gfx_frame_finish(0);
}

// ---------------------------------------------------------------- toys

constexpr float kToyCellW = 180.0f, kToyCellH = 190.0f, kToyZoom = 1.0f;

int32_t toys_main() {
    g_real.main();
    app::ui::sheet = 0;
    request_page_size();
    return 0;
}

// Rows: the eight kinds; columns: the twelve frames (three looks of four).
int32_t toys_render() {
    gfx_frame_begin();
    const int32_t kind = g_cell / 12, f = g_cell % 12;
    if ((kind + f / 4) % 2 == 0) {
        gfx_clear(0.95f, 0.91f, 0.83f, 1.0f);
    } else {
        gfx_clear(0.98f, 0.95f, 0.89f, 1.0f);
    }
    const std::vector<uint8_t> keep = copy_toy(0);
    const int32_t count = app::toys::count;
    float z = kToyZoom;
    toy_init(0, 0, kind);
    items::floor_y[0] = 1000.0f;
    items::x[0] = 1000.0f;
    items::variant[0] = f / 4;
    items::state[0] = f % 4;
    if (kind == kBall) items::phase[0] = 30.0f * static_cast<float>(f);
    if (kind == kSeesaw) {
        // the seesaw is drawn from the props: its tilt across the frames
        items::pivot_y[0] = 1000.0f - app::cfg::plank_half * math_sin(app::cfg::plank_max) -
                            5.0f * math_cos(app::cfg::plank_max);
        items::angle[0] = -app::cfg::plank_max + 2.0f * app::cfg::plank_max * static_cast<float>(f) / 11.0f;
        z = 0.42f;
    }
    camera_on(1000.0f, 1000.0f, kToyCellW * 0.5f, kToyCellH - 24.0f, z);
    app::toys::count = 1;
    const float half = kToyCellW * 0.5f / z + 10.0f;
    floor_strip(1000.0f - half, 1000.0f + half, 1000.0f);
    scene_toys(0);
    scene_toys(1);
    app::toys::count = count;
    restore_toy(0, keep);
    return gfx_frame_finish(0);
}

}  // namespace

void review_game_setup(const GameShot& shot, GuestEntries* entries, ReviewSize* size) {
    g_real = *entries;
    g_shot = shot;
    g_page_w = shot.room == -1 ? 1400 : 2000;
    g_page_h = shot.room == -1 ? 1800 : 900;
    entries->main = game_main;
    entries->tick = game_tick;
    *size = {g_page_w, g_page_h, 1, 1};
}

void review_gerbils_setup(float zoom, int32_t look, GuestEntries* entries, ReviewSize* size) {
    g_real = *entries;
    g_only_look = look >= 0 && look < 6 ? look : -1;
    kCellW = 200.0f * zoom / 1.3f;
    kCellH = 160.0f * zoom / 1.3f;
    kZoom = zoom;
    g_page_w = static_cast<int32_t>(kCellW);
    g_page_h = static_cast<int32_t>(kCellH);
    entries->main = gerbils_main;
    entries->tick = no_tick;
    entries->render = gerbils_render;
    *size = {g_page_w, g_page_h, kShotCount, g_only_look >= 0 ? 2 : 12};
}

void review_toys_setup(GuestEntries* entries, ReviewSize* size) {
    g_real = *entries;
    g_page_w = static_cast<int32_t>(kToyCellW);
    g_page_h = static_cast<int32_t>(kToyCellH);
    entries->main = toys_main;
    entries->tick = no_tick;
    entries->render = toys_render;
    *size = {g_page_w, g_page_h, 12, 8};
}

int32_t review_steps_before(int32_t cell) {
    g_cell = cell;
    return cell == 0 ? 3 : 1;  // the game adapts its canvas to the window in its first ticks
}
