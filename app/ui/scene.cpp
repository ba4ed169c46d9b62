/*
 * Paints back to front, so call order decides what covers what: gerbils go between toy layers 0
 * and 1.
 */
#include "ui/scene.h"

#include "ui/scene_layers.h"

void scene(int32_t hot_room, int32_t hot_refill) {
    scene_sky();
    scene_roof();
    scene_walls();
    scene_frame();
    scene_ramps();
    scene_floors();
    scene_toys(0);
    scene_gerbils();
    scene_toys(1);
    scene_tubes();
    scene_signs(hot_room);
    scene_refills(hot_refill);
    scene_labels();
    scene_bubbles();
}
