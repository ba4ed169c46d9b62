/*
 * Works out where buttons, cards and tiles lie on the canvas, and turns world coordinates into
 * screen ones, from the BotView passed in and nothing else. Heads-up rectangles start from
 * layout_root, the canvas less clamped safe-area insets and a margin; sheet rectangles start from
 * sheet_content, a panel of limited size centred in that root. World positions pass through
 * world_sx and world_sy, which apply the camera offset and then the zoom. No state is kept, so a
 * result holds only for the view it came from.
 */
#include "bot_layout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRootMargin = 20.0f;
// The interface trusts a safe-area inset up to this much.
constexpr float kMaxSafeInset = 96.0f;
constexpr float kHeader = 88.0f;
constexpr float kGap = 16.0f;
constexpr float kBar = 96.0f;
// Tiles in reading order on the toy grid.
constexpr int32_t kGridKinds[8] = {6, 0, 3, 4, 1, 5, 2, 7};

struct Insets {
    float left, top, right, bottom;
};

// A safe extent of 1 or less counts as no safe area on that axis and leaves its insets at 0. With
// w 1000, safe_x 120 and safe_w 800, left is cut from 120 to 96 and right is 80.
Insets safe_insets(const BotView& v) {
    Insets in{0, 0, 0, 0};
    if (v.safe_w > 1.0f) {
        in.left = std::clamp(v.safe_x, 0.0f, kMaxSafeInset);
        in.right = std::clamp(v.w - v.safe_x - v.safe_w, 0.0f, kMaxSafeInset);
    }
    if (v.safe_h > 1.0f) {
        in.top = std::clamp(v.safe_y, 0.0f, kMaxSafeInset);
        in.bottom = std::clamp(v.h - v.safe_y - v.safe_h, 0.0f, kMaxSafeInset);
    }
    return in;
}

// The box of w x h centred in r.
BotRect centred(const BotRect& r, float w, float h) { return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h}; }

// The sheet's content column: the panel inset by 32, 24, 32, 32.
BotRect sheet_content(const BotView& v) {
    // The limits are taken against the canvas, not the root: a canvas 1280 wide without insets
    // gives a panel from x 0, although the root starts at 20.
    const BotRect panel = centred(layout_root(v), std::min(v.w, 1480.0f), std::min(v.h, 840.0f));
    return {panel.x + 32, panel.y + 24, panel.w - 64, panel.h - 56};
}

}  // namespace

BotRect layout_root(const BotView& v) {
    const Insets in = safe_insets(v);
    return {in.left + kRootMargin, in.top + kRootMargin, v.w - in.left - in.right - 2 * kRootMargin,
            v.h - in.top - in.bottom - 2 * kRootMargin};
}

BotRect layout_help_button(const BotView& v) {
    const BotRect r = layout_root(v);
    return {r.x + r.w - kBar, r.y, kBar, kBar};
}

BotRect layout_speed_button(const BotView& v) {
    BotRect b = layout_help_button(v);
    b.x -= kBar + 14;
    return b;
}

BotRect layout_zoom_button(const BotView& v) {
    BotRect b = layout_speed_button(v);
    b.x -= kBar + 14;
    return b;
}

BotRect layout_build_button(const BotView& v) {
    const BotRect r = layout_root(v);
    return {r.x + r.w - 150, r.y + r.h - 150, 150, 150};
}

BotRect layout_gerbil_card(const BotView& v) {
    const Insets in = safe_insets(v);
    const BotRect r = layout_root(v);
    // Keeps the card clear of the build button, which is 150 wide. On a canvas 800 wide without
    // insets the card is 590 wide and ends at 610, and the button starts at 630.
    const float e = std::min(640.0f, v.w - 150 - 60 - in.left - in.right);
    return {r.x, r.y + r.h - 176, e, 176};
}

float layout_hud_bottom(const BotView& v) { return safe_insets(v).top + 130; }

BotRect layout_sheet_close(const BotView& v) {
    const BotRect c = sheet_content(v);
    return {c.x + c.w - kHeader, c.y, kHeader, kHeader};
}

