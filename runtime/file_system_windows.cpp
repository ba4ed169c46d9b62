// The file system calls on Windows: the C runtime's descriptors over Win32
// files, MoveFileExA for the atomic replace, reparse points for links and
// the reserved device names (CON, NUL, COM1, ... with or without an
// extension) refused wherever a file is wanted.
#include <windows.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_system.h"
#include "file_system_windows_names.h"

namespace {

// Folds Win32 error codes into the errno values that callers act on: fs_kind takes ENOENT as
// kMissing, and fs_create_temporary tries another name on EEXIST. Moving a code to another group
// therefore changes behaviour, not only the wording of a failure.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return EEXIST;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_NAME:
            return EINVAL;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        default:
            return EIO;
    }
}

// A name for the next temporary file: unique within the process, and with
// the clock and the process id mixed in, across processes.
void fill_unique(char* six) {
    static std::atomic<uint32_t> counter{0};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The counter is mixed in so that two calls within one clock tick still get different values
    // of v.
    uint64_t v = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount64() ^
                 (static_cast<uint64_t>(counter.fetch_add(1)) * 2654435761u);
    // Writes v in base 36, lowest digit first and without a terminator: v = 37 gives "bbaaaa". Six
    // digits keep only v modulo 36^6, about 2.2 billion names, so a clash stays possible and the
    // caller has to create the file exclusively.
    for (int i = 0; i < 6; ++i) {
        six[i] = kChars[v % 36];
        v /= 36;
    }
}

}  // namespace

FsKind fs_kind(const char* path, bool follow_links, int* error) {
    if (fs_windows_device_name(path)) return FsKind::kDevice;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const int e = errno_of(GetLastError());
        if (error != nullptr) *error = e;
        return e == ENOENT ? FsKind::kMissing : FsKind::kError;
    }
    // Tested before the directory bit, because a link to a folder can carry both attributes and
    // would otherwise be reported as kDirectory.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        if (!follow_links) return FsKind::kLink;
        // What the link leads to: opening it follows the link.
        HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // The open asks for no access rights, which is enough to read attributes, and needs
        // FILE_FLAG_BACKUP_SEMANTICS because CreateFileA cannot open a folder without it. A link
        // whose target is gone fails here and counts as kMissing.
        if (h == INVALID_HANDLE_VALUE) {
            const int e = errno_of(GetLastError());
            if (error != nullptr) *error = e;
            return e == ENOENT ? FsKind::kMissing : FsKind::kError;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        const BOOL ok = GetFileInformationByHandle(h, &info);
        CloseHandle(h);
        if (!ok) return FsKind::kError;
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FsKind::kDirectory : FsKind::kRegular;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FsKind::kDirectory;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return FsKind::kDevice;
    return FsKind::kRegular;
}

