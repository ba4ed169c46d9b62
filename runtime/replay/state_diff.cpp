/*
 * Compares two state snapshots under one layout and describes the elements whose bytes differ.
 * state_diff walks the entries; for a differing element state_element_name builds the label and
 * state_element_value decodes the bytes through read_le. Both snapshots must cover the byte range
 * of every layout entry, since offsets and widths are taken from the layout as given.
 */
#include "state_diff.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Assembles a little-endian value by shifts, so the host's byte order does not matter: bytes 2C 01
// give 0x012C, or 300. Bytes past the eighth are ignored.
uint64_t read_le(const uint8_t* p, uint64_t width) {
    uint64_t v = 0;
    for (uint64_t b = 0; b < width && b < 8; ++b) v |= static_cast<uint64_t>(p[b]) << (8 * b);
    return v;
}

}  // namespace

std::string state_element_name(const StateLayoutEntry& entry, uint64_t index) {
    if (std::strcmp(entry.kind, "scalar") == 0) return entry.path;
    std::string name = entry.path;
    name += '[';
    name += std::to_string(index);
    name += ']';
    if (entry.field[0] != '\0') {
        name += '.';
        name += entry.field;
    }
    return name;
}

std::string state_element_value(const StateLayoutEntry& entry, const uint8_t* element) {
    const uint64_t raw = read_le(element, entry.width);
    char text[64];
    if (std::strcmp(entry.type, "f32") == 0) {
        const uint32_t bits = static_cast<uint32_t>(raw);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isnan(f)) {
            std::snprintf(text, sizeof text, "nan(0x%08" PRIx32 ")", bits);
        } else {
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
        }
    } else if (std::strcmp(entry.type, "f64") == 0) {
        double d;
        std::memcpy(&d, &raw, sizeof d);
        if (std::isnan(d)) {
            std::snprintf(text, sizeof text, "nan(0x%016" PRIx64 ")", raw);
        } else {
            std::snprintf(text, sizeof text, "%.17g", d);
        }
    } else if (std::strcmp(entry.type, "i32") == 0) {
        // read_le does not sign-extend, so FF FF FF FF arrives as 4294967295 and becomes -1 only
        // through the narrowing casts.
        std::snprintf(text, sizeof text, "%" PRId32, static_cast<int32_t>(static_cast<uint32_t>(raw)));
    } else {
        std::snprintf(text, sizeof text, "%" PRIu64, raw);  // bool, u8, u16, u32
    }
    return text;
}

uint64_t state_diff(const StateLayout& layout, const uint8_t* recorded, const uint8_t* replayed, size_t max_lines,
                    std::vector<std::string>* lines) {
    uint64_t differing = 0;
    for (uint64_t e = 0; e < layout.entry_count; ++e) {
        const StateLayoutEntry& entry = layout.entries[e];
        // Equal entries are skipped whole. Comparing bytes makes 0 and -0 differ, while NaNs with
        // identical bits count as equal.
        if (std::memcmp(recorded + entry.offset, replayed + entry.offset,
                        static_cast<size_t>(entry.count * entry.width)) == 0) {
            continue;
        }
        for (uint64_t i = 0; i < entry.count; ++i) {
            const uint64_t at = entry.offset + i * entry.width;
            if (std::memcmp(recorded + at, replayed + at, static_cast<size_t>(entry.width)) == 0) continue;
            // Past the limit elements are still counted, only without the cost of building their
            // text.
            if (differing < max_lines) {
                lines->push_back(state_element_name(entry, i) + ": recorded " + state_element_value(entry, recorded + at) +
                                 ", replayed " + state_element_value(entry, replayed + at));
            }
            differing += 1;
        }
    }
    return differing;
}
