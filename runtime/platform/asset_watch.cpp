// The asset watcher's thread, over the platform's change notification.
#include "asset_watch.h"

bool asset_watch_begin(AssetWatchHandles* w, const char* root, std::atomic<bool>* changed) {
    if (!asset_watch_open(w, root)) return false;
    try {
        // The thread keeps its own copies of the handles: the struct is the
        // main thread's to clear once the thread has ended.
        w->thread = std::thread([notification = w->notification, stop = w->stop, changed] {
            for (;;) {
                const AssetWatchWake wake = asset_watch_wait(notification, stop);
                if (wake != AssetWatchWake::kStopped) changed->store(true);
                if (wake != AssetWatchWake::kChanged) return;
            }
        });
    } catch (...) {
        asset_watch_close(w);
        return false;
    }
    return true;
}

void asset_watch_end(AssetWatchHandles* w) {
    if (w->thread.joinable()) {
        // A thread that cannot be woken is left to end with the process
        // rather than waited on for ever.
        if (asset_watch_signal_stop(w)) {
            w->thread.join();
        } else {
            w->thread.detach();
        }
    }
    asset_watch_close(w);
}
