// Malformed fonts made from a real one, each broken in one place that
// stb_truetype reads without bounds: the table directory, the tables' sizes,
// the character map, glyph locations, glyph boxes, outlines and composite
// glyphs. Each comes with the reason the font check gives for it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace font_mutations {

using Bytes = std::vector<uint8_t>;

// Font numbers are big-endian: bytes 0x12 0x34 read as 0x1234. There is no bounds check, so
// callers keep `at` and the byte after it inside the font.
inline uint32_t get16(const Bytes& b, size_t at) { return (uint32_t{b[at]} << 8) | b[at + 1]; }
inline uint32_t get32(const Bytes& b, size_t at) { return (get16(b, at) << 16) | get16(b, at + 2); }
// Only the low 16 bits of `v` are stored; anything above them is dropped.
inline void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xFFFF);
}

// The directory entry of a table (its tag at the returned position), or 0.
inline size_t entry_of(const Bytes& b, const char* tag) {
    // The table count is at byte 4 and the 16-byte entries start at byte 12. In an entry the tag
    // comes first, the table's offset is at +8 and its length at +12. The first entry is at 12, so
    // 0 can't be mistaken for a found one.
    const uint32_t count = get16(b, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 12 + 16 * size_t{i};
        if (std::memcmp(&b[entry], tag, 4) == 0) return entry;
    }
    return 0;
}
// The table has to exist: for a missing tag this would read bytes 8 to 11 of the file as an
// offset.
inline size_t table_of(const Bytes& b, const char* tag) { return get32(b, entry_of(b, tag) + 8); }

// Calls `visit` with the data offset and length of every glyph with data.
inline void each_glyph(Bytes& b, const std::function<void(uint32_t glyph, size_t at, size_t length)>& visit) {
    // The glyph count is at +4 in maxp. The word at +50 in head says how loca stores offsets: 1
    // for 32-bit byte offsets, otherwise 16-bit values that are half the byte offset.
    const uint32_t glyphs = get16(b, table_of(b, "maxp") + 4);
    const bool long_format = get16(b, table_of(b, "head") + 50) == 1;
    const size_t loca = table_of(b, "loca"), glyf = table_of(b, "glyf");
    for (uint32_t g = 0; g < glyphs; ++g) {
        // loca has one entry more than there are glyphs, so g + 1 is valid for the last glyph too.
        // Short entries 10 and 25 mean bytes 20 to 50 of glyf, a length of 30.
        const size_t a = long_format ? get32(b, loca + 4 * g) : 2 * size_t{get16(b, loca + 2 * g)};
        const size_t z = long_format ? get32(b, loca + 4 * g + 4) : 2 * size_t{get16(b, loca + 2 * g + 2)};
        // Equal offsets mark a glyph without an outline. The visitor may rewrite glyph bytes
        // during the walk, because the walk itself reads only maxp, head and loca.
        if (z > a) visit(g, glyf + a, z - a);
    }
}

// `reason` is compared as a whole string, and the process test picks its mutation by `name`, so a
// change to either text must be made on both sides.
struct Mutation {
    const char* name;
    const char* reason;  // what the font check says
    std::function<void(Bytes&)> apply;
};

