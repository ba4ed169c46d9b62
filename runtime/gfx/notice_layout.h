// Where the player's notice goes and how its text is broken into lines,
// without a window: the room the guest's buttons leave free at the top of
// the window, the lines that fit it in a given face, and the panel around
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NoticeRect {
    float x, y, w, h;  // logical units
};

// The band at the top of the window that no button of the guest's
// interface covers on any of its screens, for a logical canvas of
// width x height whose safe area is (safe_x, safe_y, safe_w, safe_h) (a safe
// area of no width or height means the whole canvas). An empty rectangle
// (w or h 0) when the canvas is too small for one.
NoticeRect notice_room(float width, float height, float safe_x, float safe_y, float safe_w, float safe_h);

// A face as the layout sees it: the width of a text at size 1 (sizes scale
// widths linearly), and the distance from one line's top to the next at
// size 1.
struct NoticeFace {
    const void* font;
    float (*width)(const void* font, const char* text);
    float line_height;
};

// The text broken at spaces into lines no wider than `max_width` in `face`
// at `size` (a word wider than that is cut; no line starts or ends in a
// space), at most `max_lines` of them;
// when text was left over, the last line ends in "..." (shortened until it
// fits, if it can).
std::vector<std::string> notice_wrap_measured(const std::string& text, const NoticeFace& face, float size,
                                              float max_width, size_t max_lines);

// The notice drawn: its lines, their size, the panel around them and where
// the first line starts.
struct NoticeLayout {
    std::vector<std::string> lines;
    float size;
    float line_height;   // at `size`
    NoticeRect panel;
    float text_x, text_y;
};

// The notice in the room, at the largest of `sizes` (largest first) at
// which the whole text fits, else at the smallest with its last line cut
// short; the panel is as wide as its widest line and stands at the room's
// top right. No lines when nothing fits.
NoticeLayout notice_layout(const std::string& text, const NoticeRect& room, const NoticeFace& face,
                           const float* sizes, size_t size_count);
