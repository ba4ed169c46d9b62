// The file system calls on Linux and other POSIX systems.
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

FsKind kind_of_mode(mode_t mode) {
    if (S_ISREG(mode)) return FsKind::kRegular;
    if (S_ISDIR(mode)) return FsKind::kDirectory;
    if (S_ISLNK(mode)) return FsKind::kLink;
    if (S_ISFIFO(mode)) return FsKind::kFifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FsKind::kDevice;
    if (S_ISSOCK(mode)) return FsKind::kSocket;
    return FsKind::kOther;
}

}  // namespace

FsKind fs_kind(const char* path, bool follow_links, int* error) {
    struct stat info;
    const int result = follow_links ? stat(path, &info) : lstat(path, &info);
    if (result != 0) {
        const int e = errno;
        if (error != nullptr) *error = e;
        return e == ENOENT || e == ENOTDIR ? FsKind::kMissing : FsKind::kError;
    }
    return kind_of_mode(info.st_mode);
}

int fs_open_for_reading(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

bool fs_descriptor_is_regular(int fd, uint64_t* size) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (size != nullptr) *size = static_cast<uint64_t>(info.st_size);
    return true;
}

void fs_set_blocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

ssize_t fs_read_at(int fd, uint64_t offset, void* data, size_t length) {
    return pread(fd, data, length, static_cast<off_t>(offset));
}

int fs_create_temporary(std::string* path) { return mkostemp(path->data(), O_CLOEXEC); }

int fs_sync(int fd) { return fsync(fd) == 0 ? 0 : errno; }

int fs_share_like_user_files(int fd) {
    // mkostemp makes the file for its owner alone.
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0644 & ~mask) == 0 ? 0 : errno;
}

int fs_replace(const char* from, const char* to) { return rename(from, to) == 0 ? 0 : errno; }

int fs_sync_folder_of(const char* path) {
    // The folder's own entries reach the disk with a sync of the folder;
    // file systems that cannot sync a folder (EINVAL) have nothing to flush.
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return 0;
    const std::string folder = slash == path ? std::string("/") : std::string(path, static_cast<size_t>(slash - path));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return error;
}

int fs_move_no_replace(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link cannot replace anything
    // either (a folder, which cannot be linked, is checked first instead).
    if (link(from, to) == 0) return unlink(from) == 0 ? 0 : errno;
    if (errno != EPERM) return errno;
    struct stat info;
    if (lstat(to, &info) == 0) return EEXIST;
    return rename(from, to) == 0 ? 0 : errno;
}

int fs_remove(const char* path) { return unlink(path) == 0 ? 0 : errno; }

int fs_name_fits(const char* folder, size_t name_length, size_t path_length) {
    const long name_max = pathconf(folder, _PC_NAME_MAX);
    const long path_max = pathconf(folder, _PC_PATH_MAX);
    if ((name_max > 0 && name_length > static_cast<size_t>(name_max)) ||
        (path_max > 0 && path_length >= static_cast<size_t>(path_max))) {
        return ENAMETOOLONG;
    }
    return 0;
}

int fs_folder_writable(const char* folder) { return access(folder, W_OK) == 0 ? 0 : errno; }

bool fs_for_each_name(const char* folder, void (*each)(const char*, const char*, void*), void* user) {
    DIR* d = opendir(folder);
    if (d == nullptr) return false;
    while (dirent* e = readdir(d)) {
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
    return written >= 0 && static_cast<size_t>(written) < capacity;
}

bool fs_local_time(time_t when, struct tm* out) { return localtime_r(&when, out) != nullptr; }

uint8_t* fs_allocate_file_buffer(size_t size) {
    // On 4 KiB pages every pass over a large file misses the TLB once a
    // page, which costs more than the walk itself on virtual machines. The
    // advice is a hint: without huge pages it is ordinary memory.
    constexpr size_t kHugePage = size_t{1} << 21;
    if (size < kHugePage) return static_cast<uint8_t*>(std::malloc(size));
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
    const std::string self(path, static_cast<size_t>(n));
    const size_t slash = self.rfind('/');
    return slash == std::string::npos ? "" : self.substr(0, slash + 1);
}
