// The file system calls on Windows: Win32 file handles through the wide (W)
// calls, with paths converted from UTF-8 at this edge; MoveFileExW for the
// atomic replace; reparse points for links; and the reserved device names
// (CON, NUL, COM1, ... with or without an extension) refused wherever a file
// is wanted.
#include <windows.h>

#include <io.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_system.h"
#include "utf16_path.h"
#include "windows_device_names.h"

namespace {

// Turns Win32 errors into errno values, so that callers test the same codes as on Linux. The
// functions below also decide by the result: ENOENT makes a path missing, and EEXIST makes a
// temporary name be tried again. Moving a code to another group therefore changes behaviour, not
// just the message. Codes not listed become EIO.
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
        case ERROR_NO_UNICODE_TRANSLATION:
            return EINVAL;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

// Must run before another Win32 call, which could replace the thread's last error.
FsResult last_error() { return FsResult{errno_of(GetLastError())}; }
HANDLE handle_of(FsFile file) { return reinterpret_cast<HANDLE>(file.handle); }

// The path as the wide calls take it; a path that is not UTF-8 names nothing.
bool wide(const char* path, std::wstring* out) {
    *out = utf16_from_utf8(path);
    // Empty stands for a failed conversion, so an empty path is refused as well.
    return !out->empty();
}

// A name for the next temporary file: unique within the process, and with
// the clock and the process id mixed in, across processes.
void fill_unique(char* six) {
    static std::atomic<uint32_t> counter{0};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The process id fills the upper half and the tick count the lower. The counter is atomic, so
    // two threads in the same tick still mix in different numbers; the multiplication spreads its
    // small steps over many bits.
    uint64_t v = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount64() ^
                 (static_cast<uint64_t>(counter.fetch_add(1)) * 2654435761u);
    // Takes six base-36 digits, lowest first. That keeps only about 2.2 billion different names,
    // so a clash remains possible and fs_create_temporary has to handle it.
    for (int i = 0; i < 6; ++i) {
        six[i] = kChars[v % 36];
        v /= 36;
    }
}

// Seconds since 1970 of a FILETIME (100 ns steps since 1601).
int64_t unix_seconds(FILETIME t) {
    const uint64_t ticks = (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    // The subtracted number is the seconds from 1601 to 1970. A tick count of 116444736010000000
    // is 11644473601 seconds, which gives 1.
    return static_cast<int64_t>(ticks / 10000000u) - 11644473600LL;
}

// What a reparse point leads to: opening it follows the link.
bool followed_information(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info, FsResult* why) {
    // An access of 0 asks for information only, so a file that another program holds without
    // sharing can still be examined. FILE_FLAG_BACKUP_SEMANTICS is required to open a folder.
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *why = last_error();
        return false;
    }
    const BOOL ok = GetFileInformationByHandle(h, info);
    // The error is fetched before CloseHandle can replace it.
    if (!ok) *why = last_error();
    CloseHandle(h);
    return ok != 0;
}

}  // namespace

FsKind fs_kind(const char* path, bool follow_links, FsResult* why) {
    FsResult reason;
    if (why == nullptr) why = &reason;
    // Asked before the file system is, since such a name means the device in whatever folder it is
    // written.
    if (fs_windows_device_name(path)) return FsKind::kDevice;
    std::wstring w;
    if (!wide(path, &w)) {
        *why = FsResult{ENOENT};
        return FsKind::kMissing;
    }
    const DWORD attributes = GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        *why = last_error();
        return why->error == ENOENT ? FsKind::kMissing : FsKind::kError;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // Every reparse point counts as a link here, not only symbolic links.
        if (!follow_links) return FsKind::kLink;
        BY_HANDLE_FILE_INFORMATION info{};
        // A link whose target is gone comes out as kMissing, as stat reports it on Linux.
        if (!followed_information(w, &info, why)) return why->error == ENOENT ? FsKind::kMissing : FsKind::kError;
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FsKind::kDirectory : FsKind::kRegular;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FsKind::kDirectory;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return FsKind::kDevice;
    return FsKind::kRegular;
}

bool fs_info(const char* path, FsInfo* out) {
    *out = FsInfo{};
    FsResult why;
    out->kind = fs_kind(path, true, &why);
    if (out->kind == FsKind::kMissing || out->kind == FsKind::kError || out->kind == FsKind::kDevice) {
        // A device is a successful answer, with size and time left as FsInfo sets them. A missing
        // path or an error returns false.
        return out->kind == FsKind::kDevice;
    }
    std::wstring w;
    // The result needs no check: fs_kind has already converted this same path, or the function
    // would have returned above.
    wide(path, &w);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!followed_information(w, &info, &why)) {
        // The path was there a moment ago, so a failure now, even through its removal, is reported
        // as an error and not as missing.
        out->kind = FsKind::kError;
        return false;
    }
    // The size comes in two 32-bit halves: high 1 and low 0 is 4 GiB.
    out->size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    out->modified_seconds = unix_seconds(info.ftLastWriteTime);
    return true;
}

