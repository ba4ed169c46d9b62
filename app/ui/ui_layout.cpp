// The kit's layout: a current rectangle shaped by a stack of row and column
// scopes. Misuse never stops the program: it sets a bit in ui_status_value
// and yields an empty or clamped rectangle, and no operation indexes the
// scope collections outside 0..31 whatever the depth slot holds.
#include "guest_math.h"
#include "state_slots.h"
#include "ui/ui_kit.h"

namespace display = app::frame::display;

namespace {

constexpr int32_t kStackCapacity = 32;
constexpr int32_t kRow = 0;
constexpr int32_t kColumn = 1;
constexpr int32_t kFromEnd = 1;
constexpr float kRootMargin = 20.0f;
constexpr float kMaxSafeInset = 96.0f;

void status(int32_t bit) { ui_status_value |= bit; }

// The innermost open scope, or -1 when none is open.
int32_t top_scope() {
    const int32_t depth = ui_stack_depth;
    // Accepted depths are 1..32, so the result is an index 0..31. A depth slot holding 33 or -5
    // counts as no open scope and never reaches the arrays.
    if (depth < 1 || depth > kStackCapacity) return -1;
    return depth - 1;
}

// Take and rest: while refused pushes await their pops, or with no scope
// open, the rectangle is empty. Returns the innermost scope or -1.
int32_t scope_for_item() {
    // Refusals are tested first because the scope on top of the stack is not the one the caller
    // believes it opened. No bit is set here, since the refused push has already recorded
    // kUiStatusStackFull.
    if (ui_scope_overflow_count > 0) {
        ui_set_rect(0.0f, 0.0f, 0.0f, 0.0f);
        return -1;
    }
    const int32_t d = top_scope();
    if (d < 0) {
        status(kUiStatusNoScope);
        ui_set_rect(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return d;
}

float safe_inset(float value) { return math_clamp(value, 0.0f, kMaxSafeInset); }

}  // namespace

UiRect ui_rect() { return {ui_rect_x, ui_rect_y, ui_rect_w, ui_rect_h}; }

void ui_set_rect(float x, float y, float w, float h) {
    ui_rect_x = x;
    ui_rect_y = y;
    ui_rect_w = w;
    ui_rect_h = h;
}

// Clears the status bits too, so a caller that wants those of the previous layout must read them
// first. The scope arrays keep their old contents, because a push writes each field of its slot
// before the raised depth exposes it.
void ui_begin_layout(float x, float y, float w, float h) {
    ui_set_rect(x, y, w, h);
    ui_status_value = 0;
    ui_stack_depth = 0;
    ui_scope_overflow_count = 0;
    ui_scroll_current_slot = -1;
    ui_scroll_current_x = 0.0f;
    ui_scroll_current_y = 0.0f;
    ui_scroll_current_w = 0.0f;
    ui_scroll_clip_active = 0;
    ui_scroll_current_content_h = 0.0f;
    ui_scroll_current_h = 0.0f;
    ui_scroll_current_max_offset = 0.0f;
}

float ui_safe_left() { return display::safe_width > 1.0f ? safe_inset(display::safe_x) : 0.0f; }

// On a canvas 1280 wide with safe_x 40 and safe_width 1200 the right inset is 1280 - 40 - 1200 =
// 40. A safe area reaching past the canvas gives a negative difference, which safe_inset turns
// into 0.
float ui_safe_right() {
    return display::safe_width > 1.0f ? safe_inset(app::ui::w - display::safe_x - display::safe_width) : 0.0f;
}

float ui_safe_top() { return display::safe_height > 1.0f ? safe_inset(display::safe_y) : 0.0f; }

float ui_safe_bottom() {
    return display::safe_height > 1.0f ? safe_inset(app::ui::h - display::safe_y - display::safe_height) : 0.0f;
}

void ui_root() {
    // The layout begins before the inset, so a negative-size bit raised by insetting a tiny canvas
    // survives the reset.
    ui_begin_layout(0.0f, 0.0f, app::ui::w, app::ui::h);
    ui_inset(ui_safe_left() + kRootMargin, ui_safe_top() + kRootMargin, ui_safe_right() + kRootMargin,
             ui_safe_bottom() + kRootMargin);
}

void ui_push_scope(int32_t kind, int32_t direction, float x, float y, float w, float h, float spacing) {
    const int32_t d = ui_stack_depth;
    // A full stack (or a depth no push leaves) refuses the push; the pop that
    // answers it cancels the refusal instead of closing a real scope.
    if (d >= kStackCapacity || d < 0) {
        status(kUiStatusStackFull);
        ui_scope_overflow_count += 1;
        ui_set_rect(x, y, w, h);
        return;
    }
    ui_scope_kind[d] = kind;
    ui_scope_direction[d] = direction;
    ui_scope_x[d] = x;
    ui_scope_y[d] = y;
    ui_scope_w[d] = w;
    ui_scope_h[d] = h;
    ui_scope_rest_used[d] = 0;
    // The parent is the rectangle current before this push, which may differ from the x, y, w, h
    // passed in. It has to be saved before ui_set_rect below replaces it, because ui_pop restores
    // it from here.
    ui_scope_parent_x[d] = ui_rect_x;
    ui_scope_parent_y[d] = ui_rect_y;
    ui_scope_parent_w[d] = ui_rect_w;
    ui_scope_parent_h[d] = ui_rect_h;
    if (spacing < 0.0f) {
        spacing = 0.0f;
        status(kUiStatusNegative);
    }
    ui_scope_spacing[d] = spacing;
    // Any kind other than kColumn is laid out as a row, and ui_take, ui_rest and ui_space_left
    // make the same test.
    const bool row = kind != kColumn;
    if (direction == kFromEnd) {
        // A scope filled from its end starts the cursor at the far edge: a row with x 20 and w 200
        // starts at 220.
        ui_scope_cursor[d] = row ? x + w : y + h;
    } else {
        ui_scope_cursor[d] = row ? x : y;
    }
    ui_stack_depth = d + 1;
    ui_set_rect(x, y, w, h);
}

void ui_push_row(float spacing, int32_t direction) {
    ui_push_scope(kRow, direction, ui_rect_x, ui_rect_y, ui_rect_w, ui_rect_h, spacing);
}

void ui_push_column(float spacing, int32_t direction) {
    ui_push_scope(kColumn, direction, ui_rect_x, ui_rect_y, ui_rect_w, ui_rect_h, spacing);
}

// Cuts one item off the scope at its cursor. In a row with x 20, w 200 and spacing 10, taking 50
// forwards yields x 20 and moves the cursor to 80; from the end it yields x 170 and moves the
// cursor to 160.
void ui_take(float size) {
    const int32_t d = scope_for_item();
    if (d < 0) return;
    if (size < 0.0f) {
        size = 0.0f;
        status(kUiStatusNegative);
    }
    const bool row = ui_scope_kind[d] != kColumn;
    // The scope's extent along its axis: start and length.
    const float start = row ? ui_scope_x[d] : ui_scope_y[d];
    const float length = row ? ui_scope_w[d] : ui_scope_h[d];
    float c = ui_scope_cursor[d];
    if (ui_scope_direction[d] == kFromEnd) {
        c = c - size;
        ui_scope_cursor[d] = c - ui_scope_spacing[d];
        if (c < start) status(kUiStatusOverrun);
    } else {
        ui_scope_cursor[d] = c + size + ui_scope_spacing[d];
        // Spacing is left out of the test, so a last item may end exactly on the edge. An overrun
        // only sets the bit; the item keeps its full size and sticks out of the scope.
        if (c + size > start + length) status(kUiStatusOverrun);
    }
    if (row) {
        ui_set_rect(c, ui_scope_y[d], size, ui_scope_h[d]);
    } else {
        ui_set_rect(ui_scope_x[d], c, ui_scope_w[d], size);
    }
}

// Gives what lies between the cursor and the scope's open edge without moving the cursor, so fixed
// sizes must be taken before the rest or they would overlap it.
void ui_rest() {
    const int32_t d = scope_for_item();
    if (d < 0) return;
    if (ui_scope_rest_used[d] == 1) {
        status(kUiStatusRestTwice);
        ui_set_rect(ui_rect_x, ui_rect_y, 0.0f, 0.0f);
        return;
    }
    ui_scope_rest_used[d] = 1;
    const bool row = ui_scope_kind[d] != kColumn;
    const float start = row ? ui_scope_x[d] : ui_scope_y[d];
    const float length = row ? ui_scope_w[d] : ui_scope_h[d];
    const float cursor = ui_scope_cursor[d];
    float from = cursor;
    float extent = start + length - cursor;
    if (ui_scope_direction[d] == kFromEnd) {
        from = start;
        extent = cursor - start;
    }
    // A take that ends flush with the edge still adds its spacing: in a 200 wide row with spacing
    // 10 it leaves the extent at -10, which becomes 0 with the overrun bit set.
    if (extent < 0.0f) {
        extent = 0.0f;
        status(kUiStatusOverrun);
    }
    if (row) {
        ui_set_rect(from, ui_scope_y[d], extent, ui_scope_h[d]);
    } else {
        ui_set_rect(ui_scope_x[d], from, ui_scope_w[d], extent);
    }
}

// Measures the same extent as ui_rest but changes neither the rectangle nor the status, so it can
// be asked before deciding what to take.
float ui_space_left() {
    if (ui_scope_overflow_count > 0) return 0.0f;
    const int32_t d = top_scope();
    if (d < 0 || ui_scope_rest_used[d] == 1) return 0.0f;
    const bool row = ui_scope_kind[d] != kColumn;
    const float start = row ? ui_scope_x[d] : ui_scope_y[d];
    const float length = row ? ui_scope_w[d] : ui_scope_h[d];
    const float cursor = ui_scope_cursor[d];
    const float extent = ui_scope_direction[d] == kFromEnd ? cursor - start : start + length - cursor;
    return math_max(0.0f, extent);
}

void ui_pop() {
    // Refused pushes are the innermost ones, so their pops come first. After 33 pushes from an
    // empty stack, the first pop cancels the refusal and the next 32 close real scopes.
    if (ui_scope_overflow_count > 0) {
        // This pop answers a refused push: no real scope closes.
        ui_scope_overflow_count -= 1;
        ui_set_rect(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const int32_t d = top_scope();
    if (d < 0) {
        status(kUiStatusNoScope);
        return;
    }
    ui_set_rect(ui_scope_parent_x[d], ui_scope_parent_y[d], ui_scope_parent_w[d], ui_scope_parent_h[d]);
    ui_stack_depth = d;
}

void ui_inset(float left, float top, float right, float bottom) {
    float w = ui_rect_w - left - right;
    float h = ui_rect_h - top - bottom;
    if (w < 0.0f) {
        w = 0.0f;
        status(kUiStatusNegative);
    }
    if (h < 0.0f) {
        h = 0.0f;
        status(kUiStatusNegative);
    }
    // The corner moves by the full left and top even when the size was clamped: insetting a width
    // of 100 by 60 on both sides gives width 0, 60 further right. Negative insets enlarge the
    // rectangle.
    ui_set_rect(ui_rect_x + left, ui_rect_y + top, w, h);
}

namespace {

// With outer 100 and inner 40, centring (1) adds 30 and end alignment (2) adds 60; other values
// keep the start. A larger inner size makes the offset negative, so a centred item overhangs both
// sides equally.
float align(float start, float outer, float inner, int32_t how) {
    if (how == 1) return start + (outer - inner) / 2.0f;
    if (how == 2) return start + outer - inner;
    return start;
}

}  // namespace

void ui_place(float w, float h, int32_t h_align, int32_t v_align) {
    if (w < 0.0f) {
        w = 0.0f;
        status(kUiStatusNegative);
    }
    if (h < 0.0f) {
        h = 0.0f;
        status(kUiStatusNegative);
    }
    ui_set_rect(align(ui_rect_x, ui_rect_w, w, h_align), align(ui_rect_y, ui_rect_h, h, v_align), w, h);
}
