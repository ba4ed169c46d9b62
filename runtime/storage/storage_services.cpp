// The guest's storage services: texts named by hash are copied out of the
// registry, stored or loaded, and loaded bytes written into a text slot.
#include <cstdlib>
#include <cstring>

#include "state_registry.h"
#include "storage.h"

namespace {
// Whether the guest's services leave the player's stored texts alone. Set by
// the runtime while it drives a replay; the services are called by the guest
// without a context, so the switch lives here.
bool g_isolated = false;
}

void storage_set_isolated(bool isolated) { g_isolated = isolated; }
bool storage_isolated() { return g_isolated; }

int32_t storage_load_service(uint32_t folder_hash, uint32_t key_hash, uint32_t dest_hash, int32_t capacity) {
    if (capacity <= 0 || g_isolated) return -1;
    char* folder = text_copy(folder_hash);
    char* key = text_copy(key_hash);
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
    int32_t result = -1;
    if (folder != nullptr && key != nullptr && buffer != nullptr) {
        StorageReadProblem problem;
        const int32_t n = storage_read_checked(folder, key, buffer, capacity, &problem);
        // A stored text that is there but cannot be used is kept, moved
        // aside, before anything can be saved over it.
        if (problem.kind == StorageReadProblem::kUnreadable || problem.kind == StorageReadProblem::kInvalid) {
            storage_set_aside(folder, key, "unreadable");
        }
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
        // A replayed session saves like the recorded one did, but never over
        // the player's own stored texts: the save is reported done and dropped.
        result = g_isolated ? 1 : storage_write(folder, key, source, length);
    }
    std::free(folder);
    std::free(key);
    std::free(source);
    return result;
}

int32_t storage_reject_service(uint32_t folder_hash, uint32_t key_hash) {
    if (g_isolated) return 0;
    char* folder = text_copy(folder_hash);
    char* key = text_copy(key_hash);
    const bool moved = folder != nullptr && key != nullptr && storage_set_aside(folder, key, "rejected");
    std::free(folder);
    std::free(key);
    return moved ? 1 : 0;
}
