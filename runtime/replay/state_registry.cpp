// The state registry: three tables in registration order. Lookups answer the
// first record that matches, so a duplicate registration resolves to the
// earliest record. A record is only ever created when no match exists, so
// each key has exactly one record; the scalar and collection tables carry an
// open-addressing index from key to position beside them, which gives the
// same answer as a scan in registration order without walking a few hundred
// records for every slot the guest reads or writes by name.
#include "state_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// At twice the record capacity the index is at most half full, so a probe is certain to reach an
// empty slot and stop.
constexpr size_t kCollectionIndexSize = 2 * kRegistryCollectionCapacity;
static_assert((kCollectionIndexSize & (kCollectionIndexSize - 1)) == 0, "index size is a power of two");

// The registry is one per process: the guest's exported entry points
// (read_i32_scalar, bind_f32_collection, ...) take no context argument, so
// they reach this record directly. registry_reset() empties it.
struct Registry {
    RegistryScalar* scalars = nullptr;
    size_t scalar_count = 0;
    size_t scalar_capacity = 0;

    // A fixed array, unlike the scalars, which realloc may move: pointers into it, such as
    // last_collection, stay good while records are added.
    RegistryCollection collections[kRegistryCollectionCapacity];
    size_t collection_count = 0;

    RegistryString* strings = nullptr;
    size_t string_count = 0;
    size_t string_capacity = 0;

    // Index slots hold a record's position + 1; 0 marks an empty slot. Sizes
    // are powers of two at least twice the table's capacity, so probes stay
    // short.
    uint32_t* scalar_index = nullptr;
    size_t scalar_index_size = 0;
    uint32_t* string_index = nullptr;
    size_t string_index_size = 0;
    uint32_t collection_index[kCollectionIndexSize];

    // The collection found last: the guest walks a collection element by
    // element (512 keys, then each pointer field), so most lookups ask for it
    // again. Records never move, and only a reset removes them.
    RegistryCollection* last_collection = nullptr;
    // The key looked up last without a match, and the number of collection
    // records at that time: while no record is added it still has none. (A
    // byte buffer written as integers asks for an i32 record first, every
    // element.) A reset empties it.
    struct {
        uint32_t name, field, type;
        size_t records;
        bool valid;
    } last_miss = {};

    bool failed = false;
    bool failure_reported = false;
};
Registry g_registry;

// Gives only a starting slot. Lookups compare the full key, so two keys with the same hash merely
// share a probe run; unsigned overflow simply wraps.
uint32_t scalar_key_hash(uint32_t hash, uint32_t type) { return (hash ^ (type * 0x85EBCA6Bu)) * 0x9E3779B1u; }

uint32_t collection_key_hash(uint32_t name, uint32_t field, uint32_t type) {
    return (name ^ (field * 0xC2B2AE35u) ^ (type * 0x85EBCA6Bu)) * 0x9E3779B1u;
}

// Linear probing with a mask for the wrap: in an index of 8, hash 15 starts at slot 7 and moves on
// to slot 0 if that is taken. The caller has to make sure that the key is absent and that a slot
// is free.
void index_insert(uint32_t* index, size_t size, uint32_t key_hash, size_t position) {
    size_t slot = key_hash & (size - 1);
    while (index[slot] != 0) slot = (slot + 1) & (size - 1);
    index[slot] = static_cast<uint32_t>(position + 1);
}

void report_provisioning_failure(const char* what, size_t number) {
    if (!g_registry.failure_reported) {
        std::fprintf(stderr, "Kelvra mobile AOT could not provision %s registration %zu\n", what, number);
        std::fflush(stderr);
        g_registry.failure_reported = true;
    }
    g_registry.failed = true;
}

// Next capacity of a growable table, or 0 when its byte size would overflow.
size_t grown_capacity(size_t capacity, size_t initial, size_t record_size) {
    // An empty table starts at the initial size and a filled one doubles. A doubling that wraps
    // comes out below the old capacity, and dividing SIZE_MAX avoids an overflow in the byte-size
    // test itself.
    size_t next = capacity == 0 ? initial : capacity * 2;
    if (next < capacity || next > SIZE_MAX / record_size) return 0;
    return next;
}

