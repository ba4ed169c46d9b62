// kelvra_state: the guest state by name, for people and scripts.
//
//   kelvra_state layout       the layout descriptor as a tab-separated table
//   kelvra_state dump FILE    a snapshot file as one named value per element,
//                             so that two snapshots can be compared with diff
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "command_line.h"
#include "file_system.h"
#include "kelvra_guest_abi.h"

namespace {

// The offset, count and width columns are the numbers dump_snapshot uses to find each element in a
// snapshot file.
int print_layout(const StateLayout& layout) {
    std::printf("index\tkind\tpath\tfield\ttype\toffset\tcount\twidth\n");
    for (uint64_t i = 0; i < layout.entry_count; ++i) {
        const StateLayoutEntry& e = layout.entries[i];
        std::printf("%" PRIu64 "\t%s\t%s\t%s\t%s\t%" PRIu64 "\t%" PRIu64 "\t%" PRIu64 "\n", i, e.kind, e.path, e.field,
                    e.type, e.offset, e.count, e.width);
    }
    return 0;
}

// Assembles the value byte by byte, lowest first, so the result does not depend on the host's byte
// order: bytes 34 12 with width 2 give 0x1234. Width must not exceed 8, or the shift would pass
// the 64 bits of v.
uint64_t read_le(const uint8_t* p, uint64_t width) {
    uint64_t v = 0;
    for (uint64_t b = 0; b < width; ++b) v |= static_cast<uint64_t>(p[b]) << (8 * b);
    return v;
}

// Shortest text that reads back as the same float; NaNs keep their payload.
void format_f32(uint32_t bits, char* out, size_t capacity) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    // Printing the raw bits keeps two NaNs with different payloads apart when dumps are compared.
    if (std::isnan(f)) {
        std::snprintf(out, capacity, "nan(0x%08" PRIx32 ")", bits);
        return;
    }
    // to_chars writes no terminator, so one byte of capacity is held back for the one stored at
    // result.ptr.
    auto result = std::to_chars(out, out + capacity - 1, f);
    *result.ptr = '\0';
}

void format_f64(uint64_t bits, char* out, size_t capacity) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isnan(d)) {
        std::snprintf(out, capacity, "nan(0x%016" PRIx64 ")", bits);
        return;
    }
    auto result = std::to_chars(out, out + capacity - 1, d);
    *result.ptr = '\0';
}

void format_value(const char* type, const uint8_t* p, uint64_t width, char* out, size_t capacity) {
    const uint64_t raw = read_le(p, width);
    if (std::strcmp(type, "f32") == 0) {
        format_f32(static_cast<uint32_t>(raw), out, capacity);
    } else if (std::strcmp(type, "f64") == 0) {
        format_f64(raw, out, capacity);
    } else if (std::strcmp(type, "i32") == 0) {
        // Narrowing to 32 bits first recovers the sign: bytes FF FF FF FF arrive as 4294967295 and
        // print as -1.
        std::snprintf(out, capacity, "%" PRId32, static_cast<int32_t>(static_cast<uint32_t>(raw)));
    } else {
        // Any other type name prints as an unsigned decimal.
        std::snprintf(out, capacity, "%" PRIu64, raw);
    }
}

int dump_snapshot(const StateLayout& layout, const char* path) {
    std::vector<uint8_t> bytes;
    const FsResult read = fs_read_file(path, UINT64_MAX, &bytes);
    if (!read.ok()) {
        // The path's kind is looked up only after the failure, to choose the verb: "read" for a
        // regular file, "open" for anything else.
        std::fprintf(stderr, "kelvra_state: cannot %s %s\n",
                     fs_kind(path, true, nullptr) == FsKind::kRegular ? "read" : "open", path);
        return 1;
    }
    // The loop below takes its offsets from the layout and has no bounds check of its own, so a
    // file of any other size must stop here.
    if (bytes.size() != layout.total_size) {
        std::fprintf(stderr, "kelvra_state: %s holds %zu bytes, a snapshot of this build holds %" PRIu64 "\n", path,
                     bytes.size(), layout.total_size);
        return 1;
    }
    char value[64];
    for (uint64_t i = 0; i < layout.entry_count; ++i) {
        const StateLayoutEntry& e = layout.entries[i];
        const bool scalar = std::strcmp(e.kind, "scalar") == 0;
        for (uint64_t k = 0; k < e.count; ++k) {
            // Elements lie back to back: with offset 100 and width 4, element 3 starts at byte
            // 112.
            format_value(e.type, bytes.data() + e.offset + k * e.width, e.width, value, sizeof value);
            if (scalar) {
                std::printf("%s = %s\n", e.path, value);
            } else {
                // The dot appears only when the entry has a field name, giving path.field[0] or
                // path[0].
                std::printf("%s%s%s[%" PRIu64 "] = %s\n", e.path, e.field[0] ? "." : "", e.field, k, value);
            }
        }
    }
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: kelvra_state layout\n"
                 "       kelvra_state dump SNAPSHOT_FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Takes both by address, so it comes before any argument is examined.
    command_line_utf8(&argc, &argv);
    if (argc == 2 && std::strcmp(argv[1], "layout") == 0) return print_layout(kelvra_state_layout);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return dump_snapshot(kelvra_state_layout, argv[2]);
    return usage();
}
