/*
 * Answers key queries by scancode, giving false for codes outside 0 to 511 before a lane is
 * indexed; a press is a lane set now but clear in the copy keys_remember took.
 */
#include "ui/keys.h"

#include "state_slots.h"

namespace {

constexpr int32_t kKeyCount = 512;

bool in_range(int32_t scancode) { return scancode >= 0 && scancode < kKeyCount; }

}  // namespace

bool key_down(int32_t scancode) { return in_range(scancode) && app::frame::keys[scancode] != 0; }

bool key_pressed(int32_t scancode) {
    return in_range(scancode) && app::frame::keys[scancode] != 0 && app::ui::keys_prev[scancode] == 0;
}

bool ctrl_down() { return key_down(kKeyLeftCtrl) || key_down(kKeyRightCtrl); }

void keys_remember() {
    for (int32_t k = 0; k < kKeyCount; ++k) app::ui::keys_prev[k] = app::frame::keys[k];
}
