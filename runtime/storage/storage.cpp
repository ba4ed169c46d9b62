#include "storage.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "checked_paths.h"
#include "file_system.h"
#include "storage_log.h"
#include "storage_save_queue.h"

namespace {

constexpr const char* kOrganisation = "KelvraLang";
constexpr const char* kLegacyTempSuffix = ".tmp";

// A folder where a failed save's temporary file could not be removed: no
// more are made there for the rest of the session, so that they do not pile
// up. One folder is enough: the game stores all its texts in one. Guarded:
// the save worker and direct callers both write.
char g_stuck_folder[kStoragePathMaxChars + 1];
std::mutex g_stuck_mutex;

bool folder_stuck(const std::string& directory) {
    const std::lock_guard<std::mutex> lock(g_stuck_mutex);
    return g_stuck_folder[0] != '\0' && directory == g_stuck_folder;
}

// A blank an editor may leave after a stored text: a space or a line end.
bool storage_blank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

bool printable(const char* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c < 32 || c > 126) return false;
    }
    return true;
}

// Reads from *at until capacity bytes or the end of the file, moving *at on.
FsResult read_up_to(FsFile file, uint64_t* at, char* buffer, size_t capacity, size_t* count) {
    *count = 0;
    while (*count < capacity) {
        size_t n = 0;
        const FsResult result = fs_read_at(file, *at, buffer + *count, capacity - *count, &n);
        if (!result.ok()) return result;
        if (n == 0) break;
        *count += n;
        *at += n;
    }
    return kFsOk;
}

}  // namespace

bool storage_name_valid(const char* name) {
    if (name == nullptr) return false;
    size_t length = 0;
    for (; name[length] != '\0'; ++length) {
        if (length >= kStorageNameMaxChars) return false;
        const char c = name[length];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok) return false;
    }
    return length > 0;
}

namespace {

// The stored file's path, or false with the reason in *why.
bool build_path(const char* folder, const char* key, char* out, size_t capacity, const char** why) {
    *why = "invalid folder or key";
    if (!storage_name_valid(folder) || !storage_name_valid(key) || out == nullptr) return false;
    char* directory = SDL_GetPrefPath(kOrganisation, folder);
    if (directory == nullptr) {
        *why = kNoSaveFolder;
        return false;
    }
    const int written = std::snprintf(out, capacity, "%s%s.ascii", directory, key);
    SDL_free(directory);
    *why = std::strerror(ENAMETOOLONG);
    return written >= 0 && static_cast<size_t>(written) <= kStoragePathMaxChars &&
           static_cast<size_t>(written) < capacity;
}

}  // namespace

bool storage_path(const char* folder, const char* key, char* out, size_t capacity) {
    const char* why = nullptr;
    return build_path(folder, key, out, capacity, &why);
}

namespace {

// One attempt at reading the stored text at `path`.
int32_t read_once(const char* path, char* buffer, int32_t capacity, StorageReadProblem* problem) {
    *problem = StorageReadProblem{};
    const auto refuse = [&](StorageReadProblem::Kind kind, const char* operation, const char* error) {
        problem->kind = kind;
        std::snprintf(problem->operation, sizeof problem->operation, "%s", operation);
        std::snprintf(problem->error, sizeof problem->error, "%s", error);
        return -1;
    };
    // Opened without blocking and taken only when it is a regular file: a
    // FIFO or a device in the stored file's place would otherwise hold the
    // game at its start for ever.
    FsFile file;
    const FsResult opened = fs_open_for_reading(path, &file);
    if (!opened.ok()) {
        // No stored text yet is the ordinary start of a new game; a link
        // that points at nothing is a stored text that cannot be read.
        if (opened.error == ENOENT && fs_kind(path, false, nullptr) == FsKind::kMissing) {
            problem->kind = StorageReadProblem::kMissing;
            return -1;
        }
        // A link to nothing was read and is no stored text; any other
        // failure may pass (a busy drive, no file handles left).
        if (opened.error == ENOENT) return refuse(StorageReadProblem::kInvalid, "open", "the link points at nothing");
        return refuse(StorageReadProblem::kUnreadable, "open", fs_error_text(opened));
    }
    if (!fs_file_is_regular(file, nullptr)) {
        fs_close(&file);
        return refuse(StorageReadProblem::kInvalid, "open", "not a regular file");
    }
    fs_set_blocking(file);
    uint64_t at = 0;
    size_t count = 0;
    FsResult read = read_up_to(file, &at, buffer, static_cast<size_t>(capacity), &count);
    // The text ends here, but for blanks (spaces, line ends) that an editor
    // may have left after it: anything else means the text is longer than
    // capacity. The blanks after it are bounded too.
    char rest[256];
    size_t blanks = 0;
    bool longer = false;
    while (read.ok() && !longer) {
        size_t more = 0;
        read = read_up_to(file, &at, rest, sizeof rest, &more);
        if (!read.ok() || more == 0) break;
        for (size_t k = 0; k < more; ++k) longer = longer || !storage_blank(rest[k]);
        blanks += more;
        longer = longer || blanks > kStorageBlankTailMax;
    }
    fs_close(&file);
    if (!read.ok()) return refuse(StorageReadProblem::kUnreadable, "read", fs_error_text(read));
    if (longer) return refuse(StorageReadProblem::kInvalid, "check", "longer than the text it holds may be");
    size_t length = count;
    while (length > 0 && storage_blank(buffer[length - 1])) --length;
    if (!printable(buffer, length)) return refuse(StorageReadProblem::kInvalid, "check", "not printable text");
    return static_cast<int32_t>(length);
}

}  // namespace

