// The game's interface on top of the scene: the heads-up display (hearts
// counter, goal panel, speed, help and zoom buttons, the Build button and the
// card of the selected gerbil), the hit areas placed in the world (room signs
// and refill buttons), the sheets (Build, toy choice, title) and the goal
// toast. Every screen function takes the `draw` flag and runs the same layout
// in the input pass (draw = 0, inside `tick`) and the draw pass (draw = 1,
// inside `render`).
#pragma once

#include <cstdint>

// Values of app.ui.sheet; any value other than the first three shows the title sheet.
inline constexpr int32_t kSheetNone = 0;
inline constexpr int32_t kSheetBuild = 1;
inline constexpr int32_t kSheetToyChoice = 2;
inline constexpr int32_t kSheetTitle = 3;

// Widget ids (layer 1: world, 2: heads-up display, 3: sheets).
inline constexpr int32_t kIdRoomSign0 = 100;  // + room
inline constexpr int32_t kIdRefill0 = 200;    // + toy
inline constexpr int32_t kIdSpeed = 1;
inline constexpr int32_t kIdHelp = 2;
inline constexpr int32_t kIdZoom = 3;
inline constexpr int32_t kIdBuild = 4;
inline constexpr int32_t kIdCardClose = 5;
inline constexpr int32_t kIdSheetClose = 6;
inline constexpr int32_t kIdBackdrop = 7;
inline constexpr int32_t kIdFloorCard = 8;
inline constexpr int32_t kIdAdoptCard = 9;
inline constexpr int32_t kIdPlay = 10;
inline constexpr int32_t kIdToyTile0 = 300;  // + kind

// Ticks the goal toast stays up, and the counter pulse after a tapped bubble.
inline constexpr int32_t kToastTicks = 180;
inline constexpr int32_t kPulseTicks = 12;

// Interface start values, from `main`; includes the camera reset.
void ui_reset();
// Hearts counter easing, pulse and toast timers; once per tick.
void hud_counters();

// Dispatch on app.ui.sheet: the heads-up display or one sheet.
void screens(int32_t draw);
// The interface's draw pass, after the scene: the screens, then the goal
// toast when no sheet is open.
void interface_draw();

// ---- heads-up display ------------------------------------------------------------
void top_bar(int32_t draw);
void build_button(int32_t draw);
void gerbil_card(int32_t draw);
// The layer-1 hit areas: room signs and the refill buttons of empty toys.
// Input pass only, while no sheet is open.
void world_buttons();
void goal_toast();

// ---- sheets --------------------------------------------------------------------------
// The dimmed backdrop, the panel, its header with the close button and the
// title; leaves a column open for the sheet's content.
void sheet_frame(int32_t draw, uint32_t title);
// Closes the content column; in the input pass a click anywhere no sheet
// widget took closes the sheet.
void sheet_end(int32_t draw);
void title_sheet(int32_t draw);
void build_sheet(int32_t draw);
void toy_sheet(int32_t draw);
// A purchase on the Build sheet at the current rectangle; 1 on a click that
// may buy (affordable and not done).
int32_t purchase_card(int32_t draw, int32_t id, int32_t icon, uint32_t title, int32_t cost, int32_t done,
                      int32_t affordable);
// The eight toy tiles in two rows over the current rectangle; the kind whose
// tile was clicked last in this pass, or -1.
int32_t toy_grid(int32_t draw, int32_t selected_kind);
int32_t toy_tile(int32_t draw, int32_t kind, int32_t selected);
