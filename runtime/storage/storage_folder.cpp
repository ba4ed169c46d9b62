// The save folder as a whole: one game holds it at a time, stored texts that
// cannot be used are moved aside instead of being replaced, and the player
// hears of what storage does to their progress.
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>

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
    const std::string text = std::string(std::strcmp(reason, "rejected") == 0
                                             ? "Your saved game could not be used, so a new game has started."
                                             : "Your saved game could not be read, so a new game has started.") +
                             " The old one is kept in the save folder as " + name + ".";
    storage_notice(text.c_str(), 15);
    return true;
}

StorageClaim storage_claim_folder(const char* folder, std::string* path, std::string* why) {
    path->clear();
    if (!storage_name_valid(folder)) {
        *why = "invalid folder name";
        return StorageClaim::kNotLocked;
    }
    char* directory = SDL_GetPrefPath("KelvraLang", folder);
    if (directory == nullptr) {
        *why = "no preference directory";
        return StorageClaim::kNotLocked;
    }
    *path = directory;
    SDL_free(directory);
    switch (folder_lock_take(*path, why)) {
        case FolderLock::kHeld:
            remove_stale_temporaries(*path);
            return StorageClaim::kClaimed;
        case FolderLock::kInUse:
            return StorageClaim::kInUse;
        case FolderLock::kUnavailable:
            break;
    }
    return StorageClaim::kNotLocked;
}