inline std::vector<Mutation> mutations() {
    // The mutations expect an intact font, since many find their target through its directory. The
    // first ones rest on simple sums: a directory of n tables ends at 12 + 16 * n, so 40 bytes are
    // too few for two tables (44), and 65535 tables would need 1048572 bytes. A cmap as long as
    // the file can't fit, because it doesn't start at byte 0. Changing the last letter of the glyf
    // tag hides that table from a search by tag.
    return {
        {"cut inside the table directory", "table directory outside the file", [](Bytes& b) { b.resize(40); }},
        {"cut in half", "table outside the file", [](Bytes& b) { b.resize(b.size() / 2); }},
        {"too short for a header", "too short for a font", [](Bytes& b) { b.resize(5); }},
        {"OpenType with CFF outlines", "not a TrueType font", [](Bytes& b) { std::memcpy(&b[0], "OTTO", 4); }},
        {"65535 tables", "table directory outside the file", [](Bytes& b) { put16(b, 4, 0xFFFF); }},
        {"character map far outside the file", "table outside the file",
         [](Bytes& b) { put32(b, entry_of(b, "cmap") + 8, 0x7FFF0000); }},
        {"character map longer than the file", "table outside the file",
         [](Bytes& b) { put32(b, entry_of(b, "cmap") + 12, static_cast<uint32_t>(b.size())); }},
        {"no glyph table (read as CFF)", "a required table is missing",
         [](Bytes& b) { b[entry_of(b, "glyf") + 3] = 'x'; }},
        {"glyph table at offset 0 (read as CFF)", "a required table is missing",
         [](Bytes& b) { put32(b, entry_of(b, "glyf") + 8, 0); }},
        {"head too short for its glyph location format", "head table too short",
         [](Bytes& b) { put32(b, entry_of(b, "head") + 12, 20); }},
        {"unknown glyph location format", "unknown glyph location format",
         [](Bytes& b) { put16(b, table_of(b, "head") + 50, 7); }},
        {"hhea too short", "hhea table too short", [](Bytes& b) { put32(b, entry_of(b, "hhea") + 12, 30); }},
        {"no long horizontal metrics", "horizontal metrics outside their table",
         [](Bytes& b) { put16(b, table_of(b, "hhea") + 34, 0); }},
        {"horizontal metrics too short", "horizontal metrics outside their table",
         [](Bytes& b) { put32(b, entry_of(b, "hmtx") + 12, 4); }},
        {"character map subtables far away", "character map outside its table",
         [](Bytes& b) {
             const size_t cmap = table_of(b, "cmap");
             // cmap has a 4-byte header with the record count at +2, then 8-byte records whose
             // last four bytes are the subtable's offset from the start of cmap. All of them are
             // moved, so it doesn't matter which one a reader picks.
             for (uint32_t i = 0; i < get16(b, cmap + 2); ++i) put32(b, cmap + 4 + 8 * i + 4, 0x7FFFFFF0);
         }},
        {"character map records beyond the table", "cmap records outside the table",
         [](Bytes& b) { put16(b, table_of(b, "cmap") + 2, 0xFFFF); }},
        {"character map segments beyond the table", "character map outside its table",
         [](Bytes& b) {
             const size_t cmap = table_of(b, "cmap");
             for (uint32_t i = 0; i < get16(b, cmap + 2); ++i) {
                 const size_t sub = cmap + get32(b, cmap + 4 + 8 * i + 4);
                 // Only format 4 has this layout, with twice the segment count at +6; 0xFFFE
                 // therefore claims 32767 segments. Subtables of other formats stay as they are.
                 if (get16(b, sub) == 4) put16(b, sub + 6, 0xFFFE);
             }
         }},
        {"glyph locations far outside the glyph table", "glyph outside its table",
         [](Bytes& b) {
             const bool long_format = get16(b, table_of(b, "head") + 50) == 1;
             const size_t loca = table_of(b, "loca");
             const uint32_t glyphs = get16(b, table_of(b, "maxp") + 4);
             // Every glyph then runs from the start of the table far past its
             // end, or from there back to the start.
             for (uint32_t g = 0; g <= glyphs; ++g) {
                 if (long_format) {
                     put32(b, loca + 4 * g, g % 2 == 1 ? 0x7FFFFFF0 : 0);
                 } else {
                     // A short entry can't hold more than 0xFFFF, which stands for byte 131070.
                     put16(b, loca + 2 * g, g % 2 == 1 ? 0xFFFF : 0);
                 }
             }
         }},
        {"inverted glyph boxes", "glyph box unusable",
         [](Bytes& b) {
             // A glyph starts with its contour count at +0, then xMin, yMin, xMax and yMax at +2,
             // +4, +6 and +8. Here xMin is 500 and xMax 100.
             each_glyph(b, [&](uint32_t, size_t at, size_t) {
                 put16(b, at + 2, 500);
                 put16(b, at + 6, 100);
             });
         }},
        {"glyph boxes too wide for one unit of height", "glyph box unusable",
         [](Bytes& b) {
             // Ascent 1 and descent 0 make the font one unit high. Scaling to a pixel height
             // divides by that height, so at 32 pixels a unit becomes 32 pixels and a box reaching
             // to 32000 ends about a million pixels out.
             put16(b, table_of(b, "hhea") + 4, 1);
             put16(b, table_of(b, "hhea") + 6, 0);
             each_glyph(b, [&](uint32_t, size_t at, size_t) { put16(b, at + 6, 32000); });
         }},
        {"outlines far outside their boxes", "glyph box unusable",
         [](Bytes& b) {
             // The box stays the right way round and only 100 units wide; what is wrong is that
             // the points remain where they were.
             each_glyph(b, [&](uint32_t, size_t at, size_t) {
                 put16(b, at + 2, 20000);
                 put16(b, at + 6, 20100);
             });
         }},
        {"outlines above the baseline in boxes below it", "glyph box unusable",
         [](Bytes& b) {
             each_glyph(b, [&](uint32_t, size_t at, size_t) {
                 // The cast keeps the two's complement bits, so -100 is stored as 0xFF9C. The box
                 // then covers -100 to 0 while the points keep their heights.
                 put16(b, at + 4, static_cast<uint16_t>(-100));
                 put16(b, at + 8, 0);
             });
         }},
        {"glyphs with more contours than data", "glyph contours outside the glyph",
         [](Bytes& b) { each_glyph(b, [&](uint32_t, size_t at, size_t) { put16(b, at, 0x7FFF); }); }},
        {"glyphs with points beyond their data", "glyph points outside the glyph",
         [](Bytes& b) {
             // One contour of 40000 points whose flags repeat past the end.
             each_glyph(b, [&](uint32_t, size_t at, size_t length) {
                 // The writes below reach at + 15, so a shorter glyph would have its neighbour
                 // overwritten.
                 if (length < 16) return;
                 put16(b, at, 1);
                 // The contour's last point index is 39999, which makes 40000 points. With no
                 // instructions the flags start at +14: flag 8 with a repeat of 255 covers 256
                 // points in two bytes, yet those points need 1024 bytes of coordinates.
                 put16(b, at + 10, 39999);
                 put16(b, at + 12, 0);
                 b[at + 14] = 8;
                 b[at + 15] = 255;
             });
         }},
        {"a lone off-curve point as the last contour", "glyph contour starts off the curve at its last point",
         [](Bytes& b) {
             // One contour of one point, off the curve, with two-byte coordinates.
             each_glyph(b, [&](uint32_t, size_t at, size_t length) {
                 // One such point takes 19 bytes: 10 of header, 2 for the contour's end, 2 for the
                 // instruction length, 1 flag and 4 of coordinates.
                 if (length < 19) return;
                 put16(b, at, 1);
                 // This zeroes the four box fields at +2 to +8, so the box is not inverted.
                 for (size_t k = 2; k < 10; k += 2) put16(b, at + k, 0);
                 put16(b, at + 10, 0);
                 put16(b, at + 12, 0);
                 // With bit 0 clear the point is off the curve, and with the other bits clear both
                 // coordinates take two bytes.
                 b[at + 14] = 0;
             });
         }},
        {"composite glyphs that contain themselves", "composite glyph contains itself",
         [](Bytes& b) {
             each_glyph(b, [&](uint32_t g, size_t at, size_t length) {
                 if (length < 16) return;
                 // As a signed number 0xFFFF is -1, and a negative contour count marks a composite
                 // glyph. Its part follows the header: flags at +10, glyph index at +12, then two
                 // offset bytes, 16 bytes in all.
                 put16(b, at, 0xFFFF);
                 put16(b, at + 10, 0x0002);  // offsets in bytes, no more parts
                 put16(b, at + 12, g);
             });
         }},
        {"composite glyphs nested without end", "composite glyphs nested too deep",
         [](Bytes& b) {
             each_glyph(b, [&](uint32_t g, size_t at, size_t length) {
                 if (length < 16) return;
                 put16(b, at, 0xFFFF);
                 put16(b, at + 10, 0x0002);
                 // Glyph 5 refers to 6, 6 to 7 and so on, so no glyph meets itself and only the
                 // depth of the chain can stop the walk.
                 put16(b, at + 12, g + 1);
             });
         }},
        {"composite glyphs whose part is moved past 16-bit coordinates",
         "composite glyph part placed outside 16-bit coordinates",
         [](Bytes& b) {
             // The first simple glyph with an outline becomes the part of all
             // others, moved 32700 units to the right.
             int64_t part = -1;
             // The part has to be known before anything is rewritten, hence two passes. An xMax of
             // more than 100 makes the shift overflow: 32700 + 101 is 32801, above the 16-bit
             // limit of 32767.
             each_glyph(b, [&](uint32_t g, size_t at, size_t) {
                 if (part < 0 && static_cast<int16_t>(get16(b, at)) > 0 && get16(b, at + 6) > 100) part = g;
             });
             each_glyph(b, [&](uint32_t g, size_t at, size_t length) {
                 // The part must stay a simple glyph to have an outline to move. The others need
                 // 18 bytes, as their offsets are two 16-bit words here.
                 if (static_cast<int64_t>(g) == part || length < 18) return;
                 put16(b, at, 0xFFFF);
                 put16(b, at + 10, 0x0003);  // offsets in 16-bit words, no more parts
                 put16(b, at + 12, static_cast<uint32_t>(part));
                 put16(b, at + 14, 32700);
                 put16(b, at + 16, 0);
             });
         }},
        {"composite glyphs placed by matching points", "composite glyph placed by matching points",
         [](Bytes& b) {
             each_glyph(b, [&](uint32_t, size_t at, size_t length) {
                 if (length < 16) return;
                 put16(b, at, 0xFFFF);
                 // With flag bit 1 clear the two arguments are point numbers to be matched, not
                 // offsets.
                 put16(b, at + 10, 0x0000);
                 put16(b, at + 12, 0);
             });
         }},
        {"composite glyphs whose parts run past their data", "composite glyph outside the glyph",
         [](Bytes& b) {
             // Parts of six bytes (offsets in bytes, a glyph index past the
             // last, more to come) up to the end, and one more begun there.
             each_glyph(b, [&](uint32_t, size_t at, size_t length) {
                 put16(b, at, 0xFFFF);
                 size_t k = 10;
                 // In a glyph of 30 bytes parts go to 10, 16 and 22, and the last still announces
                 // another at 28, which would need bytes up to 32. In one of 32 bytes the part at
                 // 28 fits its flags and index but not its offsets, which is why those are written
                 // only if there is room.
                 for (; k + 4 <= length; k += 6) {
                     put16(b, at + k, 0x0022);
                     put16(b, at + k + 2, 0xFFFF);
                     if (k + 6 <= length) put16(b, at + k + 4, 0);
                 }
             });
         }},
    };
}

// A file that can't be opened and an empty file both give an empty result; callers test for that.
inline Bytes read_file(const std::string& path) {
    Bytes b;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return b;
    // An int keeps EOF apart from the byte 0xFF, which is common in fonts.
    int c;
    while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return b;
}

}  // namespace font_mutations
