// Process entry. (The window, loop and runtime driver are not built yet: for
// now the entry registers the guest's state and calls its entries once.)
#include <cstdio>

#include "state_registry.h"

int main() {
    registry_reset();
    kelvra_guest_entries.register_state();
    if (registration_failed()) return -1;
    int32_t code = kelvra_guest_entries.main();
    if (code == 0) code = kelvra_guest_entries.tick();
    if (code == 0) code = kelvra_guest_entries.render();
    registry_reset();
    return code;
}
