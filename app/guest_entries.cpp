// The guest's four entries as the host sees them.
#include "kelvra_guest_abi.h"

void kelvra_register_state();

static int32_t guest_main() { return 0; }
static int32_t guest_tick() { return 0; }
static int32_t guest_render() { return 0; }

const GuestEntries kelvra_guest_entries = {kelvra_register_state, guest_main, guest_tick, guest_render};
