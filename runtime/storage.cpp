#include "storage.h"

#include <unistd.h>

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_system.h"
#include "storage_log.h"

namespace {

constexpr const char* kOrganisation = "KelvraLang";
constexpr const char* kLegacyTempSuffix = ".tmp";
constexpr const char* kTempPattern = ".tmp.XXXXXX";

// A blank an editor may leave after a stored text: a space or a line end.
bool storage_blank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

bool printable(const char* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c < 32 || c > 126) return false;
    }
    return true;
}

// Reads until capacity bytes or the end of the file; the count, or -1.
ssize_t read_up_to(int fd, char* buffer, size_t capacity) {
    size_t done = 0;
    while (done < capacity) {
        const ssize_t n = read(fd, buffer + done, capacity - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Writes all length bytes, going on after a short or interrupted write.
bool write_all(int fd, const char* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;  // no progress: reported as an I/O error
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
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
        *why = "no preference directory";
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

int32_t storage_read_checked(const char* folder, const char* key, char* buffer, int32_t capacity,
                             StorageReadProblem* problem) {
    *problem = StorageReadProblem{};
    const auto refuse = [&](StorageReadProblem::Kind kind, const char* operation, const char* error) {
        problem->kind = kind;
        std::snprintf(problem->operation, sizeof problem->operation, "%s", operation);
        std::snprintf(problem->error, sizeof problem->error, "%s", error);
        if (kind == StorageReadProblem::kUnreadable) storage_log_read_failed(folder, key, operation, error);
        return -1;
    };
    if (buffer == nullptr || capacity <= 0) return -1;
    char path[kStoragePathMaxChars + 1];
    if (!storage_path(folder, key, path, sizeof path)) return -1;
    // Opened without blocking and taken only when it is a regular file: a
    // FIFO or a device in the stored file's place would otherwise hold the
    // game at its start for ever.
    const int fd = fs_open_for_reading(path);
    if (fd < 0) {
        const int error = errno;
        // No stored text yet is the ordinary start of a new game; a link
        // that points at nothing is a stored text that cannot be read.
        if (error == ENOENT && fs_kind(path, false, nullptr) == FsKind::kMissing) {
            problem->kind = StorageReadProblem::kMissing;
            return -1;
        }
        return refuse(StorageReadProblem::kUnreadable, "open",
                      error == ENOENT ? "the link points at nothing" : std::strerror(error));
    }
    if (!fs_descriptor_is_regular(fd, nullptr)) {
        close(fd);
        return refuse(StorageReadProblem::kUnreadable, "open", "not a regular file");
    }
    const ssize_t count = read_up_to(fd, buffer, static_cast<size_t>(capacity));
    // The text ends here, but for blanks (spaces, line ends) that an editor
    // may have left after it: anything else means the text is longer than
    // capacity. The blanks after it are bounded too.
    char rest[256];
    size_t blanks = 0;
    bool longer = false;
    ssize_t more = count < 0 ? -1 : 0;
    while (count >= 0 && !longer) {
        more = read_up_to(fd, rest, sizeof rest);
        if (more <= 0) break;
        for (ssize_t k = 0; k < more; ++k) longer = longer || !storage_blank(rest[k]);
        blanks += static_cast<size_t>(more);
        longer = longer || blanks > kStorageBlankTailMax;
    }
    const int read_error = errno;
    close(fd);
    if (count < 0 || more < 0) return refuse(StorageReadProblem::kUnreadable, "read", std::strerror(read_error));
    if (longer) return refuse(StorageReadProblem::kInvalid, "check", "longer than the text it holds may be");
    size_t length = static_cast<size_t>(count);
    while (length > 0 && storage_blank(buffer[length - 1])) --length;
    if (!printable(buffer, length)) return refuse(StorageReadProblem::kInvalid, "check", "not printable text");
    return static_cast<int32_t>(length);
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
    char temp[kStoragePathMaxChars + 16 + 1];

    // The temporary file of an older build had one fixed name; one left by
    // a crash is removed (unlink removes a link itself, never its target).
    std::snprintf(temp, sizeof temp, "%s%s", path, kLegacyTempSuffix);
    fs_remove(temp);
    // Each write makes a temporary file of its own, with a unique name,
    // exclusively and for its owner only (mode 0600): two writers never
    // share one, and nothing planted at a name is ever written through.
    std::string temp_path = std::string(path) + kTempPattern;
    const int fd = fs_create_temporary(&temp_path);
    if (fd < 0) return failed("open", std::strerror(errno));
    std::snprintf(temp, sizeof temp, "%s", temp_path.c_str());
    const char* operation = nullptr;
    int error = 0;
    // The data must be on the disk before the rename makes it the stored text.
    if (!write_all(fd, data, static_cast<size_t>(length))) {
        operation = "write";
    } else if ((error = fs_sync(fd)) != 0) {
        operation = "sync";
    }
    if (operation != nullptr && error == 0) error = errno;
    if (close(fd) != 0 && operation == nullptr) {
        operation = "close";
        error = errno;
    }
    if (operation == nullptr && (error = fs_replace(temp, path)) != 0) operation = "rename";
    if (operation != nullptr) {
        fs_remove(temp);
        return failed(operation, std::strerror(error));
    }
    const int synced = fs_sync_folder_of(path);
    if (synced != 0) return failed("sync_directory", std::strerror(synced));
    storage_log_write_succeeded(folder, key);
    return 1;
}
