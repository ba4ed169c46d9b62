// What the bot sees of the game after a tick: the guest's state read by name
// through the state registry, as a person reads the screen. Nothing here
// writes the game's state.
#pragma once

#include <cstdint>

inline constexpr int32_t kBotMaxGerbils = 6;
inline constexpr int32_t kBotMaxFloors = 8;
inline constexpr int32_t kBotMaxToys = 12;
inline constexpr int32_t kBotBubbles = 16;
inline constexpr int32_t kBotKinds = 8;

struct BotBubble {
    float x, y;
    int32_t value, age, fly, active;
};

struct BotToy {
    int32_t kind, section, state;
    float x, floor_y;
};

struct BotView {
    // canvas, safe area (as the interface reads it) and camera
    float w, h, safe_x, safe_y, safe_w, safe_h;
    float cam_x, cam_y, zoom, zoom_target;
    // interface
    int32_t sheet, sheet_room, speed, selected, follow;
    int32_t hot_id, hot_layer, active_id, active_layer;
    // rules
    int32_t hearts, hearts_total, taps, goal, climbs_followed;
    int32_t unlocked[kBotKinds], unlock_cost[kBotKinds];
    int32_t floor_cost, adopt_cost, start_floors, start_tobrels;
    BotBubble bubbles[kBotBubbles];
    // tower, gerbils, toys
    int32_t floors, section_kind[kBotMaxFloors];
    float world_h, toy_scale;
    int32_t gerbils, mode[kBotMaxGerbils];
    float cx[kBotMaxGerbils], cy[kBotMaxGerbils];
    int32_t toy_count;
    BotToy toys[kBotMaxToys];
    int32_t sim_tick;
};

// Checks once that every name the bot reads is in the registry (a missing
// name would read as 0); prints the first missing one and returns false.
bool bot_view_names_present();
// Reads the view from the registry.
void bot_view_read(BotView* v);
