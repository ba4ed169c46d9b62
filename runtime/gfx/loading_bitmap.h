// The loading screen's picture: a bitmap of 15 rows by 41 cells that spells
// KELVRA (rows 0-6) over LOADING (rows 8-14) in 5 x 7 block capitals, one
// blank column between letters. No window system needed.
#pragma once

#include <cstdint>

inline constexpr int32_t kLoadingRows = 15;
inline constexpr int32_t kLoadingColumns = 41;

// Whether the cell is lit; false outside the bitmap.
bool loading_cell_lit(int32_t row, int32_t column);

// Where the bitmap goes on a logical area of width x height: the cell size
// (width / 49, at most height / 60, at least 2) and the top-left corner that
// centres it.
struct LoadingPlacement {
    int32_t cell;
    int32_t left, top;
};
LoadingPlacement loading_placement(int32_t width, int32_t height);
