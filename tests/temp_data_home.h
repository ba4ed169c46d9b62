// Tests that store texts do it below a temporary data home of their own,
// never in the developer's preference folder, and remove it afterwards.
#pragma once

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <cstdlib>
#include <string>

#include "temp_dir.h"

namespace temp_data_home_detail {

inline void set_variable(const char* variable, const char* value) {
    if (value != nullptr) {
        setenv(variable, value, 1);
    } else {
        unsetenv(variable);
    }
    // SDL keeps its own copy of the environment for the preference path.
    if (value != nullptr) {
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), variable, value, true);
    } else {
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), variable);
    }
}

}  // namespace temp_data_home_detail

// A fresh directory that HOME and XDG_DATA_HOME point at (for the process
// and for SDL's own copy of the environment) while the object lives; at its
// end the directory goes and both variables get their earlier values back.
class TempDataHome {
public:
    explicit TempDataHome(const char* name) : dir_(name) {
        for (int i = 0; i < 2; ++i) {
            const char* old = std::getenv(kVariables[i]);
            had_[i] = old != nullptr;
            if (old != nullptr) old_[i] = old;
            if (!dir_.path().empty()) temp_data_home_detail::set_variable(kVariables[i], dir_.path().c_str());
        }
    }
    ~TempDataHome() {
        if (dir_.path().empty()) return;
        for (int i = 0; i < 2; ++i) temp_data_home_detail::set_variable(kVariables[i], had_[i] ? old_[i].c_str() : nullptr);
    }
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    const std::string& path() const { return dir_.path(); }

private:
    static constexpr const char* kVariables[2] = {"HOME", "XDG_DATA_HOME"};
    TempDir dir_;
    bool had_[2] = {false, false};
    std::string old_[2];
};

// The preference directory the game's stored texts go to, with its trailing
// separator, or "" when SDL cannot give one.
inline std::string game_preference_dir() {
    char* pref = SDL_GetPrefPath("KelvraLang", "tobrel_tower");
    if (pref == nullptr) return "";
    std::string dir = pref;
    SDL_free(pref);
    return dir;
}
