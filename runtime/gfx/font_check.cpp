#include "font_check.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A table found in the directory: its place in the file. Every offset below
// is a position in the file, computed in 64 bits so that nothing wraps.
struct Table {
    uint64_t offset, length;
    bool present;
};

struct Font {
    const unsigned char* bytes;
    uint64_t length;
    Table cmap, loca, head, glyf, hhea, hmtx, maxp;
    uint32_t num_glyphs;
    uint32_t long_metrics;
    uint32_t loca_format;
    int32_t height;  // ascent - descent
};

// Composite glyphs nest and repeat their parts; these bounds are far above
// any real font and keep a hostile one from making the baker's work explode.
constexpr int kMostNesting = 8;
constexpr int kMostParts = 512;
constexpr uint64_t kMostPoints = 1u << 18;
// The largest raster size the loader bakes at, and how far a scaled glyph
// box may reach so that the baker's integer sums cannot overflow.
constexpr int64_t kMostRasterSize = 65536;
constexpr int64_t kMostScaledReach = int64_t{1} << 30;

// Reads inside `t` only: false when the bytes at `at` are not all inside.
bool u8_in(const Font& f, const Table& t, uint64_t at, uint32_t* out) {
    if (at < t.offset || at + 1 > t.offset + t.length) return false;
    *out = f.bytes[at];
    return true;
}

bool u16_in(const Font& f, const Table& t, uint64_t at, uint32_t* out) {
    if (at < t.offset || at + 2 > t.offset + t.length) return false;
    *out = (static_cast<uint32_t>(f.bytes[at]) << 8) | f.bytes[at + 1];
    return true;
}

bool u32_in(const Font& f, const Table& t, uint64_t at, uint32_t* out) {
    if (at < t.offset || at + 4 > t.offset + t.length) return false;
    *out = (static_cast<uint32_t>(f.bytes[at]) << 24) | (static_cast<uint32_t>(f.bytes[at + 1]) << 16) |
           (static_cast<uint32_t>(f.bytes[at + 2]) << 8) | f.bytes[at + 3];
    return true;
}

int32_t as_i16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// The directory: every entry inside the file and every table inside the file.
// A table is looked up as stb_truetype does: the first entry with the tag,
// and an offset of 0 counts as no table.
const char* read_directory(Font& f) {
    const Table whole{0, f.length, true};
    uint32_t version = 0, count = 0;
    if (!u32_in(f, whole, 0, &version) || !u16_in(f, whole, 4, &count)) return "too short for a font";
    if (version != 0x00010000u && version != 0x74727565u) return "not a TrueType font";
    if (12 + 16 * uint64_t{count} > f.length) return "table directory outside the file";
    struct Wanted {
        const char* tag;
        Table* table;
    };
    const Wanted wanted[] = {{"cmap", &f.cmap}, {"loca", &f.loca}, {"head", &f.head}, {"glyf", &f.glyf},
                             {"hhea", &f.hhea}, {"hmtx", &f.hmtx}, {"maxp", &f.maxp}};
    bool seen[std::size(wanted)] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = 12 + 16 * uint64_t{i};
        uint32_t offset = 0, length = 0;
        u32_in(f, whole, entry + 8, &offset);
        u32_in(f, whole, entry + 12, &length);
        if (uint64_t{offset} + length > f.length) return "table outside the file";
        for (size_t w = 0; w < std::size(wanted); ++w) {
            if (!seen[w] && std::memcmp(f.bytes + entry, wanted[w].tag, 4) == 0) {
                seen[w] = true;
                *wanted[w].table = {offset, length, offset != 0};
            }
        }
    }
    if (!f.cmap.present || !f.loca.present || !f.head.present || !f.glyf.present || !f.hhea.present ||
        !f.hmtx.present) {
        return "a required table is missing";
    }
    return nullptr;
}

