#include "replay_import.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_system.h"

namespace {

constexpr const char* kNotRegular = "Kelvra could not open the packaged replay file: not a regular file";
constexpr const char* kNeedsOnePath = "Kelvra packaged --replay requires exactly one file path";
constexpr const char* kReplayOption = "--replay";
constexpr const char* kReplayPrefix = "--replay=";

// A failure text that carries the system's reason; per thread, as the
// import runs once at a program's start.
thread_local char t_failure[256];

// The path chosen by the arguments, or null when none names one. Sets
// *failed when the arguments are malformed.
const char* replay_path_from_arguments(int argc, char** argv, bool* failed) {
    const char* path = nullptr;
    const size_t prefix_length = std::strlen(kReplayPrefix);
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) continue;
        if (std::strcmp(arg, kReplayOption) == 0) {
            if (path != nullptr || i + 1 >= argc || argv[i + 1] == nullptr || argv[i + 1][0] == '\0') {
                *failed = true;
                return nullptr;
            }
            path = argv[++i];
        } else if (std::strncmp(arg, kReplayPrefix, prefix_length) == 0) {
            if (path != nullptr || arg[prefix_length] == '\0') {
                *failed = true;
                return nullptr;
            }
            path = arg + prefix_length;
        }
    }
    return path;
}

}  // namespace

const char* replay_import(int argc, char** argv, const char* import_error, const char* env_path,
                          ReplayImport* out) {
    out->bytes = nullptr;
    out->length = 0;
    out->path = nullptr;
    if (import_error != nullptr && import_error[0] != '\0') return import_error;

    bool failed = false;
    const char* path = replay_path_from_arguments(argc, argv, &failed);
    if (failed) return kNeedsOnePath;
    if (path == nullptr) path = env_path;
    if (path == nullptr || path[0] == '\0') return nullptr;  // live play

    // Opened without blocking and taken only when it is a regular file: a
    // FIFO would hold the program for ever, and a directory or a device has
    // no size to bound.
    FsFile file;
    const FsResult opened = fs_open_for_reading(path, &file);
    if (!opened.ok()) {
        // The system's reason: missing, not allowed, a link to nothing, ...
        std::snprintf(t_failure, sizeof t_failure, "Kelvra could not open the packaged replay file: %s",
                      fs_error_text(opened));
        return t_failure;
    }
    uint64_t file_size = 0;
    if (!fs_file_is_regular(file, &file_size)) {
        fs_close(&file);
        return kNotRegular;
    }
    fs_set_blocking(file);
    if (file_size == 0) {
        fs_close(&file);
        return "Kelvra packaged replay file is empty";
    }
    if (file_size > static_cast<uint64_t>(kReplayFileLimit)) {
        fs_close(&file);
        return "Kelvra packaged replay exceeds its bounded file limit";
    }
    const size_t size = static_cast<size_t>(file_size);
    uint8_t* bytes = fs_allocate_file_buffer(size);
    if (bytes == nullptr) {
        fs_close(&file);
        return "Kelvra could not allocate the packaged replay file";
    }
    size_t done = 0;
    const FsResult read = fs_read_fully_at(file, 0, bytes, size, &done);
    const FsResult closed = fs_close(&file);
    if (done != size || !read.ok() || !closed.ok()) {
        std::free(bytes);
        return "Kelvra could not read the packaged replay file";
    }
    out->bytes = bytes;
    out->length = size;
    out->path = path;
    return nullptr;
}
