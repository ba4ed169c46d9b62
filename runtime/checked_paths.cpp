/*
 * Opens user-named files for reading and replaces them for writing, checking what lies at the path
 * before touching it and again later, because it can change in between. A write runs begin, any
 * number of byte calls, then commit or abort, with all state in the caller's CheckedWrite. An open
 * descriptor and a non-empty temp name mark what still has to be closed or removed.
 */
#include "checked_paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_system.h"

namespace {

// Its 11 characters count towards the length limits tested in checked_write_usable.
constexpr const char* kTempSuffix = ".tmp.XXXXXX";

// Gives "." for "a.txt", "/" for "/a.txt" and "out" for "out/a.txt", so the result is never empty.
std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Missing and failed lookups have no wording of their own here; callers that can meet them report
// the system error instead.
const char* checked_kind_of(FsKind kind) {
    switch (kind) {
        case FsKind::kRegular:
            return "";
        case FsKind::kDirectory:
            return "Is a directory";
        case FsKind::kLink:
            return "Is a symbolic link";
        case FsKind::kFifo:
            return "Is a FIFO";
        case FsKind::kDevice:
            return "Is a device";
        case FsKind::kSocket:
            return "Is a socket";
        default:
            return "Not a regular file";
    }
}

int checked_open_for_reading(const char* path, std::string* why) {
    if (path == nullptr || path[0] == '\0') {
        *why = "no path given";
        return -1;
    }
    // Looked at before it is opened: opening a device can do things of its own.
    int error = 0;
    const FsKind kind = fs_kind(path, true, &error);
    if (kind == FsKind::kMissing || kind == FsKind::kError) {
        *why = std::strerror(error);
        return -1;
    }
    if (kind != FsKind::kRegular) {
        *why = checked_kind_of(kind);
        return -1;
    }
    // Without blocking, in case something else was put there since.
    const int fd = fs_open_for_reading(path);
    if (fd < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    // Asks the descriptor, not the path: this is the object really opened, whatever the path named
    // during the first check.
    if (!fs_descriptor_is_regular(fd, nullptr)) {
        *why = checked_kind_of(fs_kind(path, true, nullptr));
        close(fd);
        return -1;
    }
    // Non-blocking mode was needed only for the open; the caller gets a descriptor with ordinary
    // blocking reads.
    fs_set_blocking(fd);
    return fd;
}

bool checked_write_usable(const char* path, std::string* why) {
    if (path == nullptr || path[0] == '\0') {
        *why = "no path given";
        return false;
    }
    const std::string p = path;
    // A trailing slash names a folder and would leave an empty file name below.
    if (p.back() == '/') {
        *why = std::strerror(EISDIR);
        return false;
    }
    int error = 0;
    // Links are not followed for the target, so a link is refused even when it leads to a regular
    // file. The folder below may be reached through one.
    const FsKind kind = fs_kind(path, false, &error);
    if (kind == FsKind::kError) {
        *why = std::strerror(error);
        return false;
    }
    if (kind != FsKind::kMissing && kind != FsKind::kRegular) {
        *why = checked_kind_of(kind);
        return false;
    }
    const std::string folder = folder_of(p);
    const FsKind folder_kind = fs_kind(folder.c_str(), true, &error);
    if (folder_kind == FsKind::kMissing || folder_kind == FsKind::kError) {
        *why = std::strerror(error);
        return false;
    }
    if (folder_kind != FsKind::kDirectory) {
        *why = std::strerror(ENOTDIR);
        return false;
    }
    const size_t slash = p.find_last_of("/\\");
    const std::string name = p.substr(slash == std::string::npos ? 0 : slash + 1);
    // The temporary name is the longest one used, so it is the one measured: "out/a.txt" is tested
    // with a name of 5 + 11 = 16 and a path of 9 + 11 = 20 characters.
    error = fs_name_fits(folder.c_str(), name.size() + std::strlen(kTempSuffix), p.size() + std::strlen(kTempSuffix));
    if (error == 0) error = fs_folder_writable(folder.c_str());
    if (error != 0) {
        *why = std::strerror(error);
        return false;
    }
    return true;
}

bool checked_write_begin(CheckedWrite* w, const char* path, std::string* why) {
    *w = CheckedWrite{};
    if (!checked_write_usable(path, why)) return false;
    w->path = path;
    // Staying in the target's folder lets the commit replace the target by a rename within one
    // folder.
    w->temp = w->path + kTempSuffix;
    // Made anew and exclusively, never through anything already there.
    w->fd = fs_create_temporary(&w->temp);
    if (w->fd < 0) {
        *why = std::string("cannot create ") + w->temp + ": " + std::strerror(errno);
        // No file was created, so the name is dropped and a later abort has nothing to remove.
        w->temp.clear();
        return false;
    }
    return true;
}

bool checked_write_bytes(CheckedWrite* w, const void* bytes, size_t count) {
    // Once one write has failed, later ones are refused, so a gap in the data can't be followed by
    // more bytes.
    if (w->fd < 0 || w->failed) return false;
    const char* data = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < count) {
        // write may take fewer bytes than asked: if 4 of 10 are taken, the next round offers the
        // remaining 6.
        const ssize_t n = write(w->fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            w->failed = true;
            // A return of 0 sets no errno, so EIO stands in and the loop can't spin without
            // progress.
            w->error = n == 0 ? EIO : errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The order matters: permissions and data are settled on the open descriptor, then it is closed,
// the target is looked at again, and only then is the file renamed. The first error found is the
// one reported.
bool checked_write_commit(CheckedWrite* w, std::string* why) {
    if (w->fd < 0) {
        *why = "nothing is being written";
        return false;
    }
    int error = w->failed ? w->error : 0;
    // The temporary file is made for its owner alone; the file is shared
    // like any other the user makes.
    if (error == 0) error = fs_share_like_user_files(w->fd);
    if (error == 0) error = fs_sync(w->fd);
    // Closed even after an earlier error, so the descriptor never leaks; a close error counts only
    // when nothing failed before it.
    if (close(w->fd) != 0 && error == 0) error = errno;
    // Keeps a later abort or second commit from closing a descriptor number that may by then
    // belong to another file.
    w->fd = -1;
    bool ok = error == 0;
    if (!ok) *why = std::string("cannot write ") + w->temp + ": " + std::strerror(error);
    // Something else may have been put at the target since the start.
    const FsKind kind = ok ? fs_kind(w->path.c_str(), false, nullptr) : FsKind::kMissing;
    // When the lookup itself fails, the rename is still tried and its result decides.
    if (kind != FsKind::kMissing && kind != FsKind::kRegular && kind != FsKind::kError) {
        *why = checked_kind_of(kind);
        ok = false;
    }
    if (ok && (error = fs_replace(w->temp.c_str(), w->path.c_str())) != 0) {
        *why = std::string("cannot rename ") + w->temp + " to " + w->path + ": " + std::strerror(error);
        ok = false;
    }
    if (!ok) {
        fs_remove(w->temp.c_str());
    } else {
        // The rename is an entry in the folder, so the folder is synced too. The outcome does not
        // change the result, as the target has already been replaced.
        fs_sync_folder_of(w->path.c_str());
    }
    w->temp.clear();
    return ok;
}

// Does nothing after a commit or a failed begin, since both leave fd at -1 and temp empty.
void checked_write_abort(CheckedWrite* w) {
    if (w->fd >= 0) close(w->fd);
    w->fd = -1;
    if (!w->temp.empty()) fs_remove(w->temp.c_str());
    w->temp.clear();
}

bool checked_write_file(const char* path, const void* bytes, size_t count, std::string* why) {
    CheckedWrite w;
    if (!checked_write_begin(&w, path, why)) return false;
    // The result can be ignored: a failure stays recorded in w, and the commit then reports it and
    // removes the temporary file.
    checked_write_bytes(&w, bytes, count);
    return checked_write_commit(&w, why);
}
