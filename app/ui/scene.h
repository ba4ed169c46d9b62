// The scene: the cut-away tower with its sky, roof, rooms, floors, ramps,
// tubes, toys, gerbils, room signs, refill buttons, labels and heart bubbles,
// drawn into the render command buffer under the interface. It reads the
// game's state and changes none of it (posing gerbils only moves the rig).
#pragma once

#include <cstdint>

// The fourteen layers in order. `hot_room` and `hot_refill` are the room sign
// and refill button under the pointer in the latest input pass (-1: none).
void scene(int32_t hot_room, int32_t hot_refill);
