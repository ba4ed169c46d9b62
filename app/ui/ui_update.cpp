#include "ui/ui_update.h"

#include "state_slots.h"
#include "ui/camera.h"
#include "ui/ui_kit.h"

namespace {

constexpr float kTopBarBottom = 130.0f;  // margin 20, bar 96, gap 14

}  // namespace

void ui_update() {
    ui_set_modal_layer(app::ui::sheet != 0 ? kLayerSheet : 0);
    ui_capture_pointer();
    app::ui::hud_bottom = ui_safe_top() + kTopBarBottom;
    hud_hot_room = -1;
    hud_hot_refill = -1;
    if (app::ui::sheet == 0) {
        world_gestures();
    } else {
        app::ui::pressed_world = 0;
        app::ui::dragging = 0;
    }
    camera_step();
}
