// The file system calls on Linux.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "file_system.h"

namespace {

// The S_IS macros compare the whole file type field, so the order of the tests does not matter. A
// mode of 0100644 gives kRegular. kLink can come only from an lstat result, since stat has already
// gone through the link.
FsKind kind_of_mode(mode_t mode) {
    if (S_ISREG(mode)) return FsKind::kRegular;
    if (S_ISDIR(mode)) return FsKind::kDirectory;
    if (S_ISLNK(mode)) return FsKind::kLink;
    if (S_ISFIFO(mode)) return FsKind::kFifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FsKind::kDevice;
    if (S_ISSOCK(mode)) return FsKind::kSocket;
    return FsKind::kOther;
}

// Reads errno as it stands, so it must run before another call that could change it.
FsResult last_error() { return FsResult{errno}; }
FsResult result_of(int status) { return status == 0 ? kFsOk : last_error(); }
int fd_of(FsFile file) { return static_cast<int>(file.handle); }

}  // namespace

FsKind fs_kind(const char* path, bool follow_links, FsResult* why) {
    struct stat info;
    const int result = follow_links ? stat(path, &info) : lstat(path, &info);
    if (result != 0) {
        // ENOTDIR counts as missing too: for "a/b" where "a" is a plain file, nothing can exist at
        // that path. Other failures, such as a folder that may not be searched, are kError,
        // because the file may well be there. The reason is written only on failure.
        const int e = errno;
        if (why != nullptr) *why = FsResult{e};
        return e == ENOENT || e == ENOTDIR ? FsKind::kMissing : FsKind::kError;
    }
    return kind_of_mode(info.st_mode);
}

bool fs_info(const char* path, FsInfo* out) {
    *out = FsInfo{};
    struct stat info;
    // stat follows links, so a link whose target is gone is reported as kMissing.
    if (stat(path, &info) != 0) {
        out->kind = errno == ENOENT || errno == ENOTDIR ? FsKind::kMissing : FsKind::kError;
        return false;
    }
    out->kind = kind_of_mode(info.st_mode);
    out->size = static_cast<uint64_t>(info.st_size);
    out->modified_seconds = static_cast<int64_t>(info.st_mtime);
    return true;
}

FsResult fs_open_for_reading(const char* path, FsFile* file) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here. The caller can then
    // check the open file with fs_file_is_regular and turn waiting back on with fs_set_blocking.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    file->handle = fd;
    return fd < 0 ? last_error() : kFsOk;
}