BotRect layout_play_button(const BotView& v) {
    const BotRect c = sheet_content(v);
    // What remains under the header and five rows of 64 with their gaps. A content height of 560
    // leaves 56, so the button shrinks from 96 to 56.
    const float rest = c.h - (kHeader + kGap) - 5 * (64 + kGap);
    const float h = std::min(96.0f, rest);
    return {c.x + (c.w - 400) / 2, c.y + c.h - h, 400, h};
}

BotRect layout_floor_card(const BotView& v) {
    const BotRect c = sheet_content(v);
    return {c.x, c.y + kHeader + kGap, (c.w - 20) / 2, 160};
}

BotRect layout_adopt_card(const BotView& v) {
    const BotRect c = sheet_content(v);
    const float floor_w = (c.w - 20) / 2;
    return {c.x + floor_w + 20, c.y + kHeader + kGap, c.w - floor_w - 20, 160};
}

BotRect layout_toy_tile(const BotView& v, bool build, int32_t kind) {
    const BotRect c = sheet_content(v);
    // Build sheet: the cards (160) and the hint line (44) come before the grid.
    const float top = kHeader + kGap + (build ? 160 + kGap + 44 + kGap : 0.0f);
    const BotRect grid{c.x, c.y + top, c.w, c.h - top};
    const float row_h = (grid.h - kGap) / 2;
    // Four tiles share the width with three gaps of 16, hence 48. Kind 1 is found at index 4, so
    // it lands in row 1, column 0.
    const float tile_w = (grid.w - 48) / 4;
    int32_t at = 0;
    while (at < 8 && kGridKinds[at] != kind) ++at;
    const int32_t row = at / 4, column = at % 4;
    return {grid.x + static_cast<float>(column) * (tile_w + kGap), grid.y + static_cast<float>(row) * (row_h + kGap), tile_w,
            row_h};
}

float world_sx(const BotView& v, float wx) { return (wx - v.cam_x) * v.zoom; }
float world_sy(const BotView& v, float wy) { return (wy - v.cam_y) * v.zoom; }
float floor_y(const BotView& v, int32_t room) { return v.world_h - 60 - 300.0f * static_cast<float>(room); }

BotRect layout_room_sign(const BotView& v, int32_t room) {
    const float s = std::clamp(v.zoom, 0.7f, 1.0f);
    const float w = 310 * s, h = 80 * s;
    const float x = world_sx(v, 1000) - w / 2;
    // The sign's top sits 278 units above the floor. Once that scrolls above the heads-up strip
    // the sign sticks to the strip's lower edge, until its own bottom reaches 190 units above the
    // floor and it leaves with the room.
    const float y = std::max(world_sy(v, floor_y(v, room) - 278),
                             std::min(layout_hud_bottom(v), world_sy(v, floor_y(v, room) - 190) - h));
    return {x, y, w, h};
}

BotRect layout_refill_button(const BotView& v, int32_t toy) {
    const BotToy& t = v.toys[toy];
    const float cx = world_sx(v, t.x + 110 * v.toy_scale) + 46;
    const float cy = world_sy(v, t.floor_y - 40) - 46;
    return {cx - 46, cy - 46, 92, 92};
}

void bubble_screen(const BotView& v, int32_t slot, int32_t ahead, float* sx, float* sy) {
    const BotBubble& b = v.bubbles[slot];
    // Only the rise still to come is added to b.y: age 80 with ahead 20 gives 89 - 80 = 9 steps,
    // or 4.5 units.
    const int32_t age = b.age + ahead;
    // It rises half a unit per step during its first 90 steps.
    const float rise = 0.5f * static_cast<float>(std::max(0, std::min(age, 89) - std::min(b.age, 89)));
    // The sway repeats every 120 steps and is shifted by 40 degrees per slot. Its 6 pixels are
    // added after the zoom, so they do not scale.
    const double degrees = 3.0 * age + 40.0 * slot;
    *sx = world_sx(v, b.x);
    *sy = world_sy(v, b.y - rise) + 6.0f * static_cast<float>(std::sin(degrees * 3.14159265358979 / 180.0));
}

bool layout_point_in_world(const BotView& v, float x, float y) {
    if (x < 0 || y < 0 || x >= v.w || y >= v.h) return false;
    if (y < layout_hud_bottom(v)) return false;
    if (layout_build_button(v).contains(x, y)) return false;
    if (v.selected >= 0 && layout_gerbil_card(v).contains(x, y)) return false;
    return true;
}
