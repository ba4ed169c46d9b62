// The folder lock on Linux and other POSIX systems: flock on the file
// "game.lock" in the folder. flock belongs to the open file, which the
// kernel closes when the process ends, so a killed game leaves no lock.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "folder_lock.h"

namespace {

constexpr const char* kLockName = "game.lock";

// The open lock file of this process; -1 when none is held. One per process:
// a game holds one save folder for its whole life.
int g_lock_fd = -1;

// The lock file, opened without following a link. When it cannot be made
// (a read-only folder), an existing one is opened for reading, and failing
// that the folder itself: flock works on any open file.
int open_lock(const std::string& folder, std::string* why) {
    const std::string path = folder + kLockName;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd >= 0) return fd;
    *why = std::strerror(errno);
    fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) return fd;
    fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) *why = std::strerror(errno);
    return fd;
}

}  // namespace

FolderLock folder_lock_take(const std::string& folder, std::string* why) {
    if (g_lock_fd >= 0) return FolderLock::kHeld;
    const int fd = open_lock(folder, why);
    if (fd < 0) return FolderLock::kUnavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return FolderLock::kInUse;
        *why = std::strerror(error);
        return FolderLock::kUnavailable;
    }
    g_lock_fd = fd;
    return FolderLock::kHeld;
}

void folder_lock_release() {
    if (g_lock_fd >= 0) close(g_lock_fd);
    g_lock_fd = -1;
}
