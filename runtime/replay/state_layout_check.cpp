// Descriptor validation: bounds, well-formed entries, known types and widths,
// sorted scalars before sorted collections, and a contiguous exact cover of
// the snapshot bytes.
#include "state_layout_check.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxNameLength = 4096;

// strnlen bounded one past the limit, so "too long" is seen without reading far.
size_t bounded_length(const char* s) { return strnlen(s, kMaxNameLength + 1); }

// The pointers are tested before strcmp or strnlen touches them. The path and type need at least
// one character, while the field may be empty, as it must be for a scalar.
bool entry_is_well_formed(const StateLayoutEntry& e) {
    const bool kind_ok = e.kind && (std::strcmp(e.kind, "scalar") == 0 || std::strcmp(e.kind, "collection") == 0);
    if (!kind_ok || !e.path || !e.field || !e.type) return false;
    const size_t path_length = bounded_length(e.path);
    if (path_length < 1 || path_length > kMaxNameLength) return false;
    if (bounded_length(e.field) > kMaxNameLength) return false;
    const size_t type_length = bounded_length(e.type);
    return type_length >= 1 && type_length <= kMaxNameLength;
}

bool fail(char* text, size_t capacity, const char* message) {
    std::snprintf(text, capacity, "%s", message);
    return false;
}

// The format must hold a single %zu, because only the index is passed to it.
bool fail_entry(char* text, size_t capacity, const char* format, size_t index) {
    std::snprintf(text, capacity, format, index);
    return false;
}

}  // namespace

// Names match exactly, including case. state_layout_validate rejects an entry when this returns 0,
// so a type added here needs a nonzero width.
size_t state_type_width(const char* type_name) {
    static const struct {
        const char* name;
        size_t width;
    } kTypes[] = {{"bool", 1}, {"u8", 1}, {"u16", 2}, {"i32", 4}, {"f32", 4}, {"u32", 4}, {"f64", 8}};
    for (const auto& t : kTypes) {
        if (std::strcmp(type_name, t.name) == 0) return t.width;
    }
    return 0;
}

bool state_layout_validate(const StateLayout* layout, char* text, size_t capacity) {
    // Checking the counts first bounds the loop below. A null entry array is accepted only with
    // zero entries, and then the final coverage check demands a total size of 0.
    if (layout == nullptr || layout->total_size > kStateLayoutMaxBytes || layout->entry_count > kStateLayoutMaxEntries ||
        (layout->entry_count > 0 && layout->entries == nullptr)) {
        return fail(text, capacity, "replay state descriptor is outside bounds");
    }
    unsigned long long running = 0;
    const StateLayoutEntry* previous_scalar = nullptr;
    const StateLayoutEntry* previous_collection = nullptr;
    for (size_t i = 0; i < layout->entry_count; ++i) {
        const StateLayoutEntry& e = layout->entries[i];
        if (!entry_is_well_formed(e)) return fail_entry(text, capacity, "replay state descriptor entry %zu is invalid", i);
        const size_t width = state_type_width(e.type);
        if (width == 0) return fail_entry(text, capacity, "replay state descriptor entry %zu has unsupported type", i);
        const bool scalar = std::strcmp(e.kind, "scalar") == 0;
        // The declared width must match the type, so f64 with width 4 fails. A scalar has an empty
        // field and exactly one element.
        if (e.width != width || (scalar && (e.field[0] != '\0' || e.count != 1))) {
            return fail_entry(text, capacity, "replay state descriptor entry %zu has invalid width or count", i);
        }
        if (scalar) {
            // A scalar after a collection fails here, and >= also rejects a repeated path.
            if (previous_collection != nullptr ||
                (previous_scalar != nullptr && std::strcmp(previous_scalar->path, e.path) >= 0)) {
                return fail(text, capacity, "replay scalar descriptor entries are not sorted");
            }
            previous_scalar = &e;
        } else {
            if (previous_collection != nullptr) {
                const int by_path = std::strcmp(previous_collection->path, e.path);
                // Entries sharing a path must have strictly rising fields: pos/x then pos/y
                // passes, pos/x twice fails.
                if (by_path > 0 || (by_path == 0 && std::strcmp(previous_collection->field, e.field) >= 0)) {
                    return fail(text, capacity, "replay collection descriptor fields are not sorted");
                }
            }
            previous_collection = &e;
        }
        // An entry must start where the previous one ended: after an 8-byte f64 at offset 0, the
        // next offset has to be 8. This rules out gaps and overlaps.
        if (e.offset != running || e.count > kStateLayoutMaxEntries) {
            return fail_entry(text, capacity, "replay state descriptor entry %zu is not contiguous", i);
        }
        // count <= 1e6 and width <= 8, so the product cannot overflow; the sum
        // is bounded by the check against the total size.
        const unsigned long long bytes = e.count * e.width;
        // Testing bytes against the total first keeps the subtraction from wrapping. With total
        // 24, running 16 and bytes 12, 16 exceeds 24 - 12 and the entry fails.
        if (bytes > layout->total_size || running > layout->total_size - bytes) {
            return fail_entry(text, capacity, "replay state descriptor entry %zu exceeds required bytes", i);
        }
        running += bytes;
    }
    if (running != layout->total_size) {
        return fail(text, capacity, "replay state descriptor coverage differs from required bytes");
    }
    return true;
}
