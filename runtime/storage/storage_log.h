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

// Where texts for the player go (a notice drawn over the frame by the host):
// a failed save, saving working again, a stored text set aside. Null: none.
using StorageNoticeSink = void (*)(const char* text, int seconds);
void storage_set_notice_sink(StorageNoticeSink sink);
void storage_notice(const char* text, int seconds);
