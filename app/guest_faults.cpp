// Fatal guest faults: stop the program with a message that names the slot.
#include <cstdio>

#include "guest_slots.h"
#include "state_table.h"

namespace kelvra {

void guest_index_fault(int32_t slot_id, int32_t index) {
    char message[256];
    const char* path = "?";
    const char* field = "";
    int32_t count = 0;
    // An id outside the slot table keeps the placeholders above, so the fault is still reported,
    // as index 7 outside ? (capacity 0).
    if (slot_id >= 0 && slot_id < kCollectionSlotCount) {
        path = kCollectionSlots[slot_id].path;
        field = kCollectionSlots[slot_id].field;
        count = kCollectionSlots[slot_id].count;
    }
    std::snprintf(message, sizeof message, "index %d is outside %s%s%s (capacity %d)", static_cast<int>(index),
                  path, field[0] ? "." : "", field, static_cast<int>(count));
    kelvra_guest_fault(message);
}

void guest_conversion_fault(float value) {
    char message[128];
    // Nine significant digits are enough to tell any two float values apart; the cast spells out
    // the promotion that variadic arguments get anyway.
    std::snprintf(message, sizeof message, "float %.9g cannot be converted to an int", static_cast<double>(value));
    kelvra_guest_fault(message);
}

}  // namespace kelvra
