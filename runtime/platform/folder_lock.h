// A lock on a folder that lasts as long as the process holds it and that the
// operating system drops when the process ends, however it ends, so that a
// crash never leaves a stale lock behind. One implementation per platform
// (folder_lock_posix.cpp: flock on a lock file in the folder;
// folder_lock_windows.cpp: the same file opened without sharing).
#pragma once

#include <string>

enum class FolderLock {
    kHeld,         // this process holds the folder now
    kInUse,        // another process holds it
    kUnavailable,  // no lock could be taken at all (the reason is given)
};

// Takes the lock on `folder` (a path ending with a separator), without
// waiting, and keeps it until the process ends or folder_lock_release.
FolderLock folder_lock_take(const std::string& folder, std::string* why);
// Drops the lock held by this process, if any (for tests).
void folder_lock_release();
