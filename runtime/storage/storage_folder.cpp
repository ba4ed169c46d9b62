// The save folder as a whole: where it is, and one game holding it at a
// time.
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_system.h"
#include "folder_lock.h"
#include "storage.h"
#include "storage_log.h"

namespace {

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

}  // namespace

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