size_t element_size(uint32_t type) {
    switch (type) {
        case kElementI32:
        case kElementF32:
            return 4;
        case kElementU64:
            return 8;
        case kElementU8:
            return 1;
        case kElementI16:
            return 2;
        default:
            return 0;
    }
}

// Sizes an index for a table's capacity (a power of two at least twice it)
// and empties it; false when it cannot be allocated.
bool resize_index(uint32_t** index, size_t* index_size, size_t capacity) {
    // For capacity 100 the loop stops at 256, the first power of two not below 200.
    size_t size = 1;
    while (size < 2 * capacity) size *= 2;
    void* grown = std::realloc(*index, size * sizeof(uint32_t));
    if (grown == nullptr) return false;
    *index = static_cast<uint32_t*>(grown);
    *index_size = size;
    // Old slots were placed under the old mask and mean nothing at the new size, so the index is
    // emptied and the caller inserts its records again.
    std::memset(*index, 0, size * sizeof(uint32_t));
    return true;
}

// The zero size matters as much as the free: find_scalar and find_string take it to mean that no
// index exists.
void release_index(uint32_t** index, size_t* index_size) {
    std::free(*index);
    *index = nullptr;
    *index_size = 0;
}

uint32_t string_key_hash(uint32_t hash) { return hash * 0x9E3779B1u; }

// Follows the probe run until the key or an empty slot turns up. Stopping at an empty slot is
// correct because single records are never removed, so no run has holes.
RegistryScalar* find_scalar(uint32_t hash, uint32_t type) {
    if (g_registry.scalar_index_size == 0) return nullptr;
    const size_t mask = g_registry.scalar_index_size - 1;
    for (size_t slot = scalar_key_hash(hash, type) & mask; g_registry.scalar_index[slot] != 0; slot = (slot + 1) & mask) {
        RegistryScalar& s = g_registry.scalars[g_registry.scalar_index[slot] - 1];
        if (s.name_hash == hash && s.type == type) return &s;
    }
    return nullptr;
}

// Sizes the scalar index for the table's capacity and indexes every record.
bool rebuild_scalar_index(size_t capacity) {
    if (!resize_index(&g_registry.scalar_index, &g_registry.scalar_index_size, capacity)) return false;
    const size_t size = g_registry.scalar_index_size;
    for (size_t i = 0; i < g_registry.scalar_count; ++i) {
        index_insert(g_registry.scalar_index, size, scalar_key_hash(g_registry.scalars[i].name_hash, g_registry.scalars[i].type), i);
    }
    return true;
}

RegistryScalar* find_or_create_scalar(uint32_t hash, uint32_t type) {
    if (RegistryScalar* found = find_scalar(hash, type)) return found;
    // The table grows before the new record is written, because both the record pointer and the
    // index slot depend on the final array and index size.
    if (g_registry.scalar_count == g_registry.scalar_capacity) {
        size_t capacity = grown_capacity(g_registry.scalar_capacity, kRegistryScalarInitialCapacity, sizeof(RegistryScalar));
        void* grown = capacity ? std::realloc(g_registry.scalars, capacity * sizeof(RegistryScalar)) : nullptr;
        if (grown == nullptr) {
            report_provisioning_failure("scalar", g_registry.scalar_count + 1);
            return nullptr;
        }
        g_registry.scalars = static_cast<RegistryScalar*>(grown);
        g_registry.scalar_capacity = capacity;
        if (!rebuild_scalar_index(capacity)) {
            report_provisioning_failure("scalar", g_registry.scalar_count + 1);
            return nullptr;
        }
    }
    RegistryScalar* record = &g_registry.scalars[g_registry.scalar_count];
    // realloc leaves new memory uninitialised. Zeroing makes the record unbound with a value of 0
    // until a bind or write fills it.
    std::memset(record, 0, sizeof *record);
    record->name_hash = hash;
    record->type = type;
    // scalar_count is still the new record's position here, so it is raised only afterwards.
    index_insert(g_registry.scalar_index, g_registry.scalar_index_size, scalar_key_hash(hash, type), g_registry.scalar_count);
    ++g_registry.scalar_count;
    return record;
}

