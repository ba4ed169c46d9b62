// The guest's storage services: texts named by hash are copied out of the
// registry, stored or loaded, and loaded bytes written into a text slot. A
// save is checked here and written by the save worker (storage_save_queue.h);
// loads and set-asides wait for the saves before them.
#include <cstdlib>
#include <cstring>
#include <string>

#include "state_registry.h"
#include "storage.h"
#include "storage_save_queue.h"

namespace {
// Whether the guest's services leave the player's stored texts alone. Set by
// the runtime while it drives a replay; the services are called by the guest
// without a context, so the switch lives here.
bool g_isolated = false;
}

void storage_set_isolated(bool isolated) { g_isolated = isolated; }
bool storage_isolated() { return g_isolated; }

namespace {

// Reads the stored text, deciding what to do when it is there but cannot be
// used: one that is no stored text is set aside (the one saved before it
// then read in its place); one that cannot be read even when tried again is
// left alone while the player chooses to try again, to quit (nothing is
// saved over it) or to start afresh (it is set aside).
int32_t load_usable(const char* folder, const char* key, char* buffer, int32_t capacity) {
    for (;;) {
        StorageReadProblem problem;
        const int32_t n = storage_read_checked(folder, key, buffer, capacity, &problem);
        if (n >= 0 || problem.kind == StorageReadProblem::kMissing || problem.kind == StorageReadProblem::kNone) {
            return n;
        }
        if (problem.kind == StorageReadProblem::kUnreadable) {
            char path[kStoragePathMaxChars + 1];
            if (!storage_path(folder, key, path, sizeof path)) return -1;
            const std::string error = std::string(problem.operation) + ": " + problem.error;
            switch (storage_ask_unreadable(key, path, error.c_str())) {
                case StorageAnswer::kTryAgain:
                    continue;
                case StorageAnswer::kQuit:
                    storage_keep_in_place(folder, key, "the player chose to quit");
                    storage_request_quit();
                    return -1;
                case StorageAnswer::kNewStart:
                    break;
            }
        }
        // Each round sets one file aside, and the previous one takes its
        // place only once: the loop ends.
        if (storage_give_up(folder, key, "unreadable") != StorageUnusable::kPreviousRestored) return -1;
    }
}

// What can be told at once is told at once; the rest of the save is the
// worker's. The guest takes 1 for a save accepted (it ignores the result,
// so a replay runs the same however the disk answers later).
int32_t save_checked(const char* folder, const char* key, const char* text, size_t length) {
    // A replayed session saves like the recorded one did, but never over the
    // player's own stored texts: the save is reported done and dropped.
    if (g_isolated) return 1;
    if (!storage_name_valid(folder) || !storage_name_valid(key)) return 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Refused here as storage_write refuses it, with its log line.
        if (c < 32 || c > 126) return storage_write(folder, key, text, static_cast<int32_t>(length));
    }
    // What is there could not be kept aside: it is not saved over.
    if (storage_kept_in_place(folder, key)) return 0;
    storage_save_queue_put(storage_write, folder, key, text, length);
    return 1;
}

}  // namespace

int32_t storage_load_service(uint32_t folder_hash, uint32_t key_hash, uint32_t dest_hash, int32_t capacity) {
    if (capacity <= 0 || g_isolated) return -1;
    // What was saved is on the disk before anything is read or moved aside
    // (the question about an unreadable save included).
    storage_save_queue_flush();
    char* folder = text_copy(folder_hash);
    char* key = text_copy(key_hash);
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
    int32_t result = -1;
    if (folder != nullptr && key != nullptr && buffer != nullptr) {
        const int32_t n = load_usable(folder, key, buffer, capacity);
        if (n >= 0 && n <= capacity) {
            result = n;
            for (int32_t i = 0; i < n; ++i) {
                const unsigned char c = static_cast<unsigned char>(buffer[i]);
                if (c < 32 || c > 126) {
                    result = -1;
                    break;
                }
                write_int_element(dest_hash, 0, i, c);
            }
        }
    }
    std::free(folder);
    std::free(key);
    std::free(buffer);
    return result;
}

int32_t storage_save_service(uint32_t folder_hash, uint32_t key_hash, uint32_t source_hash, int32_t length) {
    char* folder = text_copy(folder_hash);
    char* key = text_copy(key_hash);
    char* source = text_copy(source_hash);
    int32_t result = 0;
    // The copy holds the text's current length; asking for more is refused.
    if (folder != nullptr && key != nullptr && source != nullptr && length >= 0 &&
        static_cast<size_t>(length) <= std::strlen(source)) {
        result = save_checked(folder, key, source, static_cast<size_t>(length));
    }
    std::free(folder);
    std::free(key);
    std::free(source);
    return result;
}

int32_t storage_reject_service(uint32_t folder_hash, uint32_t key_hash) {
    if (g_isolated) return 0;
    storage_save_queue_flush();
    char* folder = text_copy(folder_hash);
    char* key = text_copy(key_hash);
    int32_t result = 0;
    if (folder != nullptr && key != nullptr) {
        switch (storage_give_up(folder, key, "rejected")) {
            case StorageUnusable::kPreviousRestored:
                result = 2;
                break;
            case StorageUnusable::kNewStart:
                result = 1;
                break;
            case StorageUnusable::kNothingThere:
            case StorageUnusable::kKeptInPlace:
                break;
        }
    }
    std::free(folder);
    std::free(key);
    return result;
}
