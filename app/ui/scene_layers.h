// The layers of the scene, in the files that draw them. Each layer culls by
// world_rows_visible before it writes any command.
#pragma once

#include <cstdint>

// Tower: sky, roof, walls, frame and ground, ramps, floors with bedding, tubes.
void scene_sky();
void scene_roof();
void scene_walls();
void scene_frame();
void scene_ramps();
void scene_floors();
void scene_tubes();

// Toys and gerbils.
void scene_toys(int32_t layer);
void scene_gerbils();

// World-anchored interface: room signs, refill buttons, labels, bubbles.
void scene_signs(int32_t hot_room);
void scene_refills(int32_t hot_refill);
void scene_labels();
void scene_bubbles();