RegistryCollection* find_collection(uint32_t name, uint32_t field, uint32_t type) {
    if (RegistryCollection* c = g_registry.last_collection; c && c->name_hash == name && c->field_hash == field && c->type == type) {
        return c;
    }
    // Writing integers into a byte collection shows how the two memories work together: the i32
    // lookup is answered by last_miss, then the u8 lookup by last_collection, with no probing for
    // either after the first element. A new record changes collection_count, which makes the
    // remembered miss stale.
    const auto& miss = g_registry.last_miss;
    if (miss.valid && miss.name == name && miss.field == field && miss.type == type &&
        miss.records == g_registry.collection_count) {
        return nullptr;
    }
    constexpr size_t mask = kCollectionIndexSize - 1;
    for (size_t slot = collection_key_hash(name, field, type) & mask; g_registry.collection_index[slot] != 0;
         slot = (slot + 1) & mask) {
        RegistryCollection& c = g_registry.collections[g_registry.collection_index[slot] - 1];
        if (c.name_hash == name && c.field_hash == field && c.type == type) {
            g_registry.last_collection = &c;
            return &c;
        }
    }
    // Stored with the current count, so creating this very key right afterwards invalidates it
    // without any extra step.
    g_registry.last_miss = {name, field, type, g_registry.collection_count, true};
    return nullptr;
}

// Unlike the scalars this table cannot grow: once it is full, a new key is reported and gets null,
// while existing keys still resolve.
RegistryCollection* find_or_create_collection(uint32_t name, uint32_t field, uint32_t type) {
    if (RegistryCollection* found = find_collection(name, field, type)) return found;
    if (g_registry.collection_count == kRegistryCollectionCapacity) {
        report_provisioning_failure("array", g_registry.collection_count + 1);
        return nullptr;
    }
    RegistryCollection* record = &g_registry.collections[g_registry.collection_count];
    std::memset(record, 0, sizeof *record);
    record->name_hash = name;
    record->field_hash = field;
    record->type = type;
    index_insert(g_registry.collection_index, kCollectionIndexSize, collection_key_hash(name, field, type),
                 g_registry.collection_count);
    ++g_registry.collection_count;
    return record;
}

// Grows a collection record to n elements; false when it cannot hold them.
bool ensure(RegistryCollection* c, int64_t n) {
    if (n < 1 || n > kRegistryMaxElements) return false;
    const uint64_t want = static_cast<uint64_t>(n);
    if (c->count >= want) return true;
    // Bound memory belongs to the caller of the bind function and cannot be reallocated, so its
    // count is a hard limit.
    if (c->bound) return false;
    const size_t size = element_size(c->type);
    void* grown = std::realloc(c->data, static_cast<size_t>(want) * size);
    if (grown == nullptr) return false;
    // Only the added tail is cleared. Growing an i32 record from 3 to 5 elements reallocates to 20
    // bytes and zeroes the 8 bytes from offset 12.
    std::memset(static_cast<uint8_t*>(grown) + c->count * size, 0, static_cast<size_t>(want - c->count) * size);
    c->data = grown;
    c->count = want;
    return true;
}

void bind_collection(uint32_t name, uint32_t field, uint32_t type, void* data, int64_t count) {
    // A null pointer or empty range is ignored and creates no record, so an earlier registration
    // under the key stays in force.
    if (data == nullptr || count <= 0) return;
    RegistryCollection* c = find_or_create_collection(name, field, type);
    if (c == nullptr) return;
    // Tests the old bound flag before it is overwritten: a buffer the registry allocated is freed,
    // one bound earlier is left to its owner. Elements written before the bind are not copied
    // over.
    if (!c->bound) std::free(c->data);
    c->bound = 1;
    c->data = data;
    c->count = static_cast<uint64_t>(count);
}

RegistryString* find_string(uint32_t hash) {
    if (g_registry.string_index_size == 0) return nullptr;
    const size_t mask = g_registry.string_index_size - 1;
    for (size_t slot = string_key_hash(hash) & mask; g_registry.string_index[slot] != 0; slot = (slot + 1) & mask) {
        RegistryString& s = g_registry.strings[g_registry.string_index[slot] - 1];
        if (s.hash == hash) return &s;
    }
    return nullptr;
}

int32_t scalar_i32(const RegistryScalar* s) {
    return s->bound ? *static_cast<const int32_t*>(s->cell.address) : s->cell.i32;
}

float scalar_f32(const RegistryScalar* s) {
    return s->bound ? *static_cast<const float*>(s->cell.address) : s->cell.f32;
}

