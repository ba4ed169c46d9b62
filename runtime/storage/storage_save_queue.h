// Saves written off the frame. The guest's save service hands an accepted
// text here and returns at once; one worker thread writes it with
// storage_write (temporary file, sync, rename, directory sync), so that a
// slow disk costs the worker time, not a frame of the game or its sound.
//
// Per (folder, key) only the newest waiting text is kept: a newer save of a
// key whose text still waits replaces it (an older text is never written
// after a newer one) and goes to the back; keys are written in the order of
// their newest saves. Whatever reads or moves stored texts first waits for
// the queue (storage_save_queue_flush), and the game's end waits for it too,
// before the process ends and with it the save folder's lock.
//
// Where no thread can be made (or on a platform without threads) a put
// writes at once, on the caller's thread, exactly as storage_write does.
#pragma once

#include <cstddef>
#include <cstdint>

// Takes a copy of the text (already checked by the caller) and has it
// written by `writer` (storage_write: the queue only decides where and when).
// Called from the main thread.
using StorageSaveWriter = int32_t (*)(const char* folder, const char* key, const char* data, int32_t length);
void storage_save_queue_put(StorageSaveWriter writer, const char* folder, const char* key, const char* data,
                            size_t length);

// Returns once every text put before the call is written or has failed.
// From the worker itself (a read there) it returns at once.
void storage_save_queue_flush();

// Flushes, then stops the worker (a later put, as of a test's next session,
// starts another). Every way the game ends calls it, last thing before the
// process ends; more calls do nothing more.
void storage_save_queue_finish();

// Whether puts are handed to a worker (false: they are written at once).
// By default true; false for a build or test that wants saves inline. Only
// before the first put or after finish.
void storage_save_queue_set_threaded(bool threaded);

// Called on the worker after each text it stored (for tests that follow the
// disk; null: none). Set before the first put.
using StorageWrittenHook = void (*)(const char* folder, const char* key, const char* text, size_t length);
void storage_save_queue_set_written_hook(StorageWrittenHook hook);
