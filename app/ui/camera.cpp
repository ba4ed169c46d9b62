#include "ui/camera.h"

#include "state_slots.h"

ScreenPoint world_to_screen(float wx, float wy) {
    return {(wx - app::ui::cam_x) * app::ui::zoom, (wy - app::ui::cam_y) * app::ui::zoom};
}

ScreenPoint screen_to_world(float sx, float sy) {
    return {sx / app::ui::zoom + app::ui::cam_x, sy / app::ui::zoom + app::ui::cam_y};
}