FsResult fs_open_for_reading(const char* path, FsFile* file) {
    // -1 is also the value of INVALID_HANDLE_VALUE, so each early return leaves the file marked as
    // not open.
    file->handle = -1;
    if (fs_windows_device_name(path)) return FsResult{ENODEV};
    std::wstring w;
    if (!wide(path, &w)) return FsResult{ENOENT};
    // Full sharing lets other programs write, rename or delete the file while it is being read. A
    // folder cannot be opened this way, because FILE_FLAG_BACKUP_SEMANTICS is not given.
    const HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    file->handle = reinterpret_cast<intptr_t>(h);
    return kFsOk;
}

bool fs_file_is_regular(FsFile file, uint64_t* size) {
    const HANDLE h = handle_of(file);
    // Pipes and consoles have other file types and stop here, before the size is asked for.
    if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    if (size != nullptr) *size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

void fs_set_blocking(FsFile) {}  // Windows files never block a reader

FsResult fs_read_at(FsFile file, uint64_t offset, void* data, size_t length, size_t* count) {
    *count = 0;
    OVERLAPPED at{};
    // The offset travels in the OVERLAPPED structure, split in two: 0x100000005 becomes high 1 and
    // low 5. The handle was not opened for overlapped use, so ReadFile still waits until the data
    // is there.
    at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    // ReadFile takes a 32-bit count, and a plain cast would turn 4 GiB into 0. At most 1 GiB is
    // read per call, so a caller wanting more must go on from the count it got.
    const DWORD want = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
    if (!ReadFile(handle_of(file), data, want, &done, &at)) {
        const DWORD error = GetLastError();
        // With an explicit offset, a read at or past the end fails with this code. It is reported
        // as success with a count of 0, as pread does.
        if (error == ERROR_HANDLE_EOF) return kFsOk;
        return FsResult{errno_of(error)};
    }
    *count = done;
    return kFsOk;
}

FsResult fs_write_all(FsFile file, const void* data, size_t length) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < length) {
        const size_t left = length - done;
        // The same 1 GiB limit as for reading, but here the loop goes on: 2.5 GiB is written as 1,
        // 1 and 0.5.
        const DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(handle_of(file), bytes + done, want, &written, nullptr)) return last_error();
        if (written == 0) return FsResult{EIO};
        done += written;
    }
    return kFsOk;
}

FsResult fs_close(FsFile* file) {
    if (!fs_is_open(*file)) return kFsOk;
    const BOOL ok = CloseHandle(handle_of(*file));
    // Cleared whether or not the close worked, so a second fs_close does nothing.
    file->handle = -1;
    return ok ? kFsOk : last_error();
}

FsResult fs_create_temporary(std::string* path, FsFile* file) {
    file->handle = -1;
    if (path->size() < 6) return FsResult{EINVAL};
    // Points into the caller's string, so each attempt rewrites its last six characters, and on
    // success *path holds the name of the file made. The string must not change length while this
    // pointer is in use.
    char* six = path->data() + path->size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fill_unique(six);
        std::wstring w;
        if (!wide(path->c_str(), &w)) return FsResult{EINVAL};
        // CREATE_NEW fails if the name exists, so an existing file is never opened or emptied. The
        // sharing mode of 0 keeps other opens out until the handle is closed, so close it before
        // fs_replace moves the file.
        const HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const FsResult error = last_error();
            // Only a taken name is worth another try. Other errors would come back with each new
            // name.
            if (error.error == EEXIST) continue;
            return error;
        }
        file->handle = reinterpret_cast<intptr_t>(h);
        return kFsOk;
    }
    return FsResult{EEXIST};
}

// FlushFileBuffers needs a handle opened for writing, such as one from fs_create_temporary.
FsResult fs_sync(FsFile file) { return FlushFileBuffers(handle_of(file)) ? kFsOk : last_error(); }

FsResult fs_share_like_user_files(FsFile) { return kFsOk; }  // the folder's own access rules apply

FsResult fs_replace(const char* from, const char* to) {
    std::wstring wf, wt;
    if (!wide(from, &wf) || !wide(to, &wt)) return FsResult{EINVAL};
    // A reader with the target open (a virus scanner, an editor) can keep
    // the replace from happening for a moment: tried again briefly, then
    // given up, with the target untouched.
    for (int attempt = 0;; ++attempt) {
        // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of becoming a copy
        // that could be seen half done.
        if (MoveFileExW(wf.c_str(), wt.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return kFsOk;
        const DWORD error = GetLastError();
        // Attempts 0 to 9 make ten tries with nine pauses of 20 ms, so roughly 180 ms pass before
        // giving up. Errors outside these three end the loop at once.
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION) ||
            attempt >= 9) {
            return FsResult{errno_of(error)};
        }
        Sleep(20);
    }
}

FsResult fs_sync_folder_of(const char*) { return kFsOk; }  // MOVEFILE_WRITE_THROUGH flushed the move

