// Process entry: SDL is told that main has been reached, the arguments are
// taken as UTF-8, then the host entry runs the game with the guest program.
#define SDL_MAIN_HANDLED
#include <SDL3/SDL_main.h>

#include "command_line.h"
#include "host_entry.h"

int main(int argc, char** argv) {
    SDL_SetMainReady();
    command_line_utf8(&argc, &argv);
    return host_entry(argc, argv, &kelvra_guest_entries);
}
