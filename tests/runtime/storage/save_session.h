// A session of the probe build of the game (the real host entry and guest)
// that saves often, in a temporary data home of its own.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../process_run.h"
#include "../../temp_dir.h"

inline std::string read_all(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "<missing>";
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
}

inline bool write_all(const std::string& path, const std::string& content) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    return std::fclose(f) == 0 && written;
}

// The names in a folder, sorted, without the folder lock's file.
inline std::vector<std::string> folder_names(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d != nullptr ? readdir(d) : nullptr) {
        const std::string name = e->d_name;
        if (name != "." && name != ".." && name != "game.lock") names.push_back(name);
    }
    if (d != nullptr) closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// A temporary data home with the game's preference folder made in it,
// removed with everything in it when the object goes.
struct DataHome {
    TempDir made{"kelvra_store"};
    std::string home, dir;  // dir ends with "/"
    DataHome() {
        home = made.path();
        mkdir((home + "/KelvraLang").c_str(), 0700);
        dir = home + "/KelvraLang/tobrel_tower/";
        mkdir(dir.c_str(), 0700);
    }
    std::string save() const { return dir + "tower.ascii"; }
    std::string temp() const { return dir + "tower.ascii.tmp"; }
    // The probe, saving every `every` ticks, stopped once it logged `saves` saves.
    ProcessSpec probe(int every, int saves) const {
        ProcessSpec spec;
        spec.exe = KELVRA_PROBE_EXE;
        spec.env = {{"HOME", home}, {"XDG_DATA_HOME", home}, {"KELVRA_PROBE_SAVE_EVERY", std::to_string(every)}};
        spec.stop_after = "Kelvra probe saved: code=";
        spec.stop_count = saves;
        return spec;
    }
};
