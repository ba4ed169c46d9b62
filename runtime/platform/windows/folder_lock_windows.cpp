// The folder lock on Windows: the file "game.lock" in the folder, opened
// with no sharing at all, so that a second game's open fails with a sharing
// violation. The handle is closed by the system when the process ends,
// however it ends, so a killed game leaves no lock.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "folder_lock.h"
#include "utf16_path.h"

namespace {

constexpr const char* kLockName = "game.lock";

// The open lock file of this process; none when no lock is held. One per
// process: a game holds one save folder for its whole life.
HANDLE g_lock = INVALID_HANDLE_VALUE;

}  // namespace

FolderLock folder_lock_take(const std::string& folder, std::string* why) {
    if (g_lock != INVALID_HANDLE_VALUE) return FolderLock::kHeld;
    const std::string path = folder + kLockName;
    // A reparse point in the lock file's place is opened as itself, never
    // followed.
    const std::wstring wide = utf16_from_utf8(path.c_str());
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return FolderLock::kInUse;
        *why = error == ERROR_ACCESS_DENIED ? std::strerror(EACCES)
                                            : "cannot open " + path + " (Windows error " + std::to_string(error) + ")";
        return FolderLock::kUnavailable;
    }
    g_lock = h;
    return FolderLock::kHeld;
}

void folder_lock_release() {
    if (g_lock != INVALID_HANDLE_VALUE) CloseHandle(g_lock);
    g_lock = INVALID_HANDLE_VALUE;
}
