// Writing the guest's state snapshot (the bytes a replay digests) to a file,
// for the replay tools' --state-out.
#pragma once

// False, with a line on standard error, when the snapshot cannot be taken or
// the file cannot be written.
bool write_state_snapshot(const char* path);
