/*
 * Vets a path by what it names before it is read or written, and replaces a file by filling a
 * temporary one beside it and renaming that over the target. One CheckedWrite passes from start
 * through the bytes to commit or abort, carrying the open file, the temporary name and the first
 * write error. checked_write_begin puts the path checks in front of checked_write_start, and
 * checked_write_file runs the whole sequence for one buffer. checked_write_bytes gives no reason
 * when it fails; the commit reports it.
 */
#include "checked_paths.h"

#include <cerrno>
#include <cstring>

#include "file_system.h"

namespace {

// The six X's must stay last, because fs_create_temporary replaces exactly those characters.
constexpr const char* kTempSuffix = ".tmp.XXXXXX";

// "a/b.txt" gives "a", "/b.txt" gives "/" and a bare "b.txt" gives ".".
std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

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

bool checked_open_for_reading(const char* path, FsFile* file, std::string* why) {
    *file = FsFile{};
    if (path == nullptr || path[0] == '\0') {
        *why = "no path given";
        return false;
    }
    // Looked at before it is opened: opening a device can do things of its own.
    FsResult error;
    const FsKind kind = fs_kind(path, true, &error);
    if (kind == FsKind::kMissing || kind == FsKind::kError) {
        *why = fs_error_text(error);
        return false;
    }
    if (kind != FsKind::kRegular) {
        *why = checked_kind_of(kind);
        return false;
    }
    // Without blocking, in case something else was put there since.
    const FsResult opened = fs_open_for_reading(path, file);
    if (!opened.ok()) {
        *why = fs_error_text(opened);
        return false;
    }
    // Asks the open file rather than the path, which may name something else by now.
    if (!fs_file_is_regular(*file, nullptr)) {
        *why = checked_kind_of(fs_kind(path, true, nullptr));
        fs_close(file);
        return false;
    }
    fs_set_blocking(*file);
    return true;
}

bool checked_write_usable(const char* path, std::string* why) {
    if (path == nullptr || path[0] == '\0') {
        *why = "no path given";
        return false;
    }
    const std::string p = path;
    // A trailing slash, as in "out/", can only name a folder, even when nothing is there yet.
    // back() needs the empty path to have been refused above.
    if (p.back() == '/') {
        *why = std::strerror(EISDIR);
        return false;
    }
    FsResult error;
    // Links are not followed here, so a link is refused as one; the folder below may be reached
    // through a link.
    const FsKind kind = fs_kind(path, false, &error);
    if (kind == FsKind::kError) {
        *why = fs_error_text(error);
        return false;
    }
    if (kind != FsKind::kMissing && kind != FsKind::kRegular) {
        *why = checked_kind_of(kind);
        return false;
    }
    const std::string folder = folder_of(p);
    const FsKind folder_kind = fs_kind(folder.c_str(), true, &error);
    if (folder_kind == FsKind::kMissing || folder_kind == FsKind::kError) {
        *why = fs_error_text(error);
        return false;
    }
    if (folder_kind != FsKind::kDirectory) {
        *why = std::strerror(ENOTDIR);
        return false;
    }
    const size_t slash = p.find_last_of("/\\");
    const std::string name = p.substr(slash == std::string::npos ? 0 : slash + 1);
    // The temporary name is the longer one, so it is the one measured: a name of 250 characters
    // becomes 261 with the suffix.
    error = fs_name_fits(folder.c_str(), name + kTempSuffix, p + kTempSuffix);
    if (error.ok()) error = fs_folder_writable(folder.c_str());
    if (!error.ok()) {
        *why = fs_error_text(error);
        return false;
    }
    return true;
}

// Overwrites *w without closing a file it still holds, so an earlier write must be committed or
// aborted first.
bool checked_write_begin(CheckedWrite* w, const char* path, std::string* why) {
    *w = CheckedWrite{};
    if (!checked_write_usable(path, why)) return false;
    return checked_write_start(w, path, CheckedTarget::kUserFile, why);
}

bool checked_write_start(CheckedWrite* w, const char* path, CheckedTarget target, std::string* why) {
    *w = CheckedWrite{};
    w->path = path;
    w->target = target;
    w->temp = w->path + kTempSuffix;
    // Made anew and exclusively, never through anything already there.
    const FsResult made = fs_create_temporary(&w->temp, &w->file);
    if (!made.ok()) {
        *why = std::string("cannot create ") + w->temp + ": " + fs_error_text(made);
        w->failed_step = "open";
        w->step_error = made;
        w->temp.clear();
        return false;
    }
    return true;
}

bool checked_write_bytes(CheckedWrite* w, const void* bytes, size_t count) {
    // After one failed write later bytes are refused, so w->error keeps the first reason.
    if (!fs_is_open(w->file) || w->failed) return false;
    const FsResult written = fs_write_all(w->file, bytes, count);
    if (!written.ok()) {
        w->failed = true;
        w->error = written;
        return false;
    }
    return true;
}

bool checked_write_commit(CheckedWrite* w, std::string* why) {
    if (!fs_is_open(w->file)) {
        *why = "nothing is being written";
        return false;
    }
    // An earlier write failure enters here as the first error, which skips sharing, sync and
    // rename but still closes and removes the temporary file.
    const char* step = w->failed ? "write" : nullptr;
    FsResult error = w->failed ? w->error : kFsOk;
    // The temporary file is made for its owner alone; a user's file is
    // shared like any other the user makes.
    if (error.ok() && w->target == CheckedTarget::kUserFile) {
        error = fs_share_like_user_files(w->file);
        if (!error.ok()) step = "write";
    }
    // The data must be on the disk before the rename makes it the file.
    if (error.ok() && !(error = fs_sync(w->file)).ok()) step = "sync";
    // Closed whatever happened before; its own error counts only when no earlier step failed.
    const FsResult closed = fs_close(&w->file);
    if (error.ok() && !closed.ok()) {
        error = closed;
        step = "close";
    }
    bool ok = error.ok();
    if (!ok) *why = std::string("cannot write ") + w->temp + ": " + fs_error_text(error);
    // Something else may have been put at the target since the start.
    const FsKind kind = ok && w->target == CheckedTarget::kUserFile ? fs_kind(w->path.c_str(), false, nullptr) : FsKind::kMissing;
    // A stored text arrives here as kMissing without a look, and a target that cannot be looked at
    // is left for fs_replace to settle.
    if (kind != FsKind::kMissing && kind != FsKind::kRegular && kind != FsKind::kError) {
        *why = checked_kind_of(kind);
        step = "check";
        ok = false;
    }
    if (ok && !(error = fs_replace(w->temp.c_str(), w->path.c_str())).ok()) {
        *why = std::string("cannot rename ") + w->temp + " to " + w->path + ": " + fs_error_text(error);
        step = "rename";
        ok = false;
    }
    if (!ok) {
        // A failed removal counts only if something is still there under that name.
        w->temp_left = !fs_remove(w->temp.c_str()).ok() && fs_kind(w->temp.c_str(), false, nullptr) != FsKind::kMissing;
        w->failed_step = step;
        w->step_error = error;
    } else {
        // Recorded without changing the return value, since the rename has already happened.
        w->folder_sync = fs_sync_folder_of(w->path.c_str());
    }
    w->temp.clear();
    return ok;
}

// Harmless after a commit, which leaves the file closed and the temporary name empty.
void checked_write_abort(CheckedWrite* w) {
    fs_close(&w->file);
    if (!w->temp.empty()) fs_remove(w->temp.c_str());
    w->temp.clear();
}

bool checked_write_file(const char* path, const void* bytes, size_t count, std::string* why) {
    CheckedWrite w;
    if (!checked_write_begin(&w, path, why)) return false;
    // The result can be ignored: a failure stays in w, and the commit returns it after cleaning
    // up.
    checked_write_bytes(&w, bytes, count);
    return checked_write_commit(&w, why);
}
