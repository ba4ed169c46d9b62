// Writing a capture file without ever leaving a half-written one behind:
// the bytes go to a fresh temporary file beside the target, which replaces
// the target only once everything was written and closed. A target that
// exists and is not a regular file (a symbolic link, a folder, a device, a
// FIFO) is refused, so a capture never writes through a link someone else
// planted (see checked_paths.h).
#pragma once

#include <cstddef>

#include "checked_paths.h"

struct CaptureFile {
    CheckedWrite file;
    bool ok = false;  // false after any failed write
};

// Opens the temporary file (created exclusively). False when the path is
// empty, the target is not a missing or regular file, or the file cannot
// be made; nothing is left behind then.
bool capture_file_open(CaptureFile& file, const char* path);
// Appends bytes; a short write marks the file failed.
void capture_file_write(CaptureFile& file, const void* bytes, size_t count);
// Syncs, closes and moves the temporary file over the target. On any
// earlier or present failure the temporary file is removed and the target
// is untouched. Returns whether the target now holds the bytes.
bool capture_file_commit(CaptureFile& file);
// Gives up: closes and removes the temporary file.
void capture_file_abort(CaptureFile& file);

// Why the last capture file of this thread failed ("" after a success), in
// words for a log line: "Is a symbolic link", "cannot write ...: No space
// left on device".
const char* capture_file_last_error();
void capture_file_set_error(const char* why);
