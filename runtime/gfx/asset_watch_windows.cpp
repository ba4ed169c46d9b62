// The asset watcher on Windows: one change notification on the whole tree
// below the asset root (file names, folder names, sizes, last-write times)
// and an event to stop the thread.
#include <windows.h>

#include "asset_watch.h"

namespace {

constexpr DWORD kWatchFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                               FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

HANDLE handle_of(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

void watch_loop(HANDLE notification, HANDLE stop, std::atomic<bool>* changed) {
    const HANDLE both[2] = {notification, stop};
    for (;;) {
        const DWORD woke = WaitForMultipleObjects(2, both, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0) return;  // the stop event, or a failed wait
        changed->store(true);
        if (!FindNextChangeNotification(notification)) return;
    }
}

void close_handles(AssetWatchHandles* w) {
    if (w->notification != -1) FindCloseChangeNotification(handle_of(w->notification));
    if (w->stop != -1) CloseHandle(handle_of(w->stop));
    w->notification = w->stop = -1;
}

}  // namespace

bool asset_watch_begin(AssetWatchHandles* w, const char* root, std::atomic<bool>* changed) {
    const HANDLE notification = FindFirstChangeNotificationA(root, TRUE, kWatchFilter);
    const HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    w->notification = notification == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(notification);
    w->stop = stop == nullptr ? -1 : reinterpret_cast<intptr_t>(stop);
    if (w->notification == -1 || w->stop == -1) {
        close_handles(w);
        return false;
    }
    try {
        w->thread = std::thread(watch_loop, notification, stop, changed);
    } catch (...) {
        close_handles(w);
        return false;
    }
    return true;
}

void asset_watch_end(AssetWatchHandles* w) {
    if (w->thread.joinable()) {
        if (SetEvent(handle_of(w->stop))) w->thread.join();
        else w->thread.detach();
    }
    close_handles(w);
}
