// The development asset watcher: a thread that waits for any change below
// the asset root (file and folder names, sizes, last-write times) and only
// sets `changed`. The thread is the same everywhere (asset_watch.cpp); the
// change notification it waits on is the platform's own
// (linux/asset_watch_linux.cpp: inotify on every folder of the tree;
// windows/asset_watch_windows.cpp: a change notification on the whole tree).
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// The watcher's handles and thread; kept by the graphics context.
struct AssetWatchHandles {
    intptr_t notification = -1;  // the platform's change notification
    intptr_t stop = -1;          // signalled to end the thread
    std::thread thread;
};

// Opens the notification on `root` and starts the thread; false, with
// nothing left open, when any step fails (watching is then off).
bool asset_watch_begin(AssetWatchHandles* w, const char* root, std::atomic<bool>* changed);
// Stops the thread and closes the handles.
void asset_watch_end(AssetWatchHandles* w);

// The platform's part, one implementation per platform:
// Opens the change notification on the tree below `root` and the stop
// signal; false with nothing left open.
bool asset_watch_open(AssetWatchHandles* w, const char* root);
// What ended a wait: a change, a change after which the notification cannot
// be armed again (the last), or the stop signal or a failure.
enum class AssetWatchWake { kChanged, kChangedLast, kStopped };
// Waits on the notification and the stop signal (the values of a
// AssetWatchHandles, copied for the thread) for the next change.
AssetWatchWake asset_watch_wait(intptr_t notification, intptr_t stop);
// Wakes the waiting thread to end; false when the signal cannot be given.
bool asset_watch_signal_stop(const AssetWatchHandles* w);
// Closes whatever asset_watch_open opened.
void asset_watch_close(AssetWatchHandles* w);
