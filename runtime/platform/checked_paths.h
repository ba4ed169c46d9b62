// Files named by the user (on the command line or in a switch), opened the
// same way everywhere: for reading, only a regular file (a link to one is
// followed), opened without blocking, so a FIFO never holds the program and a
// directory is never read as an empty file; for writing, only a missing or
// regular file in an existing folder, written to a temporary file of its own
// beside it and renamed over the target once everything is on the disk, so
// nothing is ever written through a link or onto a device, a FIFO or a
// directory. Every refusal comes with a reason in the system's style that
// names what was found ("Is a directory", "Is a FIFO", "Is a symbolic
// link", "Is a device") or the system's own words.
#pragma once

#include <cstddef>
#include <string>

#include "file_system.h"

// Opens `path` for reading: true with the open file in *file, or false with
// the reason in *why.
bool checked_open_for_reading(const char* path, FsFile* file, std::string* why);

// Whether `path` can take a file written by checked_write_*: false with the
// reason in *why when it exists and is not a regular file (a link, a
// directory, a FIFO, a device), when its folder is missing or not writable,
// or when its name (with the temporary suffix) is too long.
bool checked_write_usable(const char* path, std::string* why);

// What is written. A file the user named is shared like any file the user
// makes, and the commit refuses a target that has become something other
// than a regular file meanwhile. A stored text of the game's own is for its
// owner alone, and its name is replaced whatever stands there.
enum class CheckedTarget { kUserFile, kStoredText };

// A file being written: the bytes go to `temp` until the commit.
struct CheckedWrite {
    std::string path;
    std::string temp;
    FsFile file;
    CheckedTarget target = CheckedTarget::kUserFile;
    bool failed = false;
    FsResult error;  // the first failed write
    // After a failed commit: the step that failed ("open", "write", "sync",
    // "close", "check", "rename") and its reason.
    const char* failed_step = nullptr;
    FsResult step_error;
    // After a failed commit: the temporary file could not be removed either
    // and is still there (a folder that lets files be made but neither
    // renamed nor removed).
    bool temp_left = false;
    // After a successful commit: how the folder's sync went (a failure there
    // leaves the new file in place but perhaps not yet durable).
    FsResult folder_sync;
};

// Checks the path (checked_write_usable) and creates the temporary file
// exclusively. False with the reason, nothing left behind.
bool checked_write_begin(CheckedWrite* w, const char* path, std::string* why);
// Creates the temporary file beside `path` ("<path>.tmp.XXXXXX")
// exclusively, without the checks of checked_write_usable, for a caller that
// made its own. False with the reason (failed_step "open").
bool checked_write_start(CheckedWrite* w, const char* path, CheckedTarget target, std::string* why);
// Appends bytes; a failed write marks the file failed.
bool checked_write_bytes(CheckedWrite* w, const void* bytes, size_t count);
// Syncs and closes the temporary file, makes a user's file readable like
// any file the user makes, checks the target again and
// renames the file over it, then syncs the folder. On any failure the
// temporary file is removed and the target is untouched.
bool checked_write_commit(CheckedWrite* w, std::string* why);
// Gives up: closes and removes the temporary file.
void checked_write_abort(CheckedWrite* w);
// The whole of it for bytes already in memory.
bool checked_write_file(const char* path, const void* bytes, size_t count, std::string* why);

// What a file system object is, in the words of the refusals above:
// "Is a directory", "Is a FIFO", "Is a symbolic link", "Is a device",
// "Is a socket"; "" for a regular file.
const char* checked_kind_of(FsKind kind);
