// Capture files written through a temporary file (see capture_file.h).
#include "capture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The folder part of `path` ("." when it has none), into `out`.
bool folder_of(const char* path, char* out, size_t capacity) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        if (capacity < 2) return false;
        std::memcpy(out, ".", 2);
        return true;
    }
    const size_t n = slash == path ? 1 : static_cast<size_t>(slash - path);
    if (n + 1 > capacity) return false;
    std::memcpy(out, path, n);
    out[n] = '\0';
    return true;
}

}  // namespace

bool capture_file_open(CaptureFile& file, const char* path) {
    file.stream = nullptr;
    file.temp_path[0] = '\0';
    file.final_path[0] = '\0';
    file.ok = false;
    if (path == nullptr || path[0] == '\0') return false;
    const size_t n = std::strlen(path);
    if (n + 1 > sizeof file.final_path) return false;
    if (path[n - 1] == '/') return false;  // names a folder, not a file
    struct stat st;
    if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode)) return false;
    char folder[sizeof file.temp_path];
    if (!folder_of(path, folder, sizeof folder)) return false;
    static const char kSuffix[] = "/.kelvra-capture-XXXXXX";
    if (std::strlen(folder) + sizeof kSuffix > sizeof file.temp_path) return false;
    std::memcpy(file.final_path, path, n + 1);
    std::strcpy(file.temp_path, folder);
    std::strcat(file.temp_path, kSuffix);
    const int fd = mkstemp(file.temp_path);
    if (fd < 0) {
        file.temp_path[0] = '\0';
        return false;
    }
    // mkstemp makes the file private to its owner; a capture is an ordinary
    // image file.
    fchmod(fd, 0644);
    file.stream = fdopen(fd, "wb");
    if (file.stream == nullptr) {
        close(fd);
        unlink(file.temp_path);
        file.temp_path[0] = '\0';
        return false;
    }
    file.ok = true;
    return true;
}

void capture_file_write(CaptureFile& file, const void* bytes, size_t count) {
    if (!file.ok || count == 0) return;
    if (std::fwrite(bytes, 1, count, file.stream) != count) file.ok = false;
}

bool capture_file_commit(CaptureFile& file) {
    if (file.stream == nullptr) return false;
    bool ok = file.ok && std::fflush(file.stream) == 0;
    if (std::fclose(file.stream) != 0) ok = false;
    file.stream = nullptr;
    if (ok) {
        // The target may have been replaced by something else since the
        // open; still refuse anything but a regular file.
        struct stat st;
        if (lstat(file.final_path, &st) == 0 && !S_ISREG(st.st_mode)) ok = false;
    }
    if (ok && std::rename(file.temp_path, file.final_path) != 0) ok = false;
    if (!ok) unlink(file.temp_path);
    file.temp_path[0] = '\0';
    file.ok = false;
    return ok;
}

void capture_file_abort(CaptureFile& file) {
    if (file.stream != nullptr) std::fclose(file.stream);
    file.stream = nullptr;
    if (file.temp_path[0] != '\0') unlink(file.temp_path);
    file.temp_path[0] = '\0';
    file.ok = false;
}
