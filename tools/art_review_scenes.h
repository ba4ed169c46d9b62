// The guest side of kelvra_art_review: what each picture sets up in the
// guest's state and draws through the guest's own drawing code.
#pragma once

#include <cstdint>

#include "kelvra_guest_abi.h"

// A picture is a grid of cells, each drawn in a frame of its own (so nothing
// spills into a neighbour) and read back into its place.
struct ReviewSize {
    int32_t cell_width;  // logical pixels
    int32_t cell_height;
    int32_t columns;
    int32_t rows;
};

struct GameShot {
    int32_t ticks;   // ticks the game runs before the picture
    int32_t floors;  // floors built (all toys unlocked, six gerbils adopted)
    int32_t room;    // room the camera shows, -1 for the whole tower
};

void review_game_setup(const GameShot& shot, GuestEntries* entries, ReviewSize* size);
// `zoom` is the camera zoom of every cell (the game's follow zoom is 1.5);
// `look` >= 0 shows only that coat.
void review_gerbils_setup(float zoom, int32_t look, GuestEntries* entries, ReviewSize* size);
void review_toys_setup(GuestEntries* entries, ReviewSize* size);

// Runtime steps to run before cell `cell` is read back (cells in reading order).
int32_t review_steps_before(int32_t cell);