// The fields of head, hhea and maxp that are read.
const char* read_headers(Font& f) {
    uint32_t format = 0, ascent = 0, descent = 0, gap = 0, long_metrics = 0;
    if (!u16_in(f, f.head, f.head.offset + 50, &format)) return "head table too short";
    if (format > 1) return "unknown glyph location format";
    if (!u16_in(f, f.hhea, f.hhea.offset + 4, &ascent) || !u16_in(f, f.hhea, f.hhea.offset + 6, &descent) ||
        !u16_in(f, f.hhea, f.hhea.offset + 8, &gap) || !u16_in(f, f.hhea, f.hhea.offset + 34, &long_metrics)) {
        return "hhea table too short";
    }
    f.loca_format = format;
    f.long_metrics = long_metrics;
    f.height = as_i16(ascent) - as_i16(descent);
    if (f.height <= 0) return "no height between ascent and descent";
    f.num_glyphs = 0xFFFF;
    if (f.maxp.present && !u16_in(f, f.maxp, f.maxp.offset + 4, &f.num_glyphs)) return "maxp table too short";
    return nullptr;
}

// The character map subtable stb_truetype takes: the last Unicode one.
const char* find_index_map(const Font& f, uint64_t* index_map) {
    uint32_t count = 0;
    if (!u16_in(f, f.cmap, f.cmap.offset + 2, &count)) return "cmap table too short";
    uint32_t chosen = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t record = f.cmap.offset + 4 + 8 * uint64_t{i};
        uint32_t platform = 0, encoding = 0, offset = 0;
        if (!u16_in(f, f.cmap, record, &platform) || !u16_in(f, f.cmap, record + 2, &encoding) ||
            !u32_in(f, f.cmap, record + 4, &offset)) {
            return "cmap records outside the table";
        }
        // stb_truetype adds the offset in 32 bits.
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) {
            chosen = static_cast<uint32_t>(f.cmap.offset) + offset;
        }
    }
    if (chosen == 0) return "no Unicode character map";
    *index_map = chosen;
    return nullptr;
}

// The glyph of a character, read as stb_truetype reads it, every read inside
// the character map table. False for a map it cannot read safely.
bool glyph_of(const Font& f, uint64_t map, uint32_t cp, int64_t* glyph) {
    const Table& t = f.cmap;
    uint32_t format = 0;
    if (!u16_in(f, t, map, &format)) return false;
    *glyph = 0;
    if (format == 0) {
        uint32_t bytes = 0, g = 0;
        if (!u16_in(f, t, map + 2, &bytes)) return false;
        if (static_cast<int64_t>(cp) < static_cast<int64_t>(bytes) - 6) {
            if (!u8_in(f, t, map + 6 + cp, &g)) return false;
            *glyph = g;
        }
        return true;
    }
    if (format == 6) {
        uint32_t first = 0, count = 0, g = 0;
        if (!u16_in(f, t, map + 6, &first) || !u16_in(f, t, map + 8, &count)) return false;
        if (cp >= first && cp < first + count) {
            if (!u16_in(f, t, map + 10 + 2 * uint64_t{cp - first}, &g)) return false;
            *glyph = g;
        }
        return true;
    }
    if (format == 4) {
        uint32_t v = 0;
        if (!u16_in(f, t, map + 6, &v)) return false;
        const uint64_t segments = v >> 1;
        if (!u16_in(f, t, map + 8, &v)) return false;
        uint32_t range = (v >> 1) & 0xFFFF;
        uint32_t selector = 0;
        if (!u16_in(f, t, map + 10, &selector) || !u16_in(f, t, map + 12, &v)) return false;
        const uint32_t shift = v >> 1;
        const uint64_t end_count = map + 14;
        uint64_t search = end_count;
        if (!u16_in(f, t, search + 2 * uint64_t{shift}, &v)) return false;
        if (cp >= v) search += 2 * uint64_t{shift};
        search -= 2;
        for (; selector != 0; --selector) {
            range >>= 1;
            if (!u16_in(f, t, search + 2 * uint64_t{range}, &v)) return false;
            if (cp > v) search += 2 * uint64_t{range};
        }
        search += 2;
        const uint64_t item = ((search - end_count) >> 1) & 0xFFFF;
        uint32_t start = 0, last = 0, offset = 0;
        if (!u16_in(f, t, map + 14 + 2 * segments + 2 + 2 * item, &start) ||
            !u16_in(f, t, end_count + 2 * item, &last)) {
            return false;
        }
        if (cp < start || cp > last) return true;
        const uint64_t offset_at = map + 14 + 6 * segments + 2 + 2 * item;
        if (!u16_in(f, t, offset_at, &offset)) return false;
        if (offset == 0) {
            if (!u16_in(f, t, map + 14 + 4 * segments + 2 + 2 * item, &v)) return false;
            *glyph = static_cast<uint16_t>(cp + static_cast<uint32_t>(as_i16(v)));
            return true;
        }
        if (!u16_in(f, t, offset_at + offset + 2 * uint64_t{cp - start}, &v)) return false;
        *glyph = v;
        return true;
    }
    if (format == 12 || format == 13) {
        uint32_t groups = 0;
        if (!u32_in(f, t, map + 12, &groups)) return false;
        // stb_truetype searches with signed 32-bit bounds.
        int64_t low = 0, high = static_cast<int32_t>(groups);
        while (low < high) {
            const int64_t mid = low + ((high - low) >> 1);
            const uint64_t group = map + 16 + 12 * static_cast<uint64_t>(mid);
            uint32_t start = 0, end = 0, first_glyph = 0;
            if (!u32_in(f, t, group, &start) || !u32_in(f, t, group + 4, &end)) return false;
            if (cp < start) {
                high = mid;
            } else if (cp > end) {
                low = mid + 1;
            } else {
                if (!u32_in(f, t, group + 8, &first_glyph)) return false;
                const uint32_t g = format == 12 ? first_glyph + cp - start : first_glyph;
                *glyph = static_cast<int32_t>(g);  // returned as an int
                return true;
            }
        }
        return true;
    }
    return false;  // formats stb_truetype does not read (it stops on them)
}

