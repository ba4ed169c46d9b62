#include "storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kOrganisation = "KelvraLang";
constexpr const char* kTempSuffix = ".tmp";

bool printable(const char* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c < 32 || c > 126) return false;
    }
    return true;
}

// Syncs the directory that holds `path` so that a rename in it is durable.
// File systems that cannot sync a directory (EINVAL) have nothing to flush.
bool sync_parent_directory(const char* path) {
    char directory[kStoragePathMaxChars + 1];
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return true;
    const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    std::memcpy(directory, path, length);
    directory[length] = '\0';
    const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const int synced = fsync(fd);
    const bool ok = synced == 0 || errno == EINVAL;
    close(fd);
    return ok;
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

bool storage_path(const char* folder, const char* key, char* out, size_t capacity) {
    if (!storage_name_valid(folder) || !storage_name_valid(key) || out == nullptr) return false;
    char* directory = SDL_GetPrefPath(kOrganisation, folder);
    if (directory == nullptr) return false;
    const int written = std::snprintf(out, capacity, "%s%s.ascii", directory, key);
    SDL_free(directory);
    return written >= 0 && static_cast<size_t>(written) <= kStoragePathMaxChars &&
           static_cast<size_t>(written) < capacity;
}

int32_t storage_read(const char* folder, const char* key, char* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity <= 0) return -1;
    char path[kStoragePathMaxChars + 1];
    if (!storage_path(folder, key, path, sizeof path)) return -1;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return -1;
    const size_t count = std::fread(buffer, 1, static_cast<size_t>(capacity), file);
    const bool failed = std::ferror(file) != 0;
    // The file must end here: one more byte means it is longer than capacity.
    const bool at_end = !failed && std::fgetc(file) == EOF && std::feof(file) != 0;
    std::fclose(file);
    if (failed || !at_end) return -1;
    if (!printable(buffer, count)) return -1;
    return static_cast<int32_t>(count);
}

int32_t storage_write(const char* folder, const char* key, const char* data, int32_t length) {
    if (data == nullptr || length < 0) return 0;
    char path[kStoragePathMaxChars + 1];
    if (!storage_path(folder, key, path, sizeof path)) return 0;
    if (!printable(data, static_cast<size_t>(length))) return 0;
    char temp[kStoragePathMaxChars + 8 + 1];
    std::snprintf(temp, sizeof temp, "%s%s", path, kTempSuffix);

    FILE* file = std::fopen(temp, "wb");
    if (file == nullptr) return 0;
    const size_t written = length > 0 ? std::fwrite(data, 1, static_cast<size_t>(length), file) : 0;
    // The data must be on the disk before the rename makes it the stored text.
    const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    if (written != static_cast<size_t>(length) || !flushed) {
        std::fclose(file);
        std::remove(temp);
        return 0;
    }
    if (std::fclose(file) != 0 || std::rename(temp, path) != 0) {
        std::remove(temp);
        return 0;
    }
    return sync_parent_directory(path) ? 1 : 0;
}
