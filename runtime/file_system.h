// The file system calls the host needs that differ between platforms, one
// implementation per platform (file_system_posix.cpp, file_system_windows.cpp).
// Files are named by paths in the platform's own spelling and handled as C
// runtime descriptors (read, write, close work on them everywhere); every
// descriptor is opened in binary mode and not inherited by child processes.
// Failures return -1 or an errno value, so that callers can word them with
// std::strerror alike on every platform.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// What a path names.
enum class FsKind {
    kMissing,    // nothing there (or a folder on the way is missing)
    kRegular,    // a regular file
    kDirectory,  // a folder
    kLink,       // a symbolic link (POSIX) or a reparse point (Windows)
    kFifo,
    kDevice,     // a device node, or on Windows a reserved device name (CON, NUL, COM1.txt, ...)
    kSocket,
    kOther,
    kError,      // cannot be looked at; *error holds why
};

// What `path` names; a link is reported as kLink unless `follow_links`, in
// which case what it points at is described. *error (may be null) gets the
// errno value behind kMissing or kError.
FsKind fs_kind(const char* path, bool follow_links, int* error);

// Opens an existing file for reading without waiting on it (a FIFO never
// holds the caller); a device name is refused (-1, errno ENODEV). The
// descriptor, or -1 with errno set. Check it with fs_descriptor_is_regular.
int fs_open_for_reading(const char* path);
// Whether an open descriptor is a regular file; its size in *size.
bool fs_descriptor_is_regular(int fd, uint64_t* size);
// Makes a descriptor opened by fs_open_for_reading block again.
void fs_set_blocking(int fd);
// Reads up to `length` bytes at `offset` without moving a shared position
// where the platform allows it: the count, or -1 with errno set.
ssize_t fs_read_at(int fd, uint64_t offset, void* data, size_t length);

// Creates a new file exclusively for its owner from `path`, whose last six
// characters are "XXXXXX" and are replaced by the name actually made. The
// descriptor (open for writing), or -1 with errno set.
int fs_create_temporary(std::string* path);
// Puts a file's data on the disk: 0 or the errno value.
int fs_sync(int fd);
// Gives a file made by fs_create_temporary the access any file the user
// makes has (the umask on POSIX; nothing to do on Windows): 0 or errno.
int fs_share_like_user_files(int fd);
// Moves `from` over `to`, replacing an existing file atomically, and does
// not return until the move has reached the disk as far as the platform can
// say for the file itself: 0 or the errno value.
int fs_replace(const char* from, const char* to);
// Makes a completed fs_replace into the folder of `path` durable (a folder
// sync on POSIX; already done by the replace on Windows): 0 or errno.
int fs_sync_folder_of(const char* path);
// Moves `from` to `to` unless `to` exists (EEXIST then): 0 or errno.
int fs_move_no_replace(const char* from, const char* to);
// Removes a file (never what a link points at): 0 or errno.
int fs_remove(const char* path);
// Whether a file named `name_length` characters, at a path of
// `path_length`, can be made in `folder` (the system's name and path
// limits): 0 or ENAMETOOLONG.
int fs_name_fits(const char* folder, size_t name_length, size_t path_length);
// Whether files can be made in `folder`: 0 or errno.
int fs_folder_writable(const char* folder);
// Calls `each` with the name of every entry of `folder` (not "." or "..");
// false when the folder cannot be read.
bool fs_for_each_name(const char* folder, void (*each)(const char* folder, const char* name, void* user),
                      void* user);

// The working directory; false when it cannot be told.
bool fs_current_directory(char* out, size_t capacity);
// `path` made absolute against the working directory by the platform's own
// canonicalisation where it has one (GetFullPathNameA on Windows; on POSIX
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
