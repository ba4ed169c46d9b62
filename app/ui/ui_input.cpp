// The kit's pointer interaction: the first pointer of the frame record, the
// hot widget under it, the active widget holding it since its press, and the
// modal layer that alone may interact while a sheet is open.
#include "state_slots.h"
#include "ui/ui_kit.h"

namespace pointers = app::frame::pointers;

namespace {

constexpr int32_t kScrollSlots = 32;

void clear_active() {
    ui_active_id = 0;
    ui_active_layer = 0;
    ui_active_pointer = -1;
}

}  // namespace

void ui_set_modal_layer(int32_t layer) {
    // A hold on a widget that the new modal layer shuts out ends here, so that
    // its release cannot click it later.
    if (layer != 0 && layer != ui_modal_layer && ui_active_id != 0 && ui_active_layer != layer) clear_active();
    // Closing the modal layer ends a hold on one of its widgets.
    if (layer == 0 && ui_modal_layer != 0 && ui_active_layer == ui_modal_layer) clear_active();
    ui_modal_layer = layer;
}

void ui_capture_pointer() {
    if (app::frame::pointer_count < 1) {
        ui_input_pointer_id = -1;
        ui_input_pointer_x = 0.0f;
        ui_input_pointer_y = 0.0f;
        ui_input_pointer_down = 0;
        ui_input_went_down = 0;
        ui_input_went_up = 0;
    } else {
        ui_input_pointer_id = pointers::id[0];
        ui_input_pointer_x = pointers::x_logical[0];
        ui_input_pointer_y = pointers::y_logical[0];
        ui_input_pointer_down = pointers::is_down[0] != 0 ? 1 : 0;
        ui_input_went_down = pointers::went_down[0] != 0 ? 1 : 0;
        ui_input_went_up = pointers::went_up[0] != 0 ? 1 : 0;
    }
    ui_hot_id = 0;
    ui_hot_layer = 0;
    ui_pointer_consumed = 0;
    if (ui_input_pointer_id < 0) {
        clear_active();
        for (int32_t i = 0; i < kScrollSlots; ++i) ui_scroll_drag_pointer[i] = -1;
    }
}

int32_t ui_layer_allowed(int32_t layer) { return ui_modal_layer == 0 || ui_modal_layer == layer ? 1 : 0; }

int32_t ui_any_active() { return ui_active_id != 0 ? 1 : 0; }

int32_t ui_is_hot(int32_t layer, int32_t id) { return layer == ui_hot_layer && id == ui_hot_id ? 1 : 0; }

int32_t ui_interact(int32_t layer, int32_t id, float x, float y, float w, float h) {
    if (id <= 0) {
        ui_status_value |= kUiStatusNegative;
        return 0;
    }
    const int32_t pointer = ui_input_pointer_id;
    if (pointer < 0) return 0;
    const float px = ui_input_pointer_x;
    const float py = ui_input_pointer_y;
    const bool inside = x <= px && px < x + w && y <= py && py < y + h;
    const bool allowed = ui_layer_allowed(layer) != 0;
    const bool consumed = ui_pointer_consumed != 0;
    // The last qualifying widget of the pass is hot.
    if (inside && allowed && !consumed) {
        ui_hot_id = id;
        ui_hot_layer = layer;
    }
    if (!allowed) return 0;
    if (consumed && id != ui_active_id) return 0;
    // The first widget in pass order under a press takes it.
    if (inside && ui_input_went_down != 0 && !consumed) {
        ui_active_id = id;
        ui_active_layer = layer;
        ui_active_pointer = pointer;
        ui_pointer_consumed = 1;
    }
    if (ui_active_id == id && ui_active_layer == layer && ui_active_pointer == pointer) {
        if (ui_input_pointer_down == 0 && ui_input_went_up == 0) return 0;
        if (ui_input_went_up != 0) {
            // A click is a press and a release both on the widget, whatever
            // the pointer did in between.
            clear_active();
            return inside ? 1 : 0;
        }
        return 0;
    }
    return 0;
}

int32_t ui_interact_rect(int32_t layer, int32_t id) {
    return ui_interact(layer, id, ui_rect_x, ui_rect_y, ui_rect_w, ui_rect_h);
}
