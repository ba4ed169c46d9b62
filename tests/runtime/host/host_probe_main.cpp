// The game's host entry with the real guest, where one entry can be made to
// return 7 (KELVRA_PROBE_STAGE=main, tick or render) to check how an entry's
// code ends the program. Test-only: the real guest has no such hook.
#define SDL_MAIN_HANDLED
#include <SDL3/SDL_main.h>
#include <SDL3/SDL_stdinc.h>

#include <cstring>

#include "host_entry.h"

namespace {

bool probe_stage_is(const char* stage) {
    const char* value = SDL_getenv("KELVRA_PROBE_STAGE");
    return value != nullptr && std::strcmp(value, stage) == 0;
}

int32_t probe_main() { return probe_stage_is("main") ? 7 : kelvra_guest_entries.main(); }
int32_t probe_tick() { return probe_stage_is("tick") ? 7 : kelvra_guest_entries.tick(); }
int32_t probe_render() { return probe_stage_is("render") ? 7 : kelvra_guest_entries.render(); }

}  // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    const GuestEntries entries = {kelvra_guest_entries.register_state, probe_main, probe_tick, probe_render};
    return host_entry(argc, argv, &entries);
}
