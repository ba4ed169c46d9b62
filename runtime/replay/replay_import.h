// Reading the replay file named on the command line (or by the environment)
// into memory before the runtime starts.
#pragma once

#include <cstddef>
#include <cstdint>

// The largest replay file accepted, in bytes.
inline constexpr int64_t kReplayFileLimit = 268435456;

struct ReplayImport {
    uint8_t* bytes;  // the whole file, not terminated; null in live play; release with free
    size_t length;
    const char* path;  // the file's path as given (in argv or the environment); null in live play
};

// Scans the arguments (after the program name) for "--replay PATH" or
// "--replay=PATH"; without one, `env_path` is used. `import_error`, when
// non-empty, is a failure given from outside and wins over everything.
// Returns null on success (out->bytes stays null for live play) or the
// failure text, with nothing left allocated.
const char* replay_import(int argc, char** argv, const char* import_error, const char* env_path,
                          ReplayImport* out);
