// The state registry and string table: the host's index of every guest slot
// by name hash, and of every literal text of the guest by its hash.
//
// The guest-facing operations (bind, read, write, measure, copy) are declared
// in kelvra_guest_abi.h; this header adds what only the host uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelvra_guest_abi.h"

inline constexpr size_t kRegistryCollectionCapacity = 512;
inline constexpr size_t kRegistryScalarInitialCapacity = 2048;
inline constexpr size_t kRegistryStringInitialCapacity = 512;
inline constexpr int64_t kRegistryMaxElements = 1048576;

struct RegistryScalar {
    uint32_t name_hash;
    uint32_t type;
    uint32_t bound;
    union {
        int32_t i32;
        float f32;
        void* address;
    } cell;
};

struct RegistryCollection {
    uint32_t name_hash;
    uint32_t field_hash;
    uint32_t type;
    uint32_t bound;
    uint64_t count;
    void* data;
};

struct RegistryString {
    uint32_t hash;
    const char* text;
};

// Releases every unbound collection's storage and the scalar and string
// tables, empties all three and clears the provisioning-failed flag.
void registry_reset();

// Whether a registration could not be stored since the last reset.
bool registration_failed();

// A new NUL-terminated copy of a text slot or registered text, owned by the
// caller (release with free), or null when there is no valid text.
char* text_copy(uint32_t text_hash);
// text_copy into `buffer` when the text and its zero byte fit in `capacity`
// bytes (no allocation), else into allocated memory. Returns the copy or
// null; free it only when it is not `buffer`.
char* text_copy_with(uint32_t text_hash, char* buffer, size_t capacity);

// The first collection record of (name, field, type), or null.
const RegistryCollection* registry_find_collection(uint32_t name_hash, uint32_t field_hash, uint32_t type);

// Read-only views of the tables in registration order.
size_t registry_scalar_count();
const RegistryScalar* registry_scalars();
size_t registry_collection_count();
const RegistryCollection* registry_collections();
size_t registry_string_count();
const RegistryString* registry_strings();
