// The asset watcher's thread, over the platform's change notification.
#include "asset_watch.h"

bool asset_watch_begin(AssetWatchHandles* w, const char* root, std::atomic<bool>* changed) {
    if (!asset_watch_open(w, root)) return false;
    try {
        w->thread = std::thread([w, changed] {
            while (asset_watch_wait(w)) changed->store(true);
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
