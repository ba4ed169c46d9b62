// Writing a capture file without ever leaving a half-written one behind:
// the bytes go to a fresh temporary file in the target's folder, which
// replaces the target only once everything was written and closed. A
// target that exists and is not a regular file (a symbolic link, a folder, a
// device) is refused, so a capture never writes through a link someone else
// planted.
#pragma once

#include <cstddef>
#include <cstdio>

struct CaptureFile {
    FILE* stream;
    char temp_path[4096];
    char final_path[4096];
    bool ok;  // false after any failed write
};

// Opens the temporary file (binary, created exclusively). False when the
// path is empty or too long, the target is not a regular file, or the file
// cannot be made; nothing is left behind then.
bool capture_file_open(CaptureFile& file, const char* path);
// Appends bytes; a short write marks the file failed.
void capture_file_write(CaptureFile& file, const void* bytes, size_t count);
// Flushes, closes and moves the temporary file over the target. On any
// earlier or present failure the temporary file is removed and the target
// is untouched. Returns whether the target now holds the bytes.
bool capture_file_commit(CaptureFile& file);
// Gives up: closes and removes the temporary file.
void capture_file_abort(CaptureFile& file);