// The horizontal metrics of a glyph, as stb_truetype reads them.
bool metrics_readable(const Font& f, int64_t glyph) {
    uint32_t v = 0;
    const uint64_t at = f.hmtx.offset;
    if (glyph < static_cast<int64_t>(f.long_metrics)) return u16_in(f, f.hmtx, at + 4 * uint64_t(glyph) + 2, &v);
    if (f.long_metrics == 0) return false;
    return u16_in(f, f.hmtx, at + 4 * uint64_t{f.long_metrics - 1}, &v) &&
           u16_in(f, f.hmtx, at + 4 * uint64_t{f.long_metrics} + 2 * uint64_t(glyph - f.long_metrics), &v);
}

// The extent of the coordinates a glyph's outline uses, as stb_truetype
// computes them (parts of a composite placed and scaled).
struct Extent {
    bool empty = true;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void add(int32_t x, int32_t y) {
        if (empty) {
            x0 = x1 = x;
            y0 = y1 = y;
            empty = false;
            return;
        }
        x0 = x < x0 ? x : x0;
        x1 = x > x1 ? x : x1;
        y0 = y < y0 ? y : y0;
        y1 = y > y1 ? y : y1;
    }
};

struct GlyphWalk {
    const Font& f;
    std::vector<uint8_t> state;    // 0 unseen, 1 being checked, 2 good
    std::vector<uint32_t> points;  // outline points of a good glyph, parts included
    std::vector<Extent> extents;   // the coordinates of a good glyph
    const char* why = nullptr;

    bool fail(const char* reason) {
        why = reason;
        return false;
    }

    // Where the glyph's data lies; an empty glyph has begin == end.
    bool locate(uint32_t glyph, uint64_t* begin, uint64_t* end) {
        uint32_t a = 0, b = 0;
        const uint64_t at = f.loca.offset;
        if (f.loca_format == 0) {
            if (!u16_in(f, f.loca, at + 2 * uint64_t{glyph}, &a) ||
                !u16_in(f, f.loca, at + 2 * uint64_t{glyph} + 2, &b)) {
                return fail("glyph locations outside their table");
            }
            a *= 2;
            b *= 2;
        } else if (!u32_in(f, f.loca, at + 4 * uint64_t{glyph}, &a) ||
                   !u32_in(f, f.loca, at + 4 * uint64_t{glyph} + 4, &b)) {
            return fail("glyph locations outside their table");
        }
        *begin = f.glyf.offset + a;
        *end = f.glyf.offset + b;
        if (a == b) return true;
        if (a > b || *end > f.glyf.offset + f.glyf.length) return fail("glyph outside its table");
        if (b - a < 10) return fail("glyph header too short");
        return true;
    }