int fs_open_for_reading(const char* path) {
    if (fs_windows_device_name(path)) {
        errno = ENODEV;
        return -1;
    }
    // Binary mode keeps the C runtime from turning CRLF into LF and from taking Ctrl-Z for the
    // end, so byte counts match the disk.
    return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool fs_descriptor_is_regular(int fd, uint64_t* size) {
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    if (size != nullptr) *size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

void fs_set_blocking(int) {}  // Windows files never block a reader

ssize_t fs_read_at(int fd, uint64_t offset, void* data, size_t length) {
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // The OVERLAPPED carries the offset into the call, so no seek is needed. On a synchronous
    // handle ReadFile still moves the file position, so callers must not mix this with reads that
    // rely on it.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    // One call reads 1 GiB at most; a longer request comes back short, and the caller has to go on
    // from the offset plus the count.
    const DWORD want = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
    if (!ReadFile(h, data, want, &done, &at)) {
        const DWORD error = GetLastError();
        // With an offset given, a synchronous read starting at the end fails with this error; it
        // becomes 0, as pread would return.
        if (error == ERROR_HANDLE_EOF) return 0;
        errno = errno_of(error);
        return -1;
    }
    return static_cast<ssize_t>(done);
}

int fs_create_temporary(std::string* path) {
    if (path->size() < 6) {
        errno = EINVAL;
        return -1;
    }
    char* six = path->data() + path->size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fill_unique(six);
        // Made with the Win32 call and only then given a descriptor, so that
        // a full descriptor table (EMFILE) leaves no file behind.
        const HANDLE h = CreateFileA(path->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const int error = errno_of(GetLastError());
            // CREATE_NEW checks and creates in one step, so a taken name shows up here and the
            // next one is tried. Other errors end the loop at once.
            if (error == EEXIST) continue;
            errno = error;
            return -1;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY | _O_NOINHERIT);
        if (fd < 0) {
            // Kept across the clean-up so that the caller learns why no descriptor was made. The
            // handle has to be closed before DeleteFileA, since it was opened without sharing and
            // would block the deletion.
            const int error = errno != 0 ? errno : EMFILE;
            CloseHandle(h);
            DeleteFileA(path->c_str());
            errno = error;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int fs_sync(int fd) { return _commit(fd) == 0 ? 0 : errno; }

int fs_share_like_user_files(int) { return 0; }  // the folder's own access rules apply

int fs_replace(const char* from, const char* to) {
    // A reader with the target open (a virus scanner, an editor) can keep
    // the replace from happening for a moment: tried again briefly, then
    // given up, with the target untouched.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
        const DWORD error = GetLastError();
        // Only errors that another process's open handle can cause are retried. With attempt
        // running from 0 to 9 that is ten moves and nine pauses of 20 ms, about 180 ms of waiting.
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION) ||
            attempt >= 9) {
            return errno_of(error);
        }
        Sleep(20);
    }
}

int fs_sync_folder_of(const char*) { return 0; }  // MOVEFILE_WRITE_THROUGH flushed the move

int fs_move_no_replace(const char* from, const char* to) {
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail, which errno_of
    // turns into EEXIST.
    return MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH) ? 0 : errno_of(GetLastError());
}

int fs_remove(const char* path) { return DeleteFileA(path) ? 0 : errno_of(GetLastError()); }

int fs_name_fits(const char*, size_t name_length, size_t path_length) {
    // MAX_PATH is 260 and counts the terminator, which path_length does not: 259 fits, 260 does
    // not.
    return name_length > 255 || path_length >= MAX_PATH ? ENAMETOOLONG : 0;
}

int fs_folder_writable(const char* folder) { return _access(folder, 2) == 0 ? 0 : errno; }

bool fs_for_each_name(const char* folder, void (*each)(const char*, const char*, void*), void* user) {
    std::string pattern = folder;
    // An empty folder name gets no separator, since "\*" would list the root of the drive.
    if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA found{};
    const HANDLE h = FindFirstFileA(pattern.c_str(), &found);
    // Ordinary folders match at least "."; the root of an empty drive can match nothing, which is
    // an empty listing and not a failure.
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) {
            each(folder, found.cFileName, user);
        }
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return true;
}

bool fs_current_directory(char* out, size_t capacity) {
    return capacity <= 0x7fffffff && _getcwd(out, static_cast<int>(capacity)) != nullptr;
}

bool fs_full_path(const char* path, char* out, size_t capacity) {
    if (capacity > 0xffffffffu) capacity = 0xffffffffu;
    const DWORD n = GetFullPathNameA(path, static_cast<DWORD>(capacity), out, nullptr);
    // On success n leaves out the terminator; for a buffer that is too small it is the size
    // needed, terminator included. With capacity 10, a 9-character result gives 9 and passes, a
    // 10-character one gives 11 and fails.
    return n > 0 && n < capacity;
}

bool fs_local_time(time_t when, struct tm* out) { return localtime_s(out, &when) == 0; }

uint8_t* fs_allocate_file_buffer(size_t size) { return static_cast<uint8_t*>(std::malloc(size)); }

std::string fs_executable_folder() {
    char path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path that had to be cut returns the full buffer size, so it is refused rather than used in
    // part.
    if (n == 0 || n >= sizeof path) return "";
    const std::string self(path, n);
    const size_t slash = self.find_last_of("\\/");
    return slash == std::string::npos ? "" : self.substr(0, slash + 1);
}
