// The platform's change notification for the development asset watcher:
// a thread that waits for any change below the asset root (file and folder
// names, sizes, last-write times) and only sets `changed`. One
// implementation per platform (asset_watch_linux.cpp: inotify on every
// folder of the tree; asset_watch_windows.cpp: FindFirstChangeNotification
// on the whole tree).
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