    // One coordinate of every point: a byte whose sign a flag gives, the same
    // value again, or a signed 16-bit change.
    void read_deltas(const std::vector<uint8_t>& flags, uint8_t short_flag, uint8_t same_flag, uint64_t at,
                     std::vector<int16_t>* out) const {
        int64_t v = 0;  // 65536 changes of 32768 reach 2^31
        for (size_t i = 0; i < flags.size(); ++i) {
            if (flags[i] & short_flag) {
                const int64_t d = f.bytes[at++];
                v += (flags[i] & same_flag) ? d : -d;
            } else if (!(flags[i] & same_flag)) {
                v += static_cast<int16_t>(static_cast<uint16_t>((f.bytes[at] << 8) | f.bytes[at + 1]));
                at += 2;
            }
            (*out)[i] = static_cast<int16_t>(v);
        }
    }

    // A simple glyph: contour ends, instructions, flags and coordinates all
    // inside the glyph, and no contour that makes stb_truetype look at a
    // point after the last.
    bool simple(uint64_t begin, uint64_t end, uint32_t contours, uint32_t* count, Extent* extent) {
        const Table g{begin, end - begin, true};
        const uint64_t ends = begin + 10;
        uint32_t last = 0, instructions = 0;
        if (!u16_in(f, g, ends + 2 * uint64_t{contours} - 2, &last) ||
            !u16_in(f, g, ends + 2 * uint64_t{contours}, &instructions)) {
            return fail("glyph contours outside the glyph");
        }
        const uint32_t n = last + 1;
        std::vector<uint8_t> flags(n);
        uint64_t p = ends + 2 * uint64_t{contours} + 2 + instructions;
        uint32_t flag = 0, repeat = 0;
        for (uint32_t i = 0; i < n; ++i) {
            if (repeat == 0) {
                if (!u8_in(f, g, p++, &flag)) return fail("glyph points outside the glyph");
                if (flag & 8) {
                    if (!u8_in(f, g, p++, &repeat)) return fail("glyph points outside the glyph");
                }
            } else {
                --repeat;
            }
            flags[i] = static_cast<uint8_t>(flag);
        }
        const uint64_t xs = p;
        for (uint32_t i = 0; i < n; ++i) p += (flags[i] & 2) ? 1 : ((flags[i] & 16) ? 0 : 2);
        const uint64_t ys = p;
        for (uint32_t i = 0; i < n; ++i) p += (flags[i] & 4) ? 1 : ((flags[i] & 32) ? 0 : 2);
        if (p > end) return fail("glyph points outside the glyph");
        // The coordinates, summed in an int and kept as 16-bit values as
        // stb_truetype does.
        std::vector<int16_t> x(n), y(n);
        read_deltas(flags, 2, 16, xs, &x);
        read_deltas(flags, 4, 32, ys, &y);
        for (uint32_t i = 0; i < n; ++i) extent->add(x[i], y[i]);
        // The contour walk of stb_truetype: a contour that starts off the
        // curve takes the next point too, which must exist.
        uint32_t next_move = 0, j = 0;
        for (uint32_t i = 0; i < n; ++i) {
            if (i != next_move) continue;
            if (!(flags[i] & 1)) {
                if (i + 1 >= n) return fail("glyph contour starts off the curve at its last point");
                if (flags[i + 1] & 1) ++i;
            }
            uint32_t contour_end = 0;
            if (j >= contours || !u16_in(f, g, ends + 2 * uint64_t{j}, &contour_end)) {
                return fail("glyph contours outside the glyph");
            }
            next_move = contour_end + 1;
            ++j;
        }
        *count = n + 2 * contours;
        return true;
    }