FsResult fs_move_no_replace(const char* from, const char* to) {
    std::wstring wf, wt;
    if (!wide(from, &wf) || !wide(to, &wt)) return FsResult{EINVAL};
    // MOVEFILE_REPLACE_EXISTING is left out, so an existing target makes the move fail with
    // EEXIST. Files and folders take the same call, with no fallback as on Linux.
    return MoveFileExW(wf.c_str(), wt.c_str(), MOVEFILE_WRITE_THROUGH) ? kFsOk : last_error();
}

FsResult fs_make_folder(const char* path) {
    std::wstring w;
    if (!wide(path, &w)) return FsResult{ENOENT};
    // An existing folder gives EEXIST and a missing parent ENOENT: only the last part of the path
    // is made.
    return CreateDirectoryW(w.c_str(), nullptr) ? kFsOk : last_error();
}

FsResult fs_remove(const char* path) {
    std::wstring w;
    if (!wide(path, &w)) return FsResult{ENOENT};
    // DeleteFileW removes files, not folders.
    return DeleteFileW(w.c_str()) ? kFsOk : last_error();
}

FsResult fs_name_fits(const char*, const std::string& name, const std::string& path) {
    // Windows counts its limits in UTF-16 units, not in UTF-8 bytes.
    const size_t name_length = utf16_from_utf8(name.c_str()).size();
    const size_t path_length = utf16_from_utf8(path.c_str()).size();
    // MAX_PATH is 260 and includes the terminating null, so a path of 259 units fits and one of
    // 260 does not. A name may have the full 255.
    return name_length > 255 || path_length >= MAX_PATH ? FsResult{ENAMETOOLONG} : kFsOk;
}

FsResult fs_folder_writable(const char* folder) {
    std::wstring w;
    if (!wide(folder, &w)) return FsResult{ENOENT};
    // _waccess is a C runtime call and sets errno itself, so errno_of is not needed.
    return _waccess(w.c_str(), 2) == 0 ? kFsOk : FsResult{errno};
}

bool fs_for_each_name(const char* folder, void (*each)(const char*, const char*, void*), void* user) {
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    std::wstring w;
    if (!wide(pattern.c_str(), &w)) return false;
    WIN32_FIND_DATAW found{};
    const HANDLE h = FindFirstFileW(w.c_str(), &found);
    // The folder is there but nothing in it matches, as in an empty drive root: success with no
    // names. A folder that does not exist gives ERROR_PATH_NOT_FOUND, and so false.
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    // FindFirstFileW has already delivered the first entry, so it is handled before FindNextFileW
    // is asked for another.
    do {
        const std::string name = utf8_from_utf16(found.cFileName);
        // A name that comes out empty from the conversion is skipped, since no path could be built
        // from it.
        if (!name.empty() && name != "." && name != "..") each(folder, name.c_str(), user);
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return true;
}

namespace {

bool copy_out(const std::string& text, char* out, size_t capacity) {
    // Empty text means that the conversion failed. The extra 1 is the terminating null: "C:\"
    // needs a capacity of 4. On failure the output is left untouched.
    if (text.empty() || text.size() + 1 > capacity) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

bool fs_current_directory(char* out, size_t capacity) {
    wchar_t path[MAX_PATH * 4];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, path);
    // On success n leaves out the terminating null; when the buffer is too small it is the size
    // needed. The upper bound therefore rejects a result that was never written.
    return n > 0 && n < MAX_PATH * 4 && copy_out(utf8_from_utf16(path, static_cast<int>(n)), out, capacity);
}

bool fs_full_path(const char* path, char* out, size_t capacity) {
    std::wstring w;
    if (!wide(path, &w)) return false;
    wchar_t full[MAX_PATH * 4];
    // Works on the text alone, so the path need not exist. It also resolves "." and "..", which
    // the Linux version leaves in place.
    const DWORD n = GetFullPathNameW(w.c_str(), MAX_PATH * 4, full, nullptr);
    return n > 0 && n < MAX_PATH * 4 && copy_out(utf8_from_utf16(full, static_cast<int>(n)), out, capacity);
}

// localtime_s takes its arguments the other way round from localtime_r and returns 0 for success.
bool fs_local_time(time_t when, struct tm* out) { return localtime_s(out, &when) == 0; }

uint8_t* fs_allocate_file_buffer(size_t size) { return static_cast<uint8_t*>(std::malloc(size)); }

std::string fs_executable_folder() {
    wchar_t path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    // When the path does not fit, GetModuleFileNameW cuts it and returns the buffer size, so n at
    // the limit means an incomplete path.
    if (n == 0 || n >= MAX_PATH * 4) return "";
    const std::string self = utf8_from_utf16(path, static_cast<int>(n));
    const size_t slash = self.find_last_of("\\/");
    // Keeps the separator, so that a file name can be appended directly: "C:\Games\a.exe" gives
    // "C:\Games\".
    return slash == std::string::npos ? "" : self.substr(0, slash + 1);
}