int32_t storage_read_checked(const char* folder, const char* key, char* buffer, int32_t capacity,
                             StorageReadProblem* problem) {
    *problem = StorageReadProblem{};
    if (buffer == nullptr || capacity <= 0) return -1;
    char path[kStoragePathMaxChars + 1];
    if (!storage_path(folder, key, path, sizeof path)) return -1;
    // Saves accepted before are on the disk first: a read never finds an
    // older text than the one last saved.
    storage_save_queue_flush();
    // A file that is there but cannot be opened or read now may be readable
    // a moment later: it is tried again before anyone calls it lost.
    uint32_t pause_ms = kStorageReadFirstPauseMs;
    for (int attempt = 1;; ++attempt) {
        const int32_t n = read_once(path, buffer, capacity, problem);
        if (problem->kind != StorageReadProblem::kUnreadable) {
            if (attempt > 1 && n >= 0) {
                SDL_Log("Kelvra storage: read after %d attempts folder=%s key=%s", attempt, folder, key);
            }
            return n;
        }
        if (attempt == kStorageReadAttempts) break;
        SDL_Delay(pause_ms);
        pause_ms *= 2;
    }
    storage_log_read_failed(folder, key, problem->operation, problem->error);
    return -1;
}

int32_t storage_read(const char* folder, const char* key, char* buffer, int32_t capacity) {
    StorageReadProblem problem;
    return storage_read_checked(folder, key, buffer, capacity, &problem);
}

int32_t storage_write(const char* folder, const char* key, const char* data, int32_t length) {
    // A call that names no valid key or passes no text is refused; every
    // failure after that is a failed save worth a line in the log.
    if (data == nullptr || length < 0 || !storage_name_valid(folder) || !storage_name_valid(key)) return 0;
    const auto failed = [&](const char* operation, const char* error) {
        storage_log_write_failed(folder, key, operation, error);
        return 0;
    };
    char path[kStoragePathMaxChars + 1];
    const char* why = nullptr;
    if (!build_path(folder, key, path, sizeof path, &why)) return failed("path", why);
    if (!printable(data, static_cast<size_t>(length))) return failed("check", "text is not printable ASCII");
    // A device in the stored file's place (on Windows, a key such as CON or
    // NUL names one wherever it is) would take the text and keep nothing.
    if (fs_kind(path, false, nullptr) == FsKind::kDevice) return failed("check", "the path names a device");
    const std::string directory = std::string(path).substr(0, std::string(path).find_last_of("/\\") + 1);
    // What is there could not be kept aside: it is not saved over.
    if (storage_kept_in_place(folder, key)) return 0;
    if (folder_stuck(directory)) {
        return failed("check", "unfinished saves cannot be removed from the save folder");
    }
    // The temporary file of an older build had one fixed name; one left by
    // a crash is removed (removing a link removes the link itself).
    fs_remove((std::string(path) + kLegacyTempSuffix).c_str());
    // Each write makes a temporary file of its own, with a unique name,
    // exclusively and for its owner only: two writers never share one, and
    // nothing planted at a name is ever written through. It becomes the
    // stored text by an atomic rename once it is on the disk.
    const auto stuck = [&]() {
        {
            const std::lock_guard<std::mutex> lock(g_stuck_mutex);
            std::snprintf(g_stuck_folder, sizeof g_stuck_folder, "%s", directory.c_str());
        }
        SDL_Log("Kelvra storage: unfinished saves cannot be removed folder=%s; no more are made this session",
                directory.c_str());
    };
    if (storage_keep_previous(folder, key, path, data, static_cast<size_t>(length))) {
        stuck();
        return failed("check", "unfinished saves cannot be removed from the save folder");
    }
    CheckedWrite w;
    std::string reason;
    if (checked_write_start(&w, path, CheckedTarget::kStoredText, &reason)) {
        checked_write_bytes(&w, data, static_cast<size_t>(length));
        checked_write_commit(&w, &reason);
    }
    if (w.temp_left) stuck();
    if (w.failed_step != nullptr) return failed(w.failed_step, fs_error_text(w.step_error));
    if (!w.folder_sync.ok()) return failed("sync_directory", fs_error_text(w.folder_sync));
    storage_log_write_succeeded(folder, key);
    return 1;
}