    // Adds a part's coordinates placed as stb_truetype places them, in
    // single precision: each coordinate pair (x, y) becomes
    // m * (a x + c y + e), n * (b x + d y + f), kept as a 16-bit value. Each
    // step of that rounds monotonically, so the part's extreme coordinates
    // come from the corners of its extent.
    bool place(const Extent& part, const float mtx[6], Extent* extent) {
        if (part.empty) return true;
        // The sums in single precision, their square roots in double.
        const float m = static_cast<float>(std::sqrt(static_cast<double>(mtx[0] * mtx[0] + mtx[1] * mtx[1])));
        const float n = static_cast<float>(std::sqrt(static_cast<double>(mtx[2] * mtx[2] + mtx[3] * mtx[3])));
        for (const int32_t cx : {part.x0, part.x1}) {
            for (const int32_t cy : {part.y0, part.y1}) {
                const float x = static_cast<float>(cx), y = static_cast<float>(cy);
                const float px = m * (mtx[0] * x + mtx[2] * y + mtx[4]);
                const float py = n * (mtx[1] * x + mtx[3] * y + mtx[5]);
                if (!(px > -32769.0f && px < 32768.0f && py > -32769.0f && py < 32768.0f)) {
                    return fail("composite glyph part placed outside 16-bit coordinates");
                }
                extent->add(static_cast<int32_t>(px), static_cast<int32_t>(py));
            }
        }
        return true;
    }

    // A composite glyph: its parts placed by offsets (stb_truetype cannot
    // place them by matching points), each part checked in turn.
    bool composite(uint64_t begin, uint64_t end, int depth, uint32_t* count, Extent* extent) {
        const Table g{begin, end - begin, true};
        uint64_t p = begin + 10;
        uint64_t total = 0;
        for (int parts = 1;; ++parts) {
            if (parts > kMostParts) return fail("composite glyph with too many parts");
            uint32_t flags = 0, part = 0;
            if (!u16_in(f, g, p, &flags) || !u16_in(f, g, p + 2, &part)) {
                return fail("composite glyph outside the glyph");
            }
            p += 4;
            if (!(flags & 2)) return fail("composite glyph placed by matching points");
            // The placement as stb_truetype reads it: offsets, then a scale,
            // two scales or a 2 x 2 matrix in 2.14 fixed point.
            const uint64_t args = p;
            p += (flags & 1) ? 4 : 2;
            const uint64_t scales = p;
            if (flags & 8) {
                p += 2;
            } else if (flags & 64) {
                p += 4;
            } else if (flags & 128) {
                p += 8;
            }
            if (p > end) return fail("composite glyph outside the glyph");
            float mtx[6] = {1, 0, 0, 1, 0, 0};
            auto s16 = [&](uint64_t at) {
                return static_cast<float>(as_i16((uint32_t{f.bytes[at]} << 8) | f.bytes[at + 1]));
            };
            if (flags & 1) {
                mtx[4] = s16(args);
                mtx[5] = s16(args + 2);
            } else {
                mtx[4] = static_cast<float>(static_cast<int8_t>(f.bytes[args]));
                mtx[5] = static_cast<float>(static_cast<int8_t>(f.bytes[args + 1]));
            }
            if (flags & 8) {
                mtx[0] = mtx[3] = s16(scales) / 16384.0f;
            } else if (flags & 64) {
                mtx[0] = s16(scales) / 16384.0f;
                mtx[3] = s16(scales + 2) / 16384.0f;
            } else if (flags & 128) {
                for (int k = 0; k < 4; ++k) mtx[k] = s16(scales + 2 * static_cast<uint64_t>(k)) / 16384.0f;
            }
            uint32_t part_points = 0;
            if (!check(part, depth + 1, &part_points)) return false;
            if (part < f.num_glyphs && !place(extents[part], mtx, extent)) return false;
            total += part_points;
            if (total > kMostPoints) return fail("composite glyph with too many points");
            if (!(flags & 32)) break;
        }
        *count = static_cast<uint32_t>(total);
        return true;
    }

    // A glyph and, for a composite, its parts; `count` bounds its points.
    bool check(uint32_t glyph, int depth, uint32_t* count) {
        *count = 0;
        if (glyph >= f.num_glyphs) return true;  // stb_truetype draws nothing for it
        if (state[glyph] == 2) {
            *count = points[glyph];
            return true;
        }
        if (state[glyph] == 1) return fail("composite glyph contains itself");
        if (depth > kMostNesting) return fail("composite glyphs nested too deep");
        uint64_t begin = 0, end = 0;
        if (!locate(glyph, &begin, &end)) return false;
        if (begin != end) {
            state[glyph] = 1;
            const Table g{begin, end - begin, true};
            uint32_t contours = 0;
            u16_in(f, g, begin, &contours);
            const int32_t signed_contours = as_i16(contours);
            bool ok = true;
            Extent extent;
            if (signed_contours > 0) ok = simple(begin, end, static_cast<uint32_t>(signed_contours), count, &extent);
            if (signed_contours < 0) ok = composite(begin, end, depth, count, &extent);
            if (!ok) return false;
            extents[glyph] = extent;
        }
        state[glyph] = 2;
        points[glyph] = *count;
        return true;
    }
};