bool fs_file_is_regular(FsFile file, uint64_t* size) {
    struct stat info;
    // Asks about the open descriptor, not the path, so the answer holds for the very file that
    // will be read, even if the name now leads elsewhere.
    if (fstat(fd_of(file), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (size != nullptr) *size = static_cast<uint64_t>(info.st_size);
    return true;
}

void fs_set_blocking(FsFile file) {
    const int fd = fd_of(file);
    // The flags are read first so that only this one bit is cleared and the others stay.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

FsResult fs_read_at(FsFile file, uint64_t offset, void* data, size_t length, size_t* count) {
    *count = 0;
    for (;;) {
        // pread takes its own offset and leaves the descriptor's position alone. It may return
        // fewer bytes than asked; at the end of the file the count is 0 with kFsOk. A read
        // interrupted by a signal is started again.
        const ssize_t n = pread(fd_of(file), data, length, static_cast<off_t>(offset));
        if (n >= 0) {
            *count = static_cast<size_t>(n);
            return kFsOk;
        }
        if (errno != EINTR) return last_error();
    }
}

FsResult fs_write_all(FsFile file, const void* data, size_t length) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    // write may take only part of the data. With 10 bytes to go and 4 taken, the next turn writes
    // 6 from bytes + 4. A length of 0 succeeds without a call.
    while (done < length) {
        const ssize_t n = write(fd_of(file), bytes + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return last_error();
        if (n == 0) return FsResult{EIO};  // no progress: reported as an I/O error
        done += static_cast<size_t>(n);
    }
    return kFsOk;
}

FsResult fs_close(FsFile* file) {
    if (!fs_is_open(*file)) return kFsOk;
    const int status = close(fd_of(*file));
    // Cleared even when close fails: Linux has released the number by then, and another open may
    // already have it. A second fs_close then does nothing.
    file->handle = -1;
    return result_of(status);
}

FsResult fs_create_temporary(std::string* path, FsFile* file) {
    // The path must end in "XXXXXX". mkostemp overwrites those six characters in place, so
    // afterwards *path holds the name really used.
    const int fd = mkostemp(path->data(), O_CLOEXEC);
    file->handle = fd;
    return fd < 0 ? last_error() : kFsOk;
}

FsResult fs_sync(FsFile file) { return result_of(fsync(fd_of(file))); }

FsResult fs_share_like_user_files(FsFile file) {
    // mkostemp makes the file for its owner alone.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is set to 0 and put straight back. A mask of
    // 022 leaves 0644, and 077 leaves 0600.
    umask(mask);
    return result_of(fchmod(fd_of(file), 0644 & ~mask));
}

// rename swaps the name in one step: others see the old file or the new one, never a gap. Both
// paths must be on the same file system.
FsResult fs_replace(const char* from, const char* to) { return result_of(rename(from, to)); }

FsResult fs_sync_folder_of(const char* path) {
    // The folder's own entries reach the disk with a sync of the folder;
    // file systems that cannot sync a folder (EINVAL) have nothing to flush.
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return kFsOk;
    // "saves/a" gives "saves"; "/a" gives "/", as cutting at the slash would leave an empty name.
    const std::string folder = slash == path ? std::string("/") : std::string(path, static_cast<size_t>(slash - path));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_error();
    // The result is settled before close, which could overwrite errno.
    const FsResult result = fsync(fd) == 0 || errno == EINVAL ? kFsOk : last_error();
    close(fd);
    return result;
}

FsResult fs_move_no_replace(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return kFsOk;
    if (errno != EINVAL && errno != ENOSYS) return last_error();
    // A file system without the flag: a hard link cannot replace anything
    // either (a folder, which cannot be linked, is checked first instead).
    if (link(from, to) == 0) return result_of(unlink(from));
    // EPERM is what link gives for a folder or a file system without hard links. Other errors,
    // EEXIST among them, are the final answer.
    if (errno != EPERM) return last_error();
    struct stat info;
    // lstat, so that a dangling link at the target also counts as taken.
    if (lstat(to, &info) == 0) return FsResult{EEXIST};
    return result_of(rename(from, to));
}

FsResult fs_make_folder(const char* path) { return result_of(mkdir(path, 0777)); }

FsResult fs_remove(const char* path) { return result_of(unlink(path)); }

FsResult fs_name_fits(const char* folder, const std::string& name, const std::string& path) {
    const size_t name_length = name.size(), path_length = path.size();
    const long name_max = pathconf(folder, _PC_NAME_MAX);
    const long path_max = pathconf(folder, _PC_PATH_MAX);
    // The name limit leaves out the terminating null and the path limit includes it, hence > for
    // one and >= for the other: with limits of 255 and 4096, 255 and 4095 bytes still fit.
    // pathconf gives -1 for no limit or a failure, and that check is then skipped.
    if ((name_max > 0 && name_length > static_cast<size_t>(name_max)) ||
        (path_max > 0 && path_length >= static_cast<size_t>(path_max))) {
        return FsResult{ENAMETOOLONG};
    }
    return kFsOk;
}

FsResult fs_folder_writable(const char* folder) { return result_of(access(folder, W_OK)); }

bool fs_for_each_name(const char* folder, void (*each)(const char*, const char*, void*), void* user) {
    DIR* d = opendir(folder);
    if (d == nullptr) return false;
    while (dirent* e = readdir(d)) {
        // The name belongs to the directory stream and may be overwritten by the next readdir, so
        // a callback that keeps it must copy it.
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) each(folder, e->d_name, user);
    }
    closedir(d);
    return true;
}

bool fs_current_directory(char* out, size_t capacity) { return getcwd(out, capacity) != nullptr; }

bool fs_full_path(const char* path, char* out, size_t capacity) {
    if (path[0] == '/') {
        if (std::strlen(path) + 1 > capacity) return false;
        std::strcpy(out, path);
        return true;
    }
    char cwd[4096];
    if (!fs_current_directory(cwd, sizeof cwd)) return false;
    const int written = std::snprintf(out, capacity, "%s/%s", cwd, path);
    // snprintf returns the length it needed, even when it cut the text. "/home/u" and "a.txt" need
    // 13 characters, so a capacity of 13 fails and 14 succeeds.
    return written >= 0 && static_cast<size_t>(written) < capacity;
}

bool fs_local_time(time_t when, struct tm* out) { return localtime_r(&when, out) != nullptr; }

uint8_t* fs_allocate_file_buffer(size_t size) {
    // On 4 KiB pages every pass over a large file misses the TLB once a
    // page, which costs more than the walk itself on virtual machines. The
    // advice is a hint: without huge pages it is ordinary memory.
    constexpr size_t kHugePage = size_t{1} << 21;
    if (size < kHugePage) return static_cast<uint8_t*>(std::malloc(size));
    // Rounds up to whole huge pages, so that the last one is covered too: 3 MiB becomes 4 MiB.
    // Memory from either branch is released with free.
    const size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, rounded) != 0) return nullptr;
    madvise(p, rounded, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(p);
}

std::string fs_executable_folder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    // readlink writes no terminating null, so the string is built from the count.
    const std::string self(path, static_cast<size_t>(n));
    const size_t slash = self.rfind('/');
    // The slash is kept so that a file name can be appended directly: "/opt/game/bin" gives
    // "/opt/game/".
    return slash == std::string::npos ? "" : self.substr(0, slash + 1);
}
