// The parts of the file system interface built on its own calls, the same
// on every platform: whole-file reads and the words for a failure.
#include <cerrno>
#include <cstring>

#include "file_system.h"

const char* fs_error_text(FsResult result) { return std::strerror(result.error); }

FsResult fs_read_fully_at(FsFile file, uint64_t offset, void* data, size_t length, size_t* count) {
    uint8_t* bytes = static_cast<uint8_t*>(data);
    *count = 0;
    while (*count < length) {
        size_t n = 0;
        const FsResult result = fs_read_at(file, offset + *count, bytes + *count, length - *count, &n);
        if (!result.ok()) return result;
        if (n == 0) break;
        *count += n;
    }
    return kFsOk;
}

FsResult fs_read_file(const char* path, uint64_t limit, std::vector<uint8_t>* bytes) {
    bytes->clear();
    FsResult why;
    const FsKind kind = fs_kind(path, true, &why);
    if (kind == FsKind::kMissing || kind == FsKind::kError) return why.ok() ? FsResult{ENOENT} : why;
    if (kind == FsKind::kDirectory) return FsResult{EISDIR};
    if (kind != FsKind::kRegular) return FsResult{ENODEV};
    FsFile file;
    FsResult result = fs_open_for_reading(path, &file);
    if (!result.ok()) return result;
    uint64_t size = 0;
    if (!fs_file_is_regular(file, &size)) {
        fs_close(&file);
        return FsResult{ENODEV};
    }
    if (size > limit || size > SIZE_MAX) {
        fs_close(&file);
        return FsResult{EFBIG};
    }
    fs_set_blocking(file);
    bytes->resize(static_cast<size_t>(size));
    size_t count = 0;
    result = fs_read_fully_at(file, 0, bytes->data(), bytes->size(), &count);
    bytes->resize(count);  // less when the file shrank while it was read
    const FsResult closed = fs_close(&file);
    if (result.ok()) result = closed;
    if (!result.ok()) bytes->clear();
    return result;
}