// The collection that holds a text slot: a byte collection, or else an
// integer one, under the text's hash with field 0.
const RegistryCollection* find_text_slot(uint32_t hash) {
    if (const RegistryCollection* c = find_collection(hash, 0, kElementU8)) return c;
    return find_collection(hash, 0, kElementI32);
}

const char* measure_suffix(int32_t which) {
    switch (which) {
        case kTextLength:
            return ".length";
        case kTextMaxLength:
            return ".max_length";
        case kTextCharLength:
            return ".char_length";
        default:
            return nullptr;
    }
}

// Length in bytes of a well-formed UTF-8 sequence starting at s (at most
// `left` bytes available), or 0 when the bytes there are not one.
size_t utf8_sequence_length(const uint8_t* s, size_t left) {
    const uint8_t b0 = s[0];
    size_t n;
    uint32_t cp;
    // C0 and C1 could only start overlong forms and lead bytes above F4 would pass U+10FFFF, so no
    // range admits them. The mask keeps the payload bits: C3 A9 gives 3, then 3 * 64 + 41 = 233,
    // which is U+00E9.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        // ASCII bytes end up here too, as do stray continuation bytes; utf8_char_count turns the 0
        // into a step of one byte.
        return 0;
    }
    if (left < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Rejects overlong forms and surrogates: ED A0 80 has the right shape but decodes to 0xD800.
    if (n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
    if (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
    return n;
}

int32_t utf8_char_count(const char* text) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
    size_t left = std::strlen(text);
    uint64_t count = 0;
    while (left > 0) {
        size_t n = utf8_sequence_length(s, left);
        // A malformed byte counts as one character, which also guarantees progress. The bytes 41
        // C3 A9 FF count as 3.
        if (n == 0) n = 1;
        s += n;
        left -= n;
        ++count;
    }
    return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

}  // namespace

// ---- registration ------------------------------------------------------------

void bind_f32_scalar(uint32_t name_hash, float* slot) {
    // Binding over an existing unbound record drops the value it held: later reads return what
    // slot points to, so slot must stay valid until a rebind or reset.
    if (RegistryScalar* s = find_or_create_scalar(name_hash, kElementF32)) {
        s->bound = 1;
        s->cell.address = slot;
    }
}

void bind_i32_scalar(uint32_t name_hash, int32_t* slot) {
    if (RegistryScalar* s = find_or_create_scalar(name_hash, kElementI32)) {
        s->bound = 1;
        s->cell.address = slot;
    }
}

void bind_f32_collection(uint32_t name_hash, uint32_t field_hash, float* data, int64_t count) {
    bind_collection(name_hash, field_hash, kElementF32, data, count);
}

void bind_i32_collection(uint32_t name_hash, uint32_t field_hash, int32_t* data, int64_t count) {
    bind_collection(name_hash, field_hash, kElementI32, data, count);
}

void bind_u8_collection(uint32_t name_hash, uint32_t field_hash, uint8_t* data, int64_t count) {
    bind_collection(name_hash, field_hash, kElementU8, data, count);
}

void register_string(uint32_t hash, const char* text) {
    // A repeated hash keeps its record and takes the new text. The pointer is stored rather than
    // the characters, so the text has to outlive the registration.
    if (RegistryString* known = find_string(hash)) {
        known->text = text;
        return;
    }
    if (g_registry.string_count == g_registry.string_capacity) {
        size_t capacity = grown_capacity(g_registry.string_capacity, kRegistryStringInitialCapacity, sizeof(RegistryString));
        void* grown = capacity ? std::realloc(g_registry.strings, capacity * sizeof(RegistryString)) : nullptr;
        if (grown == nullptr) {
            g_registry.failed = true;
            return;
        }
        g_registry.strings = static_cast<RegistryString*>(grown);
        g_registry.string_capacity = capacity;
        if (!resize_index(&g_registry.string_index, &g_registry.string_index_size, capacity)) {
            g_registry.failed = true;
            return;
        }
        for (size_t i = 0; i < g_registry.string_count; ++i) {
            index_insert(g_registry.string_index, g_registry.string_index_size,
                         string_key_hash(g_registry.strings[i].hash), i);
        }
    }
    index_insert(g_registry.string_index, g_registry.string_index_size, string_key_hash(hash), g_registry.string_count);
    g_registry.strings[g_registry.string_count++] = RegistryString{hash, text};
}

// ---- scalar access ---------------------------------------------------------------

int32_t read_i32_scalar(uint32_t name_hash) {
    const RegistryScalar* s = find_scalar(name_hash, kElementI32);
    return s ? scalar_i32(s) : 0;
}

float read_f32_scalar(uint32_t name_hash) {
    const RegistryScalar* s = find_scalar(name_hash, kElementF32);
    return s ? scalar_f32(s) : 0.0f;
}

// The first write to an unknown name creates a record that holds the value itself; once a name is
// bound, writes go straight to the outside variable.
void write_i32_scalar(uint32_t name_hash, int32_t value) {
    RegistryScalar* s = find_or_create_scalar(name_hash, kElementI32);
    if (s == nullptr) return;
    if (s->bound) {
        *static_cast<int32_t*>(s->cell.address) = value;
    } else {
        s->cell.i32 = value;
    }
}

void write_f32_scalar(uint32_t name_hash, float value) {
    RegistryScalar* s = find_or_create_scalar(name_hash, kElementF32);
    if (s == nullptr) return;
    if (s->bound) {
        *static_cast<float*>(s->cell.address) = value;
    } else {
        s->cell.f32 = value;
    }
}

// ---- element access ---------------------------------------------------------------

int32_t read_int_element(uint32_t name_hash, uint32_t field_hash, int32_t index) {
    if (index < 0) return 0;
    const uint64_t i = static_cast<uint64_t>(index);
    // Each record is tried by its own count, so an index past the end of the i32 record can still
    // be answered by the byte or 16-bit record.
    if (const RegistryCollection* c = find_collection(name_hash, field_hash, kElementI32); c && i < c->count) {
        return static_cast<const int32_t*>(c->data)[i];
    }
    if (const RegistryCollection* c = find_collection(name_hash, field_hash, kElementU8); c && i < c->count) {
        return static_cast<const uint8_t*>(c->data)[i];
    }
    if (const RegistryCollection* c = find_collection(name_hash, field_hash, kElementI16); c && i < c->count) {
        return static_cast<const int16_t*>(c->data)[i];
    }
    return 0;
}

void write_int_element(uint32_t name_hash, uint32_t field_hash, int32_t index, int32_t value) {
    if (index < 0) return;
    const uint64_t i = static_cast<uint64_t>(index);
    // The guest writes a collection element by element (512 keys every
    // tick): the record written last answers without a lookup.
    if (RegistryCollection* last = g_registry.last_collection; last && last->name_hash == name_hash &&
                                                               last->field_hash == field_hash &&
                                                               last->type == kElementI32 && i < last->count) {
        static_cast<int32_t*>(last->data)[i] = value;
        return;
    }
    RegistryCollection* c = find_collection(name_hash, field_hash, kElementI32);
    if (c == nullptr) {
        // A byte or 16-bit record takes the write by existing, even if the index is out of range,
        // in which case the value is dropped and no i32 record is created.
        if (RegistryCollection* bytes = find_collection(name_hash, field_hash, kElementU8)) {
            // Only the low 8 bits are kept, so 300 is stored as 44.
            if (i < bytes->count) static_cast<uint8_t*>(bytes->data)[i] = static_cast<uint8_t>(value);
            return;
        }
        if (RegistryCollection* shorts = find_collection(name_hash, field_hash, kElementI16)) {
            if (i < shorts->count) {
                // Keeps the low 16 bits and reads them as signed, so 40000 is stored as -25536.
                static_cast<int16_t*>(shorts->data)[i] = static_cast<int16_t>(static_cast<uint16_t>(value));
            }
            return;
        }
        c = find_or_create_collection(name_hash, field_hash, kElementI32);
        if (c == nullptr) return;
    }
    // The sum is made in 64 bits, because an index of INT32_MAX plus 1 would overflow an int32_t.
    // Writing index 5 to a new record grows it to 6 elements, the first five of them 0.
    if (i >= c->count && !ensure(c, static_cast<int64_t>(index) + 1)) return;
    static_cast<int32_t*>(c->data)[i] = value;
}

float read_f32_element(uint32_t name_hash, uint32_t field_hash, int32_t index) {
    if (index < 0) return 0.0f;
    const RegistryCollection* c = find_collection(name_hash, field_hash, kElementF32);
    if (c == nullptr || static_cast<uint64_t>(index) >= c->count) return 0.0f;
    return static_cast<const float*>(c->data)[index];
}

void write_f32_element(uint32_t name_hash, uint32_t field_hash, int32_t index, float value) {
    if (index < 0) return;
    RegistryCollection* c = find_or_create_collection(name_hash, field_hash, kElementF32);
    if (c == nullptr) return;
    if (static_cast<uint64_t>(index) >= c->count && !ensure(c, static_cast<int64_t>(index) + 1)) return;
    static_cast<float*>(c->data)[index] = value;
}

// ---- texts ---------------------------------------------------------------------------

int32_t text_measure(uint32_t name_hash, int32_t which) {
    const char* suffix = measure_suffix(which);
    if (suffix == nullptr) return 0;
    // A measure set explicitly wins over one computed from the registered text.
    if (const RegistryScalar* s = find_scalar(name_hash_extend(name_hash, suffix), kElementI32)) {
        return scalar_i32(s);
    }
    const RegistryString* text = find_string(name_hash);
    if (text == nullptr || text->text == nullptr) return 0;
    // Length and maximum length both count bytes, only this one characters: a text of the bytes C3
    // A9 has length 2 and character length 1.
    if (which == kTextCharLength) return utf8_char_count(text->text);
    const size_t length = std::strlen(text->text);
    return length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
}

// Changes only the scalar. The characters stay as they are, but text_copy_with takes its length
// from the same .length record.
void text_set_measure(uint32_t name_hash, int32_t which, int32_t value) {
    const char* suffix = measure_suffix(which);
    if (suffix != nullptr) write_i32_scalar(name_hash_extend(name_hash, suffix), value);
}

char* text_copy(uint32_t text_hash) { return text_copy_with(text_hash, nullptr, 0); }

char* text_copy_with(uint32_t text_hash, char* buffer, size_t capacity) {
    // The strict comparison reserves a byte for the NUL: 15 characters fit a 16-byte buffer, 16 do
    // not and lead to malloc. The caller compares the result with buffer to know whether it has to
    // free it.
    const auto room_for = [&](size_t length) -> char* {
        if (buffer != nullptr && length < capacity) return buffer;
        return static_cast<char*>(std::malloc(length + 1));
    };
    if (const RegistryCollection* slot = find_text_slot(text_hash)) {
        // A slot without a length record reads as length 0 and yields an empty string. A length
        // beyond the slot fails outright, with no fallback to a registered text of the same hash.
        const int32_t n = read_i32_scalar(name_hash_extend(text_hash, ".length"));
        if (n < 0 || static_cast<uint64_t>(n) > slot->count) return nullptr;
        char* copy = room_for(static_cast<size_t>(n));
        if (copy == nullptr) return nullptr;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t v = slot->type == kElementU8 ? static_cast<const uint8_t*>(slot->data)[i]
                                                       : static_cast<const int32_t*>(slot->data)[i];
            // A 0 would end the C string early, and larger values do not fit a byte.
            if (v < 1 || v > 255) {
                // Frees only what room_for allocated; a caller's buffer may be left partly filled
                // and without a terminator.
                if (copy != buffer) std::free(copy);
                return nullptr;
            }
            copy[i] = static_cast<char>(v);
        }
        copy[n] = '\0';
        return copy;
    }
    if (const RegistryString* text = find_string(text_hash); text && text->text) {
        const size_t length = std::strlen(text->text);
        char* copy = room_for(length);
        if (copy != nullptr) std::memcpy(copy, text->text, length + 1);
        return copy;
    }
    return nullptr;
}

