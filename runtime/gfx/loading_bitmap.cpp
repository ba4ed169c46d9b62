// The loading screen's bitmap (see loading_bitmap.h).
#include "loading_bitmap.h"

namespace {

// Each row as text, '#' for a lit cell.
constexpr const char* kRows[kLoadingRows] = {
    "   #   # ##### #     #   # ####   ###    ",
    "   #  #  #     #     #   # #   # #   #   ",
    "   # #   #     #     #   # #   # #   #   ",
    "   ##    ####  #     #   # ####  #####   ",
    "   # #   #     #     #   # # #   #   #   ",
    "   #  #  #     #      # #  #  #  #   #   ",
    "   #   # ##### #####   #   #   # #   #   ",
    "                                         ",
    "#      ###   ###  ####  ##### #   #  ### ",
    "#     #   # #   # #   #   #   ##  # #   #",
    "#     #   # #   # #   #   #   # # # #    ",
    "#     #   # ##### #   #   #   #  ## # ###",
    "#     #   # #   # #   #   #   #   # #   #",
    "#     #   # #   # #   #   #   #   # #   #",
    "#####  ###  #   # ####  ##### #   #  ### ",
};

}  // namespace

bool loading_cell_lit(int32_t row, int32_t column) {
    // The row and column are checked before kRows is indexed, so a caller may probe cells beyond
    // the edges.
    if (row < 0 || row >= kLoadingRows || column < 0 || column >= kLoadingColumns) return false;
    return kRows[row][column] == '#';
}

LoadingPlacement loading_placement(int32_t width, int32_t height) {
    // The smaller quotient wins: 1280 x 720 gives 26 across and 12 down, so cells of 12, with the
    // corner at (394, 270).
    int32_t cell = width / 49;
    if (cell > height / 60) cell = height / 60;
    // Below 82 x 30 the minimum cell makes the bitmap larger than the area, and the corner goes
    // negative: a width of 60 gives left = -11.
    if (cell < 2) cell = 2;
    return {cell, (width - kLoadingColumns * cell) / 2, (height - kLoadingRows * cell) / 2};
}
