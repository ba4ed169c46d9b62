// Tests that store texts do it below a temporary data home of their own,
// never in the developer's preference folder, and remove it afterwards.
#pragma once

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace temp_data_home_detail {

inline void set_variable(const char* variable, const char* value) {
    if (value != nullptr) {
        SDL_setenv_unsafe(variable, value, 1);
    } else {
        SDL_unsetenv_unsafe(variable);
    }
    // SDL keeps its own copy of the environment for the preference path.
    if (value != nullptr) {
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), variable, value, true);
    } else {
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), variable);
    }
}

}  // namespace temp_data_home_detail

// The preference directory the game's stored texts go to, with its trailing
// separator, or "" when SDL cannot give one.
inline std::string game_preference_dir() {
    char* pref = SDL_GetPrefPath("KelvraLang", "tobrel_tower");
    if (pref == nullptr) return "";
    std::string dir = pref;
    SDL_free(pref);
    return dir;
}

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
        if (!dir_.path().empty()) keep_game_folder_aside();
    }
    ~TempDataHome() {
        if (dir_.path().empty()) return;
        bring_game_folder_back();
        for (int i = 0; i < 2; ++i) temp_data_home_detail::set_variable(kVariables[i], had_[i] ? old_[i].c_str() : nullptr);
    }
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    const std::string& path() const { return dir_.path(); }
    // Whether `path` lies in what the test may use: the temporary home, or
    // the game's own folder while the player's copy of it is kept aside.
    bool holds(const std::string& path) const {
        return path.rfind(dir_.path(), 0) == 0 || (!game_folder_.empty() && path.rfind(game_folder_, 0) == 0);
    }

private:
    // Where the platform does not take the preference directory from HOME
    // (Windows: the user's AppData), the game's folder there is moved aside
    // for the test's life, an empty one used instead, and the player's
    // brought back at the end.
    void keep_game_folder_aside() {
        const std::string pref = game_preference_dir();
        if (pref.empty() || pref.rfind(dir_.path(), 0) == 0) return;
        game_folder_ = pref.substr(0, pref.size() - 1);  // without the separator
        std::error_code ec;
        const std::string kept = game_folder_ + ".kept_by_tests";
        if (!std::filesystem::exists(kept, ec)) {
            std::filesystem::rename(game_folder_, kept, ec);
            if (!ec) kept_ = kept;
        }
        std::filesystem::create_directories(game_folder_, ec);
    }
    void bring_game_folder_back() {
        if (game_folder_.empty()) return;
        remove_tree(game_folder_);
        std::error_code ec;
        if (!kept_.empty()) std::filesystem::rename(kept_, game_folder_, ec);
    }

    static constexpr const char* kVariables[2] = {"HOME", "XDG_DATA_HOME"};
    TempDir dir_;
    bool had_[2] = {false, false};
    std::string old_[2];
    std::string game_folder_;  // the game's folder outside the home, when the platform puts it there
    std::string kept_;         // where the player's copy of it waits
};

