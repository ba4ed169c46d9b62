// What persistent text storage tells the log and the player: stored texts
// that are there but cannot be read, and failed writes, each distinct
// failure of a key once until the key is written again, then that saving
// works again; the player sees every failed save in a notice.
#pragma once

// The reason of every save made without a preference folder (no home).
inline constexpr const char* kNoSaveFolder = "no preference directory";

// "Kelvra storage: read failed folder=%s key=%s operation=%s error=%s"
void storage_log_read_failed(const char* folder, const char* key, const char* operation, const char* error);

// "Kelvra storage: write failed folder=%s key=%s operation=%s error=%s",
// once per distinct (folder, key, operation, error) while the key's writes
// keep failing.
void storage_log_write_failed(const char* folder, const char* key, const char* operation, const char* error);

// After logged failures of the key: "Kelvra storage: saving works again
// folder=%s key=%s", once; the key's failures are then logged afresh.
void storage_log_write_succeeded(const char* folder, const char* key);

// Where texts for the player go (a notice drawn over the frame by the host,
// on the main thread): a failed save, saving working again, a stored text
// set aside. Null: none. Setting a sink hands it what waits.
using StorageNoticeSink = void (*)(const char* text, int seconds);
void storage_set_notice_sink(StorageNoticeSink sink);
// Logged once until another notice comes; given to the sink at once on the
// main thread. One given on the save worker's thread, or before there is a
// sink, waits (the newest few are kept) for storage_notice_poll.
void storage_notice(const char* text, int seconds);
// Hands the waiting notices to the sink, oldest first. The runtime calls it
// once a frame on the main thread.
void storage_notice_poll();
// Notices given on the calling thread wait for the poll (the save worker).
void storage_defer_notices_on_this_thread();

// The failure memory and the notices are shared by the save worker and the
// main thread: every function here may be called from either.