// The box of a baked glyph, scaled up to the largest raster size, must keep
// the baker's sums of pixel positions inside int range, and be the right way
// round: an inverted box makes a glyph of negative width.
bool box_usable(const Font& f, uint32_t glyph, const Extent& outline) {
    if (glyph >= f.num_glyphs) return true;
    uint32_t a = 0, b = 0;
    const uint64_t at = f.loca.offset;
    if (f.loca_format == 0) {
        u16_in(f, f.loca, at + 2 * uint64_t{glyph}, &a);
        u16_in(f, f.loca, at + 2 * uint64_t{glyph} + 2, &b);
        a *= 2;
        b *= 2;
    } else {
        u32_in(f, f.loca, at + 4 * uint64_t{glyph}, &a);
        u32_in(f, f.loca, at + 4 * uint64_t{glyph} + 4, &b);
    }
    if (a == b) return true;
    const Table g{f.glyf.offset + a, uint64_t{b} - a, true};
    uint32_t v[4] = {};
    for (int k = 0; k < 4; ++k) u16_in(f, g, g.offset + 2 + 2 * static_cast<uint64_t>(k), &v[k]);
    const int64_t x0 = as_i16(v[0]), y0 = as_i16(v[1]), x1 = as_i16(v[2]), y1 = as_i16(v[3]);
    if (x0 > x1 || y0 > y1) return false;
    if (outline.empty) return true;
    // Real fonts put the control points of curves a little outside their
    // boxes; an outline far outside is malformed, is drawn only where it
    // crosses the box, and makes the rasteriser clip its edges pixel by pixel
    // on every row. The outline stays within one font height of its box.
    const int64_t margin = f.height;
    if (outline.x0 < x0 - margin || outline.x1 > x1 + margin || outline.y0 < y0 - margin ||
        outline.y1 > y1 + margin) {
        return false;
    }
    // The rasteriser keeps every edge that begins above the glyph's first
    // row, clamped to it, except when that row is row 0, which is the case
    // for a box whose top is at or below the baseline: there an edge wholly
    // above the baseline stops it on an assertion. So an outline does not
    // reach above the baseline from a box that does not.
    if (y1 <= 0 && outline.y1 > 0) return false;
    for (const int64_t c : {x0, y0, x1, y1}) {
        const int64_t magnitude = c < 0 ? -c : c;
        if ((magnitude + 1) * kMostRasterSize >= kMostScaledReach * f.height) return false;
    }
    return true;
}

}  // namespace

const char* font_check(const unsigned char* bytes, size_t length) {
    if (bytes == nullptr || length > 0x7FFFFFFFu) return "no font bytes or too many";
    Font f{};
    f.bytes = bytes;
    f.length = length;
    if (const char* why = read_directory(f)) return why;
    if (const char* why = read_headers(f)) return why;
    uint64_t map = 0;
    if (const char* why = find_index_map(f, &map)) return why;
    GlyphWalk walk{f, std::vector<uint8_t>(f.num_glyphs, 0), std::vector<uint32_t>(f.num_glyphs, 0),
                   std::vector<Extent>(f.num_glyphs)};
    for (int i = 0; i < kFontCheckCharCount; ++i) {
        int64_t glyph = 0;
        if (!glyph_of(f, map, static_cast<uint32_t>(kFontCheckFirstChar + i), &glyph)) {
            return "character map outside its table";
        }
        if (glyph < 0 || glyph > 0xFFFF) return "character mapped to no glyph index";
        if (!metrics_readable(f, glyph)) return "horizontal metrics outside their table";
        uint32_t count = 0;
        if (!walk.check(static_cast<uint32_t>(glyph), 0, &count)) return walk.why;
        const Extent outline = glyph < f.num_glyphs ? walk.extents[static_cast<size_t>(glyph)] : Extent{};
        if (!box_usable(f, static_cast<uint32_t>(glyph), outline)) return "glyph box unusable";
    }
    return nullptr;
}