namespace {

// The integer element a read answers: the i32 record's when the index is
// within it, else the byte record's, else the 16-bit record's, else 0. The
// three are looked up once for a whole copy.
struct IntSource {
    const RegistryCollection* i32;
    const RegistryCollection* u8;
    const RegistryCollection* i16;
};

// Holding these pointers across writes works because collection records stay in place; int_at
// reads their data and count afresh each time.
IntSource int_source(uint32_t name_hash, uint32_t field_hash) {
    return {find_collection(name_hash, field_hash, kElementI32), find_collection(name_hash, field_hash, kElementU8),
            find_collection(name_hash, field_hash, kElementI16)};
}

int32_t int_at(const IntSource& s, int32_t index) {
    // Has to keep the same order and range tests as read_int_element, or a copy would give
    // different values depending on which path text_copy_into takes.
    if (index < 0) return 0;
    const uint64_t i = static_cast<uint64_t>(index);
    if (s.i32 && i < s.i32->count) return static_cast<const int32_t*>(s.i32->data)[i];
    if (s.u8 && i < s.u8->count) return static_cast<const uint8_t*>(s.u8->data)[i];
    if (s.i16 && i < s.i16->count) return static_cast<const int16_t*>(s.i16->data)[i];
    return 0;
}

}  // namespace

