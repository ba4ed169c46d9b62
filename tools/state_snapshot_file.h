// Writing the guest's state snapshot (the bytes a replay digests) to a file,
// for the replay tools' --state-out.
#pragma once

// False, with a line on standard error, when the snapshot cannot be taken or
// the file cannot be written (a path that is not a missing or regular file
// is refused: see checked_paths.h).
bool write_state_snapshot(const char* path);

// Whether --state-out can take the snapshot, checked before a run; false
// with "kelvra_replay: cannot write the state to PATH: REASON" on standard
// error.
bool state_snapshot_path_usable(const char* path);
