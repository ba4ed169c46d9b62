// The save folder as a whole: one game holds it at a time, stored texts that
// cannot be used are moved aside instead of being replaced, and the player
// hears of what storage does to their progress.
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "file_system.h"
#include "folder_lock.h"
#include "storage.h"
#include "storage_log.h"

namespace {

// The last path separator of a path made from the preference folder (which
// ends with one).
const char* last_separator(const char* path) {
    const char* last = nullptr;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') last = p;
    }
    return last;
}

// How long a start waits for the lock of a game that is ending, and how
// often it looks again.
constexpr uint64_t kLockWaitMs = 2000;
constexpr uint32_t kLockRetryMs = 25;

// A temporary file of a stored text's write: "<key>.ascii.tmp" (an older
// build's) or "<key>.ascii.tmp.XXXXXX".
bool temporary_name(const char* name) {
    const char* at = std::strstr(name, ".ascii.tmp");
    if (at == nullptr || at == name) return false;
    const char* rest = at + std::strlen(".ascii.tmp");
    return rest[0] == '\0' || (rest[0] == '.' && std::strlen(rest) == 7);
}

// Removes what interrupted writes left. Only while the folder is held: then
// no other writer can be in the middle of one.
void remove_stale_temporaries(const std::string& folder) {
    int removed = 0;
    fs_for_each_name(
        folder.c_str(),
        [](const char* directory, const char* name, void* count) {
            if (temporary_name(name) && fs_remove((std::string(directory) + name).c_str()).ok()) {
                ++*static_cast<int*>(count);
            }
        },
        &removed);
    if (removed > 0) SDL_Log("Kelvra storage: removed unfinished writes folder=%s count=%d", folder.c_str(), removed);
}

// What each stored text holds, told to the player in their words when it
// was set aside: what they lost, and what became of the old file. A key not
// listed is told of as settings of that name.
struct StoredTextWords {
    const char* key;
    const char* lost_unreadable;  // the file could not be read
    const char* lost_rejected;    // the game could not use what it read
    const char* kept;             // followed by the set-aside file's name
};
constexpr StoredTextWords kStoredTextWords[] = {
    {"tower", "Your saved game could not be read, so a new game has started.",
     "Your saved game could not be used, so a new game has started.", "The old one is kept in the save folder as "},
    {"sound", "Sound settings were reset.", "Sound settings were reset.",
     "The old settings are kept in the save folder as "},
};

}  // namespace

std::string storage_set_aside_notice(const char* key, const char* reason, const std::string& name) {
    const bool rejected = std::strcmp(reason, "rejected") == 0;
    for (const StoredTextWords& w : kStoredTextWords) {
        if (std::strcmp(w.key, key) == 0) {
            return std::string(rejected ? w.lost_rejected : w.lost_unreadable) + " " + w.kept + name + ".";
        }
    }
    return std::string("Stored settings (") + key + ") were reset. The old file is kept in the save folder as " +
           name + ".";
}

bool storage_set_aside(const char* folder, const char* key, const char* reason) {
    char path[kStoragePathMaxChars + 1];
    if (!storage_path(folder, key, path, sizeof path)) return false;
    const FsKind kind = fs_kind(path, false, nullptr);
    if (kind == FsKind::kMissing || kind == FsKind::kError) return false;
    const std::string directory(path, static_cast<size_t>(last_separator(path) + 1 - path));
    const time_t now = std::time(nullptr);
    struct tm local{};
    fs_local_time(now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    std::string target;
    FsResult error{EEXIST};
    for (int n = 1; n < 100 && error.error == EEXIST; ++n) {
        target = directory + key + "." + reason + "-" + when + (n > 1 ? "-" + std::to_string(n) : "") + ".ascii";
        error = fs_move_no_replace(path, target.c_str());
    }
    if (!error.ok()) {
        SDL_Log("Kelvra storage: set aside failed folder=%s key=%s reason=%s error=%s", folder, key, reason,
                fs_error_text(error));
        return false;
    }
    SDL_Log("Kelvra storage: set aside folder=%s key=%s reason=%s path=%s", folder, key, reason, target.c_str());
    const std::string name = target.substr(directory.size());
    storage_notice(storage_set_aside_notice(key, reason, name).c_str(), 15);
    return true;
}

void storage_check_data_home() {
#ifndef _WIN32
    // The XDG base directory rules: a data home that is empty or not an
    // absolute path is ignored for $HOME/.local/share. A home that is empty
    // or relative is no home: without one there is no save folder at all.
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const char* value = SDL_getenv(name);
        if (value == nullptr || value[0] == '/') continue;
        SDL_Log("Kelvra storage: %s ignored value=\"%s\" reason=%s", name, value,
                value[0] == '\0' ? "empty" : "not an absolute path");
        SDL_unsetenv_unsafe(name);
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), name);
    }
#endif
}

StorageClaim storage_claim_folder(const char* folder, std::string* path, std::string* why) {
    path->clear();
    if (!storage_name_valid(folder)) {
        *why = "invalid folder name";
        return StorageClaim::kNotLocked;
    }
    char* directory = SDL_GetPrefPath("KelvraLang", folder);
    if (directory == nullptr) {
        *why = kNoSaveFolder;
        SDL_Log("Kelvra storage: no save folder (%s); the game plays without saving", SDL_GetError());
        storage_notice("There is no folder to save in (no home folder is set), so this game will not be saved.", 15);
        return StorageClaim::kNotLocked;
    }
    *path = directory;
    SDL_free(directory);
    // A game that was just killed holds its lock until the system has torn
    // the process down, which takes up to most of a second: a start right
    // after a crash waits that out rather than saying another game runs. A
    // game that really runs still holds it at the end and is refused.
    const uint64_t started = SDL_GetTicks();
    for (bool retried = false;; retried = true) {
        switch (folder_lock_take(*path, why)) {
            case FolderLock::kHeld: {
                const uint64_t waited = SDL_GetTicks() - started;
                if (retried) {
                    SDL_Log("Kelvra storage: save folder freed after %llu ms", static_cast<unsigned long long>(waited));
                }
                remove_stale_temporaries(*path);
                return StorageClaim::kClaimed;
            }
            case FolderLock::kInUse:
                if (SDL_GetTicks() - started >= kLockWaitMs) return StorageClaim::kInUse;
                SDL_Delay(kLockRetryMs);
                continue;
            case FolderLock::kUnavailable:
                return StorageClaim::kNotLocked;
        }
    }
}