void text_copy_into(uint32_t dest_hash, int32_t dest_start, uint32_t source_hash, int32_t source_start,
                    int32_t count) {
    // Copies elements only; the destination's .length record is left alone, so a caller that wants
    // a readable text sets it with text_set_measure.
    if (count <= 0) return;
    if (find_text_slot(source_hash) != nullptr) {
        if (dest_hash == source_hash) {
            // A copy within one slot may create or grow the record it reads.
            for (int32_t i = 0; i < count; ++i) {
                write_int_element(dest_hash, 0, dest_start + i, read_int_element(source_hash, 0, source_start + i));
            }
            return;
        }
        // Writes under another name never create, move or grow a record of
        // the source, so its records are looked up once.
        const IntSource source = int_source(source_hash, 0);
        for (int32_t i = 0; i < count; ++i) {
            write_int_element(dest_hash, 0, dest_start + i, int_at(source, source_start + i));
        }
        return;
    }
    const RegistryString* text = find_string(source_hash);
    if (text == nullptr || text->text == nullptr) return;
    const int64_t length = static_cast<int64_t>(std::strlen(text->text));
    for (int32_t i = 0; i < count; ++i) {
        const int64_t at = static_cast<int64_t>(source_start) + i;
        // Positions outside the text give 0: copying 3 elements of "abc" from position 2 writes
        // 99, 0, 0. The unsigned cast keeps byte C3 at 195 instead of a negative number, which
        // text_copy_with would refuse in an i32 slot.
        const int32_t byte = at >= 0 && at < length ? static_cast<uint8_t>(text->text[at]) : 0;
        write_int_element(dest_hash, 0, dest_start + i, byte);
    }
}

