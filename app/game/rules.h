// The game's economy and progression: heart bubbles from the gerbils' joy,
// the hearts that collecting them earns, what hearts buy (floors, toy
// unlocks, adoptions) and the ten goals that pay bonus hearts. A purchase
// that is not allowed returns 0 and changes nothing.
#pragma once

#include <cstdint>

#include "ui/camera.h"

inline constexpr int32_t kBubbleSlots = 16;
inline constexpr int32_t kGoalCount = 10;
inline constexpr int32_t kMaxFloors = 8;
inline constexpr int32_t kMaxGerbils = 6;
inline constexpr int32_t kToyKinds = 8;

void progress_reset();
void new_game(int32_t seed);

void bubbles_step();
void bubble_spawn(float x, float y, int32_t value);
// Hearts credited; 0 when the slot is not live (inactive or flying).
int32_t bubble_collect(int32_t slot, int32_t tapped);
float bubble_diameter(int32_t slot);
ScreenPoint bubble_screen_pos(int32_t slot);
// The first live slot whose screen position is within reach of the point, or -1.
int32_t bubble_hit(float sx, float sy);

void goals_step();
int32_t goal_measure(int32_t goal);
int32_t goal_target(int32_t goal);
int32_t goal_reward(int32_t goal);
uint32_t goal_text(int32_t goal);

int32_t next_floor_cost();
int32_t next_adopt_cost();
int32_t can_build_floor();
int32_t can_adopt();
int32_t is_unlocked(int32_t kind);
int32_t can_unlock_toy(int32_t kind);
int32_t anything_affordable();
int32_t unlock_toy(int32_t kind);
int32_t new_floor_toy();
int32_t build_floor(int32_t kind);
int32_t adopt_gerbil();
int32_t set_room_toy(int32_t room, int32_t kind);
void refill_toy(int32_t toy);

// One simulation step of the game: the colony, then bubbles and goals.
void game_sim_step();
