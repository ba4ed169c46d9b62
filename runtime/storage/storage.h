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
// file (refused without blocking), a text longer than capacity, a byte
// outside 32..126, or a file that could not be opened or read. Saves still
// being written by the save worker are waited for first. Trailing
// spaces, CRs and LFs are not part of the text. A file that is there but
// cannot be opened or read is tried kStorageReadAttempts times, the pause
// between tries doubling from kStorageReadFirstPauseMs (0.75 s in all),
// and then logged ("Kelvra storage: read failed ...").
inline constexpr int kStorageReadAttempts = 5;
inline constexpr uint32_t kStorageReadFirstPauseMs = 50;
int32_t storage_read(const char* folder, const char* key, char* buffer, int32_t capacity);

// Why a read gave -1.
struct StorageReadProblem {
    enum Kind { kNone, kMissing, kUnreadable, kInvalid } kind = kNone;
    char operation[16] = "";  // "open", "read" or "check"
    char error[96] = "";
};
// storage_read, telling why it failed: nothing stored (kMissing), a stored
// file that could not be opened or read, even when tried again
// (kUnreadable: it may be readable later, and is left alone), or something
// that is no stored text of at most capacity bytes (kInvalid: not a regular
// file, a link to nothing, unprintable, too long).
int32_t storage_read_checked(const char* folder, const char* key, char* buffer, int32_t capacity,
                             StorageReadProblem* problem);

// Stores length bytes (all 32..126) under the key: written to a temporary
// file of its own, "<path>.tmp.XXXXXX" (created exclusively with mode 0600,
// never through an existing file or link; a "<path>.tmp" left by an older
// build is removed),
// synced, then renamed over the file and the directory synced. The text it
// replaces is first kept as the previous one (storage_keep_previous). A key
// kept in place (storage_keep_in_place) is not written.
// Returns 1, or 0 with the stored file untouched. Failures after the
// arguments were accepted are logged once per distinct reason, and the first
// success after them once (see storage_log.h). Synchronous, on the caller's
// thread (tools, tests, and the save worker, storage_save_queue.h, which
// writes the guest's saves); safe beside the worker.
int32_t storage_write(const char* folder, const char* key, const char* data, int32_t length);

// While a replay is driven the guest's services leave the player's stored
// texts alone: loads find nothing and saves report success without writing.
void storage_set_isolated(bool isolated);
bool storage_isolated();

// A stored text that cannot be used (not a stored text, rejected by the
// game, or unreadable and given up by the player) is never replaced in
// place: it is moved aside in its folder as
// "<key>.<reason>-YYYYMMDD-HHMMSS.ascii" (local time; "-2", "-3", ... when
// that name is taken, never over an earlier one) and logged ("Kelvra
// storage: set aside folder=%s key=%s reason=%s path=%s"). Bytes that are
// already set aside under another name are not kept twice: the file is
// removed and that name given. The newest kStorageSetAsideKept set-aside
// files of the key are kept, older ones removed. The name it is kept as goes
// to *kept_as; false when nothing was there or it could not be moved (the
// error in *why, logged as well). Tells the player nothing.
inline constexpr size_t kStorageSetAsideKept = 5;
bool storage_set_aside(const char* folder, const char* key, const char* reason, std::string* kept_as = nullptr,
                       std::string* why = nullptr);

// What became of a stored text that cannot be used (storage_give_up).
enum class StorageUnusable {
    kNothingThere,       // no file there
    kNewStart,           // set aside; nothing saved before it: start afresh
    kPreviousRestored,   // set aside; the text saved before it is in its place
    kKeptInPlace,        // it could not be moved: nothing is saved over it
};
// Sets the stored text aside for `reason` ("unreadable" or "rejected"); the
// text kept from before the last save ("<key>.previous.ascii") then takes
// its place. When it cannot be moved aside, the key is kept in place for
// the session (storage_keep_in_place). The player is told which, in their
// words (storage_log.h's notice sink).
StorageUnusable storage_give_up(const char* folder, const char* key, const char* reason);

// The file keeping the text before the last save: "<key>.previous.ascii"
// beside the stored text.
bool storage_previous_path(const char* folder, const char* key, std::string* out);
// Before a save replaces the stored text at `path`, keeps that text as the
// previous one (by the same checked write-then-rename), unless it is the
// same as the new text or no stored text at all. A crash at any moment
// leaves a whole stored text and a whole previous one, each the old or the
// new. True when its temporary file was left behind (it could not be
// removed).
bool storage_keep_previous(const char* folder, const char* key, const char* path, const char* data, size_t length);

// A key whose stored text could not be used and could not be moved aside
// is not saved over for the rest of the session: saves of it are refused
// without a word (the player was told once, and one line logged).
void storage_keep_in_place(const char* folder, const char* key, const char* why);
bool storage_kept_in_place(const char* folder, const char* key);
void storage_forget_kept_in_place();  // for tests that play several sessions

// The player's words. After the stored text `key` was set aside for
// `reason` under the file name `name`: what was lost (a new game for the
// tower, reset settings for the sound) and where the old file is.
std::string storage_set_aside_notice(const char* key, const char* reason, const std::string& name);
// After the previous text was restored in place of the one set aside as
// `name`: how much older it is.
std::string storage_restored_notice(const char* key, int64_t older_seconds, const std::string& name);
// What the key holds, in the player's words ("your saved game").
std::string storage_what_words(const char* key);
// "a few seconds", "1 minute", "5 hours", "2 days" (whole units, rounded down).
std::string storage_age_words(int64_t seconds);

// A stored text that is there but still cannot be read after the tries is
// left alone, and the player is asked what to do.
enum class StorageAnswer { kTryAgain, kQuit, kNewStart };
using StorageQuestion = StorageAnswer (*)(const char* key, const char* path, const char* error);
// The question's asker: by default a message box (or, with the window
// switched to hidden, the answers listed in KELVRA_UNREADABLE_SAVE_ANSWERS,
// "retry", "quit" or "new" separated by commas, the last repeated; "quit"
// without any). Null restores the default.
void storage_set_question(StorageQuestion question);
StorageAnswer storage_ask_unreadable(const char* key, const char* path, const char* error);
// Where a "quit" answer goes: the runtime's quit request.
void storage_set_quit_request(void (*request)());
void storage_request_quit();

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
// texts or text slots. A save is checked at once (names, length, printable
// bytes, a replay's isolation, a key kept in place) and its text handed to
// the save worker: 1 means accepted, and the write (or its logged failure
// and notice) follows off the frame. A load and a reject first wait until
// every save before them is on the disk. Main thread only.
int32_t storage_load_service(uint32_t folder_hash, uint32_t key_hash, uint32_t dest_hash, int32_t capacity);
int32_t storage_save_service(uint32_t folder_hash, uint32_t key_hash, uint32_t source_hash, int32_t length);
int32_t storage_reject_service(uint32_t folder_hash, uint32_t key_hash);
