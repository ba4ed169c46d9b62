// The narrow interface between the host runtime and the guest program.
//
// This is the only host header the guest includes. It declares the host
// services the guest may call during its entries (slot access by name hash,
// text storage, sprite and font requests, text measurement, the fatal-fault
// exit), the guest's entry table, and the shape of the state layout and
// snapshot operations that the guest build exports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// ---- name hashes -------------------------------------------------------------

// 32-bit FNV-1a. A hash can be continued: name_hash_extend(name_hash("a"), ".b")
// equals name_hash("a.b"), which is how composite names are formed at run time.
inline constexpr uint32_t kNameHashBasis = 2166136261u;
inline constexpr uint32_t kNameHashPrime = 16777619u;

constexpr uint32_t name_hash_extend(uint32_t hash, std::string_view bytes) {
    for (char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= kNameHashPrime;
    }
    return hash;
}

constexpr uint32_t name_hash(std::string_view bytes) {
    return name_hash_extend(kNameHashBasis, bytes);
}

// ---- element types --------------------------------------------------------------

enum ElementType : uint32_t {
    kElementI32 = 1,  // also bool slots, which hold 0 or 1
    kElementF32 = 2,
    kElementU64 = 3,  // known to the size rule only
    kElementU8 = 4,   // text bytes
    kElementI16 = 5,
};

// ---- slot access (the state registry) -------------------------------------------

void bind_f32_scalar(uint32_t name_hash, float* slot);
void bind_i32_scalar(uint32_t name_hash, int32_t* slot);
void bind_f32_collection(uint32_t name_hash, uint32_t field_hash, float* data, int64_t count);
void bind_i32_collection(uint32_t name_hash, uint32_t field_hash, int32_t* data, int64_t count);
void bind_u8_collection(uint32_t name_hash, uint32_t field_hash, uint8_t* data, int64_t count);
void register_string(uint32_t hash, const char* text);

int32_t read_i32_scalar(uint32_t name_hash);
float read_f32_scalar(uint32_t name_hash);
void write_i32_scalar(uint32_t name_hash, int32_t value);
void write_f32_scalar(uint32_t name_hash, float value);
int32_t read_int_element(uint32_t name_hash, uint32_t field_hash, int32_t index);
void write_int_element(uint32_t name_hash, uint32_t field_hash, int32_t index, int32_t value);
float read_f32_element(uint32_t name_hash, uint32_t field_hash, int32_t index);
void write_f32_element(uint32_t name_hash, uint32_t field_hash, int32_t index, float value);

enum TextMeasure : int32_t { kTextLength = 1, kTextMaxLength = 2, kTextCharLength = 3 };
int32_t text_measure(uint32_t name_hash, int32_t which);
void text_set_measure(uint32_t name_hash, int32_t which, int32_t value);
void text_copy_into(uint32_t dest_hash, int32_t dest_start, uint32_t source_hash, int32_t source_start,
                    int32_t count);

// ---- stored texts -------------------------------------------------------------------------

// Copies the text stored under (folder, key) into the text slot `dest_hash`;
// the count of bytes, or -1 (missing, unreadable, longer than capacity or not
// printable). Folder, key and texts are name hashes of texts or text slots.
int32_t storage_load_service(uint32_t folder_hash, uint32_t key_hash, uint32_t dest_hash, int32_t capacity);
// Stores the first `length` bytes of the text `source_hash` under (folder, key); 1 or 0.
int32_t storage_save_service(uint32_t folder_hash, uint32_t key_hash, uint32_t source_hash, int32_t length);

// ---- sprites, fonts and text measurement ----------------------------------------------

// Loads the sprite at the path held by text `path_key` at the logical size
// and records its handle and size in the object's sprite_ref, width and
// height (element `index` of a collection when index >= 0). 1 or 0.
int32_t gfx_request_sprite(uint32_t object_key, int32_t index, int32_t count, uint32_t path_key, int32_t width,
                           int32_t height);
// A font handle for the font file at the path held by text `path_key`, or 0.
int32_t gfx_request_font(uint32_t path_key, int32_t logical_size);
// The width in logical units of a text with a font; 0 for a bad handle.
float gfx_measure_text(int32_t font, uint32_t text_key);

// ---- fatal guest faults -----------------------------------------------------------

// Stops the program at once with the message; used for an index outside a
// guest collection and for a float-to-int conversion that cannot be done.
[[noreturn]] void kelvra_guest_fault(const char* message);

// ---- guest entries -----------------------------------------------------------------

struct GuestEntries {
    void (*register_state)();
    int32_t (*main)();
    int32_t (*tick)();
    int32_t (*render)();
};

// ---- state layout and snapshot -------------------------------------------------------

struct StateLayoutEntry {
    const char* kind;   // "scalar" or "collection"
    const char* path;   // dotted path
    const char* field;  // record field, "" for scalars and plain collections
    const char* type;   // "bool", "u8", "u16", "i32", "f32", "u32" or "f64"
    uint64_t offset;    // first byte in the snapshot
    uint64_t count;     // elements (1 for a scalar)
    uint64_t width;     // bytes per element
};

struct StateLayout {
    uint64_t total_size;
    const StateLayoutEntry* entries;
    uint64_t entry_count;
};

struct SnapshotInterface {
    void* context;
    int32_t (*size)(void* context);
    int32_t (*write)(void* context, uint8_t* buffer, size_t capacity);
    int32_t (*restore)(void* context, const uint8_t* buffer, size_t length);
};

extern "C" {
int32_t kelvra_replay_state_snapshot_size(void);
int32_t kelvra_replay_state_snapshot_write(uint8_t* buffer, size_t capacity);
int32_t kelvra_replay_state_snapshot_restore(const uint8_t* buffer, size_t length);
}

// The build's state layout descriptor and the canonical text of every slot
// (type, capacity and whether it is part of the snapshot), from which the
// build identity's layout digests are taken.
extern const StateLayout kelvra_state_layout;
extern const char kelvra_slot_layout_text[];
extern const uint32_t kelvra_slot_layout_text_length;

// The guest's entry table.
extern const GuestEntries kelvra_guest_entries;
