#include "checked_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr const char* kTempSuffix = ".tmp.XXXXXX";

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Syncs a folder so that a rename in it is durable; file systems that cannot
// sync a folder (EINVAL) have nothing to flush.
void sync_folder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

const char* checked_kind_of(unsigned mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "Is a directory";
    if (S_ISLNK(mode)) return "Is a symbolic link";
    if (S_ISFIFO(mode)) return "Is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "Is a device";
    if (S_ISSOCK(mode)) return "Is a socket";
    return "Not a regular file";
}

int checked_open_for_reading(const char* path, std::string* why) {
    if (path == nullptr || path[0] == '\0') {
        *why = "no path given";
        return -1;
    }
    // Looked at before it is opened: opening a device can do things of its own.
    struct stat info;
    if (stat(path, &info) != 0) {
        *why = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = checked_kind_of(info.st_mode);
        return -1;
    }
    // Without blocking, in case something else was put there since.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *why = checked_kind_of(info.st_mode);
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool checked_write_usable(const char* path, std::string* why) {
    if (path == nullptr || path[0] == '\0') {
        *why = "no path given";
        return false;
    }
    const std::string p = path;
    if (p.back() == '/') {
        *why = std::strerror(EISDIR);
        return false;
    }
    struct stat info;
    if (lstat(path, &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            *why = checked_kind_of(info.st_mode);
            return false;
        }
    } else if (errno != ENOENT) {
        *why = std::strerror(errno);
        return false;
    }
    const std::string folder = folder_of(p);
    if (stat(folder.c_str(), &info) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *why = std::strerror(ENOTDIR);
        return false;
    }
    const std::string name = p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
    const long name_max = pathconf(folder.c_str(), _PC_NAME_MAX);
    const long path_max = pathconf(folder.c_str(), _PC_PATH_MAX);
    if ((name_max > 0 && name.size() + std::strlen(kTempSuffix) > static_cast<size_t>(name_max)) ||
        (path_max > 0 && p.size() + std::strlen(kTempSuffix) >= static_cast<size_t>(path_max))) {
        *why = std::strerror(ENAMETOOLONG);
        return false;
    }
    if (access(folder.c_str(), W_OK) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

bool checked_write_begin(CheckedWrite* w, const char* path, std::string* why) {
    *w = CheckedWrite{};
    if (!checked_write_usable(path, why)) return false;
    w->path = path;
    w->temp = w->path + kTempSuffix;
    // Made anew and exclusively, never through anything already there.
    w->fd = mkostemp(w->temp.data(), O_CLOEXEC);
    if (w->fd < 0) {
        *why = std::string("cannot create ") + w->temp + ": " + std::strerror(errno);
        w->temp.clear();
        return false;
    }
    return true;
}

bool checked_write_bytes(CheckedWrite* w, const void* bytes, size_t count) {
    if (w->fd < 0 || w->failed) return false;
    const char* data = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(w->fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            w->failed = true;
            w->error = n == 0 ? EIO : errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool checked_write_commit(CheckedWrite* w, std::string* why) {
    if (w->fd < 0) {
        *why = "nothing is being written";
        return false;
    }
    int error = w->failed ? w->error : 0;
    // mkostemp makes the file for its owner alone; the file is shared like
    // any other the user makes.
    const mode_t mask = umask(0);
    umask(mask);
    if (error == 0 && (fchmod(w->fd, 0644 & ~mask) != 0 || fsync(w->fd) != 0)) error = errno;
    if (close(w->fd) != 0 && error == 0) error = errno;
    w->fd = -1;
    bool ok = error == 0;
    if (!ok) *why = std::string("cannot write ") + w->temp + ": " + std::strerror(error);
    // Something else may have been put at the target since the start.
    struct stat info;
    if (ok && lstat(w->path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        *why = checked_kind_of(info.st_mode);
        ok = false;
    }
    if (ok && rename(w->temp.c_str(), w->path.c_str()) != 0) {
        *why = std::string("cannot rename ") + w->temp + " to " + w->path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlink(w->temp.c_str());
    } else {
        sync_folder(folder_of(w->path));
    }
    w->temp.clear();
    return ok;
}

void checked_write_abort(CheckedWrite* w) {
    if (w->fd >= 0) close(w->fd);
    w->fd = -1;
    if (!w->temp.empty()) unlink(w->temp.c_str());
    w->temp.clear();
}

bool checked_write_file(const char* path, const void* bytes, size_t count, std::string* why) {
    CheckedWrite w;
    if (!checked_write_begin(&w, path, why)) return false;
    checked_write_bytes(&w, bytes, count);
    return checked_write_commit(&w, why);
}
