// The asset watcher's notification on Windows: one change notification on
// the whole tree below the asset root (file names, folder names, sizes,
// last-write times) and an event to stop.
#include <windows.h>

#include <string>

#include "asset_watch.h"
#include "utf16_path.h"

namespace {

constexpr DWORD kWatchFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                               FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

HANDLE handle_of(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

bool asset_watch_open(AssetWatchHandles* w, const char* root) {
    const std::wstring wide = utf16_from_utf8(root);
    const HANDLE notification =
        wide.empty() ? INVALID_HANDLE_VALUE : FindFirstChangeNotificationW(wide.c_str(), TRUE, kWatchFilter);
    const HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    w->notification = notification == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(notification);
    w->stop = stop == nullptr ? -1 : reinterpret_cast<intptr_t>(stop);
    if (w->notification == -1 || w->stop == -1) {
        asset_watch_close(w);
        return false;
    }
    return true;
}

AssetWatchWake asset_watch_wait(intptr_t notification, intptr_t stop) {
    const HANDLE both[2] = {handle_of(notification), handle_of(stop)};
    const DWORD woke = WaitForMultipleObjects(2, both, FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0) return AssetWatchWake::kStopped;  // the stop event, or a failed wait
    // Armed again for the next change; a notification that cannot be (the
    // asset folder went away) ends the watching after this change, rather
    // than waking at once for ever.
    return FindNextChangeNotification(both[0]) ? AssetWatchWake::kChanged : AssetWatchWake::kChangedLast;
}

bool asset_watch_signal_stop(const AssetWatchHandles* w) { return SetEvent(handle_of(w->stop)) != 0; }

void asset_watch_close(AssetWatchHandles* w) {
    if (w->notification != -1) FindCloseChangeNotification(handle_of(w->notification));
    if (w->stop != -1) CloseHandle(handle_of(w->stop));
    w->notification = w->stop = -1;
}
