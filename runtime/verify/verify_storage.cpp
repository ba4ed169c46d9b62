// Stored texts for the headless verifier, answered as the windowed host
// answers a replay: nothing is ever read (a replay starts from its recorded
// state, never the player's save), and a save is reported done and dropped.
#include <cstdlib>
#include <cstring>

#include "kelvra_guest_abi.h"
#include "state_registry.h"

int32_t storage_load_service(uint32_t, uint32_t, uint32_t, int32_t) { return -1; }

int32_t storage_save_service(uint32_t folder_hash, uint32_t key_hash, uint32_t source_hash, int32_t length) {
    char* folder = text_copy(folder_hash);
    char* key = text_copy(key_hash);
    char* source = text_copy(source_hash);
    // As the windowed host: the copy holds the text's current length, and
    // asking for more is refused.
    const int32_t result = folder != nullptr && key != nullptr && source != nullptr && length >= 0 &&
                                   static_cast<size_t>(length) <= std::strlen(source)
                               ? 1
                               : 0;
    std::free(folder);
    std::free(key);
    std::free(source);
    return result;
}

int32_t storage_reject_service(uint32_t, uint32_t) { return 0; }
