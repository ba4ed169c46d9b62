// The immediate-mode interface kit: pointer interaction, the layout stack of
// row and column scopes, and the widgets. All of its state lives in the
// ui_ slots. A screen function runs the same layout in the input pass (inside
// `tick`, draw = 0: widgets test the pointer and report clicks) and in the
// draw pass (inside `render`, draw = 1: widgets draw and report nothing).
#pragma once

#include <cstdint>

// Widget layers.
inline constexpr int32_t kLayerWorld = 1;
inline constexpr int32_t kLayerHud = 2;
inline constexpr int32_t kLayerSheet = 3;

// Layout diagnostics, OR-ed into ui_status_value.
inline constexpr int32_t kUiStatusStackFull = 1;
inline constexpr int32_t kUiStatusNoScope = 2;
inline constexpr int32_t kUiStatusNegative = 4;
inline constexpr int32_t kUiStatusOverrun = 8;
inline constexpr int32_t kUiStatusRestTwice = 16;

// ---- interaction -------------------------------------------------------------
void ui_set_modal_layer(int32_t layer);
void ui_capture_pointer();
int32_t ui_interact(int32_t layer, int32_t id, float x, float y, float w, float h);
int32_t ui_interact_rect(int32_t layer, int32_t id);
int32_t ui_is_hot(int32_t layer, int32_t id);
int32_t ui_layer_allowed(int32_t layer);
int32_t ui_any_active();

// ---- layout (each sets the current rectangle ui_rect_x/y/w/h) ------------------
struct UiRect {
    float x;
    float y;
    float w;
    float h;
};
UiRect ui_rect();
void ui_set_rect(float x, float y, float w, float h);

void ui_begin_layout(float x, float y, float w, float h);
void ui_root();
// The four safe-area insets ui_root applies before its margin of 20.
float ui_safe_left();
float ui_safe_top();
float ui_safe_right();
float ui_safe_bottom();
void ui_push_scope(int32_t kind, int32_t direction, float x, float y, float w, float h, float spacing);
void ui_push_row(float spacing, int32_t direction);
void ui_push_column(float spacing, int32_t direction);
void ui_take(float size);
void ui_rest();
// What ui_rest would give along the innermost scope's axis, without taking
// it or touching the current rectangle: 0 when there is no room or no scope.
float ui_space_left();
void ui_pop();
void ui_inset(float left, float top, float right, float bottom);
void ui_place(float w, float h, int32_t h_align, int32_t v_align);

// ---- widgets (both passes; the input pass returns 1 on a click) ----------------
int32_t ui_icon_button(int32_t draw, int32_t layer, int32_t id, int32_t icon, int32_t colour);
int32_t ui_text_button(int32_t draw, int32_t layer, int32_t id, uint32_t text, int32_t colour, int32_t enabled);

// A horizontal slider over the current rectangle (x, y, w, h) for a whole
// number 0..100 that moves in steps of `step`. Its knob, h - 6 across (its
// shadow takes the 6 below), runs with its centre from x + r (0) to
// x + w - r (100), r being half the knob. A press anywhere on the rectangle
// sets the step nearest the pointer, and the value follows the pointer until
// the release, wherever the pointer goes meanwhile. The track is filled in
// `colour` up to the knob.
struct UiSliderResult {
    int32_t value;     // the value after this pass (the input pass may move it)
    int32_t released;  // 1 in the input pass whose release ended a hold on it
};
UiSliderResult ui_slider(int32_t draw, int32_t layer, int32_t id, int32_t value, int32_t step, int32_t colour);
