// Operations shared between the simulation's own files: the steps of a
// gerbil's movement and behaviour, and the rig's leg solver. The rest of the
// game uses sim.h.
#pragma once

#include <cstdint>

#include "guest_math.h"
#include "sim/sim.h"
#include "state_slots.h"

namespace cfg = app::cfg;
namespace sim = app::sim;
namespace tower = app::tower;
namespace edges = app::tower::edges;
namespace nodes = app::tower::nodes;
namespace toys = app::toys;
namespace items = app::toys::items;
namespace bones = rig::bones;

// Capacities of the per-gerbil route and support lists.
inline constexpr int32_t kRouteCap = 24;
inline constexpr int32_t kSupportCap = 6;

// Toy kinds.
inline constexpr int32_t kWheel = 0;
inline constexpr int32_t kTunnel = 1;
inline constexpr int32_t kChewBlock = 2;
inline constexpr int32_t kHut = 3;
inline constexpr int32_t kBall = 4;
inline constexpr int32_t kSandBath = 5;
inline constexpr int32_t kSeedDish = 6;
inline constexpr int32_t kSeesaw = 7;

// Modes, activity phases, gaits, grounds and poses.
inline constexpr int32_t kModeIdle = 0;
inline constexpr int32_t kModeWalk = 1;
inline constexpr int32_t kModeTurn = 2;
inline constexpr int32_t kModeClimb = 3;
inline constexpr int32_t kModeUse = 4;
inline constexpr int32_t kModeNap = 5;
inline constexpr int32_t kPhaseNone = 0;
inline constexpr int32_t kPhaseHeading = 1;
inline constexpr int32_t kPhaseArrived = 2;
inline constexpr int32_t kPhaseUsing = 3;
inline constexpr int32_t kPhaseCrossing = 4;
inline constexpr int32_t kGaitDash = 0;
inline constexpr int32_t kGaitSniff = 1;
inline constexpr int32_t kGaitCreep = 2;
inline constexpr int32_t kGroundEdges = 0;
inline constexpr int32_t kGroundWheel = 1;
inline constexpr int32_t kGroundFlat = 2;
inline constexpr int32_t kPoseNone = 0;
inline constexpr int32_t kPoseSitUp = 1;
inline constexpr int32_t kPoseGnaw = 2;
inline constexpr int32_t kPoseRoll = 3;
inline constexpr int32_t kPoseRearUp = 4;
inline constexpr int32_t kEdgeFloor = 0;
inline constexpr int32_t kEdgeRamp = 1;
inline constexpr int32_t kEdgeTube = 2;

// ---- locomotion (movement of one gerbil step) -------------------------------------------

int32_t move_step(int32_t g);
float gait_speed(int32_t g);
void speed_step(int32_t g);
int32_t walk_step(int32_t g);
int32_t next_segment(int32_t g);
void turn_step(int32_t g);
void flip_facing(int32_t g);
int32_t climb_step(int32_t g);
void support_edges(int32_t g);
float hip_x(int32_t g);
void place_on_edge(int32_t g, int32_t e, float t, float facing);
void settle_pose(int32_t g);

// ---- feet ------------------------------------------------------------------------------------

// Gait blend k, stride length and swing duration at gerbil g's speed.
float gait_blend(int32_t g);
float stride_length(int32_t g);
float swing_ticks(int32_t g);
// Foot i (g * 4 + f) is planted / is a fore foot held off the ground.
bool foot_planted(int32_t i);
bool foot_held(int32_t i);
// Where foot i is: on the ridden plank when it stands there, else its slots.
float foot_pos_x(int32_t i);
float foot_pos_y(int32_t i);
float ankle_height(int32_t f);
float leg_reach(int32_t f);
void plant_foot(int32_t i, float x);
void start_swing(int32_t g, int32_t f, float target);
void feet_step(int32_t g);
// Distances between each planted leg's reach and its foot; returns the largest.
float update_gaps(int32_t g);

// ---- rig and posture -------------------------------------------------------------------------

// Two-bone inverse kinematics of root bone r and knee bone k towards (tx, ty).
void leg_solve(int32_t r, int32_t k, float upper, float lower, float tx, float ty, float bend, float lo1,
               float hi1, float lo2, float hi2);
void posture_step(int32_t g);
void ears_tail_step(int32_t g);

// ---- behaviour ---------------------------------------------------------------------------------

void needs_drift(int32_t g);
void mode_work(int32_t g);
void on_arrival(int32_t g);
void visit_step(int32_t g);
void front_step(int32_t g);
int32_t toy_available(int32_t toy, int32_t g);
int32_t kind_available(int32_t g, int32_t kind);
float route_to_toy(int32_t g, int32_t toy);
void route_to_x(int32_t g, float x);
void start_walking(int32_t g);
void clear_pose(int32_t g);
void end_activity(int32_t g);
void finish_activity(int32_t g, int32_t success);
int32_t pick_need_kind(int32_t g);
int32_t pick_play_kind(int32_t g);
int32_t nearest_toy_of_kind(int32_t g, int32_t kind);
int32_t go_to_toy(int32_t g, int32_t toy);
void wander(int32_t g);
void choose_next(int32_t g);
void fidget(int32_t g);
int32_t joy_reward(int32_t g, int32_t kind);

// ---- toy use --------------------------------------------------------------------------------------

void begin_use(int32_t g);
void use_step(int32_t g);
void kick_ball(int32_t g, int32_t toy);
void joy_tick(int32_t g, int32_t c);

// Clamps a need to 0..100.
inline float need_clamp(float x) { return math_clamp(x, 0.0f, 100.0f); }
