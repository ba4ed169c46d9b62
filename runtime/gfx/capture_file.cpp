// Capture files written through a temporary file (see capture_file.h).
#include "capture_file.h"

#include <cstdio>
#include <string>

namespace {

// The reason of the last failure, per thread as the writers are.
thread_local char t_last_error[512] = "";

}  // namespace

// Longer reasons are cut to 511 characters. The text goes through "%s", so a percent sign in a
// path is not taken as a format.
void capture_file_set_error(const char* why) { std::snprintf(t_last_error, sizeof t_last_error, "%s", why); }

// Points into this thread's buffer, so the next recorded reason overwrites the text.
const char* capture_file_last_error() { return t_last_error; }

bool capture_file_open(CaptureFile& file, const char* path) {
    file.ok = false;
    std::string why;
    if (!checked_write_begin(&file.file, path, &why)) {
        capture_file_set_error(why.c_str());
        return false;
    }
    // Drops the reason of an earlier failure, which would otherwise be reported for this file.
    capture_file_set_error("");
    file.ok = true;
    return true;
}

void capture_file_write(CaptureFile& file, const void* bytes, size_t count) {
    // After one failed write the later ones are skipped, so no bytes follow a gap.
    if (!file.ok || count == 0) return;
    if (!checked_write_bytes(&file.file, bytes, count)) file.ok = false;
}

bool capture_file_commit(CaptureFile& file) {
    std::string why;
    const bool ok = checked_write_commit(&file.file, &why);
    capture_file_set_error(ok ? "" : why.c_str());
    file.ok = false;
    return ok;
}

void capture_file_abort(CaptureFile& file) {
    checked_write_abort(&file.file);
    file.ok = false;
}
