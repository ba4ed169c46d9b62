#include "ui/ui_update.h"

#include "state_slots.h"
#include "ui/camera.h"
#include "ui/desktop_input.h"
#include "ui/hud.h"
#include "ui/keys.h"
#include "ui/ui_kit.h"

void ui_update() {
    ui_set_modal_layer(app::ui::sheet != kSheetNone ? kLayerSheet : 0);
    ui_capture_pointer();
    app::ui::hud_bottom = ui_safe_top() + 130.0f;
    hud_hot_room = -1;
    hud_hot_refill = -1;

    // Sheets and the heads-up display take the pointer first, then the hit
    // areas in the world, then the gestures on the world itself.
    const int32_t sheet_before = app::ui::sheet;
    screens(0);
    if (sheet_before == kSheetNone && app::ui::sheet == kSheetNone) {
        world_buttons();
        world_gestures();
        desktop_world_input();
    } else {
        app::ui::pressed_world = 0;
        app::ui::dragging = 0;
        desktop_sheet_open();
    }
    desktop_window_keys();
    camera_step();
    hud_counters();
    keys_remember();
}
