// The interface's hit areas placed in the world: each room's sign opens the
// toy choice for that room, and the refill button of an empty toy refills it.
#include "game/rules.h"
#include "sim/sim.h"
#include "state_slots.h"
#include "ui/hud.h"
#include "ui/ui_kit.h"
#include "ui/world_anchors.h"

namespace {

constexpr float kRefillSize = 92.0f;

}  // namespace

void world_buttons() {
    const int32_t floors = app::tower::section_count;
    for (int32_t r = 0; r < floors && r < kMaxFloors; ++r) {
        if (sign_on_screen(r) == 0) continue;
        const UiRect s = sign_rect(r);
        if (ui_interact(kLayerWorld, kIdRoomSign0 + r, s.x, s.y, s.w, s.h) != 0) {
            app::ui::sheet = kSheetToyChoice;
            app::ui::sheet_room = r;
        }
        if (ui_is_hot(kLayerWorld, kIdRoomSign0 + r) != 0) hud_hot_room = r;
    }
    const int32_t toys = app::toys::count;
    for (int32_t t = 0; t < toys && t < app::toys::items::kind.capacity; ++t) {
        if (toy_empty(t) == 0) continue;
        const ScreenPoint c = refill_centre(t);
        const float half = kRefillSize / 2.0f;
        if (ui_interact(kLayerWorld, kIdRefill0 + t, c.x - half, c.y - half, kRefillSize, kRefillSize) != 0) {
            refill_toy(t);
        }
        if (ui_is_hot(kLayerWorld, kIdRefill0 + t) != 0) hud_hot_refill = t;
    }
}
