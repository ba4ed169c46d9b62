// Persistent text storage: one printable-ASCII file per key in a folder of
// the user's preference directory (organisation "KelvraLang"), replaced
// atomically so that a crash never leaves a half-written file.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kStorageNameMaxChars = 63;
inline constexpr size_t kStoragePathMaxChars = 1023;

// A folder name or key: 1 to 63 characters of A-Z, a-z, 0-9, "-" and "_".
bool storage_name_valid(const char* name);

// The stored file's path: preference directory of ("KelvraLang", folder),
// then key and ".ascii". False when a name is invalid, the preference
// directory is unavailable or the path is longer than 1023 characters.
bool storage_path(const char* folder, const char* key, char* out, size_t capacity);

// Reads the stored text into buffer. Returns the byte count (0 for an empty
// text) or -1: bad arguments, no such file, something other than a regular
// file (refused without blocking), a file longer than capacity, or a byte
// outside 32..126. A file that is there but cannot be opened or read is
// logged ("Kelvra storage: read failed ...").
int32_t storage_read(const char* folder, const char* key, char* buffer, int32_t capacity);

// Stores length bytes (all 32..126) under the key: written to "<path>.tmp"
// (created anew with mode 0600, never through an existing file or link),
// synced, then renamed over the file and the directory synced.
// Returns 1, or 0 with the stored file untouched. Failures after the
// arguments were accepted are logged once per distinct reason, and the first
// success after them once (see storage_log.h).
int32_t storage_write(const char* folder, const char* key, const char* data, int32_t length);

// While a replay is driven the guest's services leave the player's stored
// texts alone: loads find nothing and saves report success without writing.
void storage_set_isolated(bool isolated);
bool storage_isolated();

// The guest's services. Folder, key and texts are name hashes of registered
// texts or text slots.
int32_t storage_load_service(uint32_t folder_hash, uint32_t key_hash, uint32_t dest_hash, int32_t capacity);
int32_t storage_save_service(uint32_t folder_hash, uint32_t key_hash, uint32_t source_hash, int32_t length);
