// Process entry: SDL is told that main has been reached, then the host
// entry runs the game with the guest program.
#define SDL_MAIN_HANDLED
#include <SDL3/SDL_main.h>

#include "host_entry.h"

int main(int argc, char** argv) {
    SDL_SetMainReady();
    return host_entry(argc, argv, &kelvra_guest_entries);
}
