// Tests that store texts do it below a temporary data home of their own,
// never in the developer's preference folder.
#pragma once

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <cstdlib>
#include <string>

// Makes a fresh directory, points HOME and XDG_DATA_HOME at it (for the
// process and for SDL's own copy of the environment) and returns it.
inline std::string make_temp_data_home(const char* name) {
    std::string pattern = std::string("/tmp/") + name + "_XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) return "";
    for (const char* variable : {"HOME", "XDG_DATA_HOME"}) {
        setenv(variable, made, 1);
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), variable, made, true);
    }
    return made;
}

// The preference directory the game's stored texts go to, with its trailing
// separator, or "" when SDL cannot give one.
inline std::string game_preference_dir() {
    char* pref = SDL_GetPrefPath("KelvraLang", "tobrel_tower");
    if (pref == nullptr) return "";
    std::string dir = pref;
    SDL_free(pref);
    return dir;
}
