// Where the interface puts its widgets for the canvas the bot sees, worked
// out from the layout rules (safe area, root margin, rows and columns) the
// way a person finds a button by looking: the bot computes these on its own
// and never asks the game where a widget is.
#pragma once

#include <cstdint>

#include "bot_view.h"

struct BotRect {
    float x, y, w, h;
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
    bool contains(float px, float py) const { return x <= px && px < x + w && y <= py && py < y + h; }
};

// Heads-up display (layer 2).
BotRect layout_root(const BotView& v);
BotRect layout_help_button(const BotView& v);
BotRect layout_speed_button(const BotView& v);
BotRect layout_zoom_button(const BotView& v);
BotRect layout_build_button(const BotView& v);
BotRect layout_gerbil_card(const BotView& v);
float layout_hud_bottom(const BotView& v);

// Sheets (layer 3).
BotRect layout_sheet_close(const BotView& v);
BotRect layout_play_button(const BotView& v);
BotRect layout_floor_card(const BotView& v);
BotRect layout_adopt_card(const BotView& v);
// The tile of `kind` on the Build sheet (build = true) or the toy-choice sheet.
BotRect layout_toy_tile(const BotView& v, bool build, int32_t kind);

// The world (layer 1) and what floats in it.
float world_sx(const BotView& v, float wx);
float world_sy(const BotView& v, float wy);
float floor_y(const BotView& v, int32_t room);
BotRect layout_room_sign(const BotView& v, int32_t room);
BotRect layout_refill_button(const BotView& v, int32_t toy);
// Screen position of a bubble `ahead` simulation steps from now.
void bubble_screen(const BotView& v, int32_t slot, int32_t ahead, float* sx, float* sy);
// Whether a screen point is free of every heads-up widget, so that a press
// there reaches the world.
bool layout_point_in_world(const BotView& v, float x, float y);
