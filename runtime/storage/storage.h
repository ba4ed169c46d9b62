// Persistent text storage: one printable-ASCII file per key in a folder of
// the user's preference directory (organisation "KelvraLang"), replaced
// atomically so that a crash never leaves a half-written file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kStorageNameMaxChars = 63;
inline constexpr size_t kStoragePathMaxChars = 1023;

// A folder name or key: 1 to 63 characters of A-Z, a-z, 0-9, "-" and "_".
bool storage_name_valid(const char* name);

// The stored file's path: preference directory of ("KelvraLang", folder),
// then key and ".ascii". False when a name is invalid, the preference
// directory is unavailable or the path is longer than 1023 characters.
bool storage_path(const char* folder, const char* key, char* out, size_t capacity);

// Blanks after a stored text (spaces, CR, LF, as an editor leaves them) are
// not part of it: at most this many after the capacity's worth of text.
inline constexpr size_t kStorageBlankTailMax = 4096;

// Reads the stored text into buffer. Returns the byte count (0 for an empty
// text) or -1: bad arguments, no such file, something other than a regular
// file (refused without blocking), a text longer than capacity, or a byte
// outside 32..126. Trailing spaces, CRs and LFs are not part of the text.
// A file that is there but cannot be opened or read is logged
// ("Kelvra storage: read failed ...").
int32_t storage_read(const char* folder, const char* key, char* buffer, int32_t capacity);

// Why a read gave -1.
struct StorageReadProblem {
    enum Kind { kNone, kMissing, kUnreadable, kInvalid } kind = kNone;
    char operation[16] = "";  // "open", "read" or "check"
    char error[96] = "";
};
// storage_read, telling why it failed: nothing stored (kMissing), a stored
// file that cannot be opened or read (kUnreadable) or one whose content is
// not a stored text of at most capacity bytes (kInvalid).
int32_t storage_read_checked(const char* folder, const char* key, char* buffer, int32_t capacity,
                             StorageReadProblem* problem);

// Stores length bytes (all 32..126) under the key: written to a temporary
// file of its own, "<path>.tmp.XXXXXX" (created exclusively with mode 0600,
// never through an existing file or link; a "<path>.tmp" left by an older
// build is removed),
// synced, then renamed over the file and the directory synced.
// Returns 1, or 0 with the stored file untouched. Failures after the
// arguments were accepted are logged once per distinct reason, and the first
// success after them once (see storage_log.h).
int32_t storage_write(const char* folder, const char* key, const char* data, int32_t length);

// While a replay is driven the guest's services leave the player's stored
// texts alone: loads find nothing and saves report success without writing.
void storage_set_isolated(bool isolated);
bool storage_isolated();

// A stored text that cannot be used (unreadable, not a stored text, or
// rejected by the game) is never replaced in place: it is moved aside in its
// folder as "<key>.<reason>-YYYYMMDD-HHMMSS.ascii" (local time; "-2", "-3",
// ... when that name is taken, never over an earlier one), logged
// ("Kelvra storage: set aside folder=%s key=%s reason=%s path=%s") and told
// to the player through the notice sink (storage_log.h). False when nothing was there or it
// could not be moved (logged as well).
bool storage_set_aside(const char* folder, const char* key, const char* reason);
// The player's notice after the stored text `key` was set aside for
// `reason` ("unreadable" or "rejected") under the file name `name`: what
// was lost in the player's words (a new game for the tower, reset settings
// for the sound) and where the old file is.
std::string storage_set_aside_notice(const char* key, const char* reason, const std::string& name);

// Applies the XDG base directory rules before the save folder is looked up:
// an XDG_DATA_HOME (or HOME) that is empty or not an absolute path is
// ignored, with one log line each.
void storage_check_data_home();

// One game per save folder: takes the folder's lock for the life of the
// process (the system drops it when the process ends) and removes the
// temporary files that earlier, interrupted writes left in the folder. A
// lock held by another process is waited for up to 2 s (a game killed just
// before still holds it while the system tears it down) before the answer
// is kInUse. The folder's path (with its trailing separator) goes to *path.
enum class StorageClaim { kClaimed, kInUse, kNotLocked };

StorageClaim storage_claim_folder(const char* folder, std::string* path, std::string* why);

// The guest's services. Folder, key and texts are name hashes of registered
// texts or text slots.
int32_t storage_load_service(uint32_t folder_hash, uint32_t key_hash, uint32_t dest_hash, int32_t capacity);
int32_t storage_save_service(uint32_t folder_hash, uint32_t key_hash, uint32_t source_hash, int32_t length);
int32_t storage_reject_service(uint32_t folder_hash, uint32_t key_hash);
