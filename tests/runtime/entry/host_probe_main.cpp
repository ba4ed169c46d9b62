// The game's host entry with the real guest, where one entry can be made to
// return 7 (KELVRA_PROBE_STAGE=main, tick or render) to check how an entry's
// code ends the program. Test-only: the real guest has no such hook.
//
// With KELVRA_PROBE_SAVE_EVERY=N the session saves often: every tick adds a
// heart and marks the game changed, and the autosave delay is N ticks, so
// the real guest rebuilds its save code and stores it through the host every
// N ticks. The probe logs the loaded game after main ("Kelvra probe main:
// code_length=%d hearts=%d"), every save ("Kelvra probe saved: code=%s")
// and every save the host's save worker has stored ("Kelvra probe written:
// key=%s text=%s", from the worker's thread).
#define SDL_MAIN_HANDLED
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_main.h>
#include <SDL3/SDL_stdinc.h>

#include <cstdlib>
#include <cstring>

#include "host_entry.h"
#include "state_slots.h"
#include "storage_save_queue.h"

namespace {

constexpr int32_t kMostHearts = 16000000;  // the largest count a save code keeps

int32_t g_save_every = 0;

bool probe_stage_is(const char* stage) {
    const char* value = SDL_getenv("KELVRA_PROBE_STAGE");
    return value != nullptr && std::strcmp(value, stage) == 0;
}

int32_t probe_main() {
    if (probe_stage_is("main")) return 7;
    const int32_t code = kelvra_guest_entries.main();
    if (g_save_every > 0) {
        app::cfg::autosave_ticks = g_save_every;
        SDL_Log("Kelvra probe main: code_length=%d hearts=%d", static_cast<int>(app::game::code_length),
                static_cast<int>(app::game::hearts));
    }
    return code;
}

int32_t probe_tick() {
    if (probe_stage_is("tick")) return 7;
    if (g_save_every > 0) {
        app::game::hearts = app::game::hearts < kMostHearts ? app::game::hearts + 1 : 0;
        app::game::dirty = 1;
    }
    const int32_t code = kelvra_guest_entries.tick();
    if (g_save_every > 0 && app::game::dirty == 0) {
        char text[257];
        const int32_t length = app::game::code_length;
        const int32_t n = length < 0 ? 0 : (length > 256 ? 256 : length);
        for (int32_t i = 0; i < n; ++i) text[i] = static_cast<char>(app::game::code[i]);
        text[n] = '\0';
        SDL_Log("Kelvra probe saved: code=%s", text);
    }
    return code;
}

void probe_written(const char*, const char* key, const char* text, size_t length) {
    SDL_Log("Kelvra probe written: key=%s text=%.*s", key, static_cast<int>(length), text);
}

int32_t probe_render() { return probe_stage_is("render") ? 7 : kelvra_guest_entries.render(); }

}  // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    if (const char* every = SDL_getenv("KELVRA_PROBE_SAVE_EVERY")) g_save_every = std::atoi(every);
    if (g_save_every > 0) storage_save_queue_set_written_hook(probe_written);
    const GuestEntries entries = {kelvra_guest_entries.register_state, probe_main, probe_tick, probe_render};
    return host_entry(argc, argv, &entries);
}
