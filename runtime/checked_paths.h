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

// Opens `path` for reading: the descriptor, or -1 with the reason in *why.
int checked_open_for_reading(const char* path, std::string* why);

// Whether `path` can take a file written by checked_write_*: false with the
// reason in *why when it exists and is not a regular file (a link, a
// directory, a FIFO, a device), when its folder is missing or not writable,
// or when its name (with the temporary suffix) is too long.
bool checked_write_usable(const char* path, std::string* why);

// A file being written: the bytes go to `temp` until the commit.
struct CheckedWrite {
    std::string path;
    std::string temp;
    int fd = -1;
    bool failed = false;
    int error = 0;  // errno of the first failed write
};

// Checks the path (checked_write_usable) and creates the temporary file
// exclusively. False with the reason, nothing left behind.
bool checked_write_begin(CheckedWrite* w, const char* path, std::string* why);
// Appends bytes; a failed write marks the file failed.
bool checked_write_bytes(CheckedWrite* w, const void* bytes, size_t count);
// Syncs and closes the temporary file, makes it readable like any file the
// user makes, checks the target again and renames the file over it. On any
// failure the temporary file is removed and the target is untouched.
bool checked_write_commit(CheckedWrite* w, std::string* why);
// Gives up: closes and removes the temporary file.
void checked_write_abort(CheckedWrite* w);
// The whole of it for bytes already in memory.
bool checked_write_file(const char* path, const void* bytes, size_t count, std::string* why);

// What a file system object is, in the words of the refusals above:
// "Is a directory", "Is a FIFO", "Is a symbolic link", "Is a device",
// "Is a socket"; "" for a regular file.
const char* checked_kind_of(FsKind kind);
