// The file system as the host uses it, in the project's own types, with one
// implementation per platform (linux/file_system_linux.cpp,
// windows/file_system_windows.cpp). Paths are UTF-8 everywhere; each
// platform converts them at its edge. Files are handled as FsFile values and
// every call says how it went with an FsResult, whose reasons are errno
// numbers on every platform, so that callers word failures alike with
// fs_error_text. Every file is opened in binary mode and never inherited by
// child processes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// An open file: the system's descriptor or handle, opaque to callers.
struct FsFile {
    intptr_t handle = -1;
};
inline bool fs_is_open(FsFile file) { return file.handle != -1; }

// How a call went: 0, or the reason as an errno number (ENOENT, EACCES,
// ENOSPC, ENAMETOOLONG, ...), the same numbers on every platform.
struct FsResult {
    int error = 0;
    bool ok() const { return error == 0; }
};
inline constexpr FsResult kFsOk{};
// The reason in the system's words ("No such file or directory").
const char* fs_error_text(FsResult result);

// What a path names.
enum class FsKind {
    kMissing,    // nothing there (or a folder on the way is missing)
    kRegular,    // a regular file
    kDirectory,  // a folder
    kLink,       // a symbolic link (Linux) or a reparse point (Windows)
    kFifo,
    kDevice,     // a device node, or on Windows a reserved device name (CON, NUL, COM1.txt, ...)
    kSocket,
    kOther,
    kError,      // cannot be looked at; the result says why
};

// What `path` names; a link is reported as kLink unless `follow_links`, in
// which case what it points at is described. *why (may be null) gets the
// reason behind kMissing or kError.
FsKind fs_kind(const char* path, bool follow_links, FsResult* why);

// What is known of a path, links followed.
struct FsInfo {
    FsKind kind = FsKind::kMissing;
    uint64_t size = 0;
    int64_t modified_seconds = 0;  // last change of the content, seconds since 1970
};
// False (with info->kind kMissing or kError) when nothing can be told.
bool fs_info(const char* path, FsInfo* info);

// Opens an existing file for reading without waiting on it (a FIFO never
// holds the caller); a device name is refused (ENODEV). Check it with
// fs_file_is_regular.
FsResult fs_open_for_reading(const char* path, FsFile* file);
// Whether an open file is a regular file; its size in *size.
bool fs_file_is_regular(FsFile file, uint64_t* size);
// Makes a file opened by fs_open_for_reading block again.
void fs_set_blocking(FsFile file);
// Reads up to `length` bytes at `offset` without moving a shared position
// where the platform allows it; the count read in *count (0 at the end).
FsResult fs_read_at(FsFile file, uint64_t offset, void* data, size_t length, size_t* count);
// Reads until `length` bytes or the end of the file, going on after short
// reads; the count read in *count (less than length only at the end).
FsResult fs_read_fully_at(FsFile file, uint64_t offset, void* data, size_t length, size_t* count);
// Writes all `length` bytes at the file's position, going on after short or
// interrupted writes.
FsResult fs_write_all(FsFile file, const void* data, size_t length);
// Closes the file (a no-op for one not open) and marks it closed.
FsResult fs_close(FsFile* file);

// Reads a whole regular file of at most `limit` bytes into *bytes (links
// followed, FIFOs and devices refused): EFBIG when it is larger.
FsResult fs_read_file(const char* path, uint64_t limit, std::vector<uint8_t>* bytes);

// Creates a new file exclusively for its owner from `path`, whose last six
// characters are "XXXXXX" and are replaced by the name actually made; the
// file is open for writing.
FsResult fs_create_temporary(std::string* path, FsFile* file);
// Puts a file's data on the disk.
FsResult fs_sync(FsFile file);
// Gives a file made by fs_create_temporary the access any file the user
// makes has (the umask on Linux; nothing to do on Windows).
FsResult fs_share_like_user_files(FsFile file);
// Moves `from` over `to`, replacing an existing file atomically, and does
// not return until the move has reached the disk as far as the platform can
// say for the file itself.
FsResult fs_replace(const char* from, const char* to);
// Makes a completed fs_replace into the folder of `path` durable (a folder
// sync on Linux; already done by the replace on Windows).
FsResult fs_sync_folder_of(const char* path);
// Moves `from` to `to` unless `to` exists (EEXIST then).
FsResult fs_move_no_replace(const char* from, const char* to);
// Makes a folder (its parent must exist); EEXIST when something is there.
FsResult fs_make_folder(const char* path);
// Removes a file (never what a link points at).
FsResult fs_remove(const char* path);
// Whether a file named `name`, at `path`, can be made in `folder` (the
// system's name and path limits, counted as the system counts them):
// ENAMETOOLONG.
FsResult fs_name_fits(const char* folder, const std::string& name, const std::string& path);
// Whether files can be made in `folder`.
FsResult fs_folder_writable(const char* folder);
// Calls `each` with the name of every entry of `folder` (not "." or "..");
// false when the folder cannot be read.
bool fs_for_each_name(const char* folder, void (*each)(const char* folder, const char* name, void* user),
                      void* user);

// The working directory; false when it cannot be told.
bool fs_current_directory(char* out, size_t capacity);
// `path` made absolute against the working directory by the platform's own
// canonicalisation where it has one (GetFullPathNameW on Windows; on Linux
// the plain join, folded by the caller). False when it cannot be made.
bool fs_full_path(const char* path, char* out, size_t capacity);
// The folder of the running executable, with a trailing separator; "" when
// it cannot be told.
std::string fs_executable_folder();
// The local calendar time of `when`; false when it cannot be told.
bool fs_local_time(time_t when, struct tm* out);

// A buffer for a whole file that will be walked several times, released
// with std::free: on Linux one of at least one huge page is aligned to one
// and offered to the kernel for huge pages; elsewhere it is plain memory.
uint8_t* fs_allocate_file_buffer(size_t size);