// ---- lifecycle and views ----------------------------------------------------------------

void registry_reset() {
    for (size_t i = 0; i < g_registry.collection_count; ++i) {
        // Has to run before the memset below, which wipes the pointers. Bound arrays are left to
        // their owners.
        if (!g_registry.collections[i].bound) std::free(g_registry.collections[i].data);
    }
    std::memset(g_registry.collections, 0, sizeof g_registry.collections);
    std::memset(g_registry.collection_index, 0, sizeof g_registry.collection_index);
    // A lookup tries this pointer before the index, so it has to go together with the records.
    g_registry.last_collection = nullptr;
    // Otherwise a miss noted at 5 records would count again once 5 new ones exist, even if the key
    // is among them.
    g_registry.last_miss = {};
    g_registry.collection_count = 0;
    std::free(g_registry.scalars);
    g_registry.scalars = nullptr;
    g_registry.scalar_count = g_registry.scalar_capacity = 0;
    release_index(&g_registry.scalar_index, &g_registry.scalar_index_size);
    std::free(g_registry.strings);
    g_registry.strings = nullptr;
    g_registry.string_count = g_registry.string_capacity = 0;
    release_index(&g_registry.string_index, &g_registry.string_index_size);
    g_registry.failed = false;
    g_registry.failure_reported = false;
}

bool registration_failed() { return g_registry.failed; }

const RegistryCollection* registry_find_collection(uint32_t name_hash, uint32_t field_hash, uint32_t type) {
    // A lookup from here also updates last_collection or last_miss, so even reading must not
    // overlap with registry calls on another thread.
    return find_collection(name_hash, field_hash, type);
}

size_t registry_scalar_count() { return g_registry.scalar_count; }
// Null while no scalar has been created. A later registration can move the array, so take the
// pointer again after adding scalars.
const RegistryScalar* registry_scalars() { return g_registry.scalars; }
size_t registry_collection_count() { return g_registry.collection_count; }
const RegistryCollection* registry_collections() { return g_registry.collections; }
size_t registry_string_count() { return g_registry.string_count; }
const RegistryString* registry_strings() { return g_registry.strings; }
