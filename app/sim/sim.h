// The gerbil simulation: tuning table, tower and routes, toys, locomotion,
// skeleton rig and behaviour. Every operation works on the guest's named
// state slots (app.cfg, app.sim, app.tower, app.toys, rig); nothing here
// allocates, reads a clock or calls the host beyond the slot interface.
//
// Gerbils are indexed by g (0 .. app.sim.count - 1), toys by their index into
// app.toys.items (toy i stands on floor i), edges and nodes by their index in
// app.tower. Angles are in degrees, positions in world units, speeds in world
// units per simulation step.
#pragma once

#include <cstdint>

// ---- tuning table and simulation step --------------------------------------------

// Writes every default of the tuning table app.cfg.
void cfg_defaults();

// Starts the colony afresh on the current tower: `count` gerbils, the
// generator seeded with `seed`.
void sim_reset(int32_t count, int32_t seed);

// One simulation step: the toys, then every gerbil in index order.
void sim_step();

// ---- tower and route graph --------------------------------------------------------

void tower_set_floors(int32_t n);
void tower_build();
// Adds a floor with a toy of `kind` and re-anchors every gerbil.
void tower_grow(int32_t kind);

float floor_y(int32_t section);
float roof_y();
int32_t level_of(float y);

float edge_len(int32_t e);
float edge_cost(int32_t e);
float edge_x_at(int32_t e, float t);
float edge_y_at(int32_t e, float t);
float edge_t_at_x(int32_t e, float x);
float edge_y_at_x(int32_t e, float x);
float edge_min_x(int32_t e);
float edge_max_x(int32_t e);
int32_t edge_covers_x(int32_t e, float x);
int32_t edge_walkable(int32_t e);
int32_t edge_at(float x, float y, float tol);
float edge_slope(int32_t e);

int32_t route_edge(int32_t g);
int32_t route_dir(int32_t g, int32_t k);
float route_length(int32_t g);
// Replaces gerbil g's route with the shortest one; 0 when there is none.
int32_t plan_route(int32_t g, int32_t from_edge, float from_t, int32_t to_edge, float to_t);

// ---- toys ---------------------------------------------------------------------------

void toys_setup();
void toy_init(int32_t toy, int32_t section, int32_t kind);
void toys_step();
void toy_refill(int32_t toy);
int32_t toy_empty(int32_t toy);
// Changes the toy of a room; gerbils using or heading to it give it up.
void toy_swap(int32_t section, int32_t kind);
float approach_x(int32_t toy);
float ball_radius();
void ball_push(int32_t toy, float impulse);
float plank_x(int32_t toy, float d);
float plank_y(int32_t toy, float d);
float plank_d(int32_t toy, float x);
int32_t over_plank(int32_t toy, float x);
int32_t toy_at(float x, float y);
int32_t toy_cell(int32_t toy);
// Pushes the visible toys of one layer (1: tunnels and sand baths, drawn over
// the gerbils; 0: every other kind) into the scene's open sprite run and
// returns the number of sprites pushed (2 per seesaw, 1 per other toy).
int32_t toys_draw(int32_t layer);

// ---- skeleton rig and pose ----------------------------------------------------------

void rig_setup();
int32_t rig_add_bone(int32_t parent, float x, float y, float angle);
int32_t rig_set_local(int32_t bone, float x, float y, float angle);
int32_t rig_solve(float rx, float ry, float ra);
// Poses the shared rig for gerbil g (body, legs, feet), in g's facing frame.
void pose_rig(int32_t g);
// Gerbil g is drawn: it is not napping and its band is on screen.
int32_t gerbil_drawn(int32_t g);
// Draws gerbil g in a sprite run of its own: the side view from the posed
// rig, or the front view while it faces the player.
void gerbil_draw(int32_t g);

// ---- gerbils ----------------------------------------------------------------------------

void gerbil_init(int32_t g, int32_t section);
void gerbil_reanchor(int32_t g);
// The player's order: gerbil g goes to this toy next.
void send_to_toy(int32_t g, int32_t toy);
// Hash of the text saying what gerbil g is doing.
uint32_t status_text(int32_t g);

// Body length (hip to shoulder) of gerbil g, by its look.
float body_length(int32_t g);
// Height and slope of the ground under gerbil g at a facing-frame x.
float ground_y(int32_t g, float x);
float ground_slope(int32_t g, float x);
