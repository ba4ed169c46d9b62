// Frame validation, count clamping and the frame trace (see frame_validate.h).
#include "frame_validate.h"

#include <cmath>
#include <cstring>

#include "kelvra_guest_abi.h"

using namespace gfx_layout;

namespace {

// One row of kFailures, read by gfx_validation_name and gfx_validation_stage; both strings are
// literals, so callers may keep the pointers and must not free them.
struct FailureText {
    const char* name;
    const char* stage;
};

// The validation code itself is the row index, so rows must stay in the order of the kGfx codes. A
// new code needs its row at the matching place, or every later name and stage shifts.
constexpr FailureText kFailures[] = {
    {"valid", "none"},
    {"missing_i32_buffer", "command_header"},
    {"missing_f32_buffer", "command_header"},
    {"invalid_magic", "command_header"},
    {"unsupported_version", "command_header"},
    {"negative_count", "command_counts"},
    {"excessive_count", "command_counts"},
    {"invalid_text_span", "text_span"},
    {"invalid_order_reference", "order_reference"},
    {"invalid_clip_stack", "clip_stack"},
    {"invalid_sprite_run", "sprite_run"},
    {"invalid_sprite_instance", "sprite_instance"},
};

// Guards the index into kFailures. The upper bound is the last code, so a code added after it must
// replace it here to be looked up. Zero is not a failure and is turned away like a code out of
// range.
bool known_failure(int32_t code) { return code >= 1 && code <= kGfxInvalidSpriteInstance; }

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

struct RawCounts {
    int32_t lines, instances, texts, text_bytes, rects, order, clips, runs;
};

// Copies the header counts unchecked. They may be negative or huge, so the caller has to
// range-check or clamp them before using them as bounds.
RawCounts raw_counts(const int32_t* i32) {
    return {i32[kHeaderLines], i32[kHeaderInstances], i32[kHeaderTexts], i32[kHeaderTextBytes],
            i32[kHeaderRects], i32[kHeaderOrder],     i32[kHeaderClips], i32[kHeaderRuns]};
}

// Every run of a frame, checked without an exit per run (a frame has
// hundreds, most of one sprite).
bool runs_valid(const int32_t* i32, const RawCounts& c) {
    bool ok = true;
    // Relies on c.runs and c.instances having passed the limit checks, since the loop reads run
    // records up to that count. With 10 instances, a run starting at 8 may hold 2 at most: a count
    // of 3 fails 3 <= 10 - 8. A start of 10 fails too, because the count must be positive.
    for (int32_t r = 0; r < c.runs; ++r) {
        const int32_t* run = i32 + run_i32(r);
        const int32_t start = run[kRunFirst], count = run[kRunCount], clip = run[kRunClip];
        // Every test is made whatever the others give: the room after the
        // start is counted in 64 bits, as the start may be any int.
        const bool span_ok = (start >= 0) & (count > 0) & (start <= c.instances) &
                             (count <= int64_t{c.instances} - start);
        // A run either names an existing clip or holds exactly -1; other negative values are
        // refused.
        const bool clip_ok = (clip == -1) | ((clip >= 0) & (clip < c.clips));
        int32_t unused = 0;
        // The fields from kRunMaterial to the end of the record must all be zero. ORing them
        // leaves a nonzero value if any bit is set in any of them, so one test covers them all.
        for (int32_t a = kRunMaterial; a < kRunInts; ++a) unused |= run[a];
        ok &= span_ok & clip_ok & (unused == 0);
    }
    return ok;
}

// Four lanes at a time (GCC and Clang vector extensions, lowered to SSE2 or
// NEON, or to scalar code elsewhere). Wider vectors are not used: without
// AVX, GCC keeps them on the stack.
typedef uint32_t Lanes4 __attribute__((vector_size(16)));

// Whether any of n floats is infinite or NaN: an exponent of all ones is the
// one that carries into bit 31 when 1 is added to it.
bool any_nonfinite(const float* f, size_t n) {
    // The mask drops the sign and mantissa. For 1.0 the sum is 0x3f800000 + 0x00800000 =
    // 0x40000000, with bit 31 clear; for infinity or NaN it is 0x7f800000 + 0x00800000 =
    // 0x80000000. The largest finite exponent gives 0x7f800000, still below bit 31.
    const Lanes4 exponent = {0x7f800000u, 0x7f800000u, 0x7f800000u, 0x7f800000u};
    const Lanes4 one = {0x00800000u, 0x00800000u, 0x00800000u, 0x00800000u};
    // Two accumulators, so the two halves of each step do not wait on each other. They only gather
    // bits by OR, so a set bit 31 survives to the end whichever lane it came from.
    Lanes4 even = {}, odd = {};
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        Lanes4 a, b;
        // memcpy reads the float bits without breaking aliasing rules and without needing 16-byte
        // alignment.
        std::memcpy(&a, f + k, sizeof a);
        std::memcpy(&b, f + k + 4, sizeof b);
        even |= (a & exponent) + one;
        odd |= (b & exponent) + one;
    }
    const Lanes4 both = even | odd;
    uint32_t carry = both[0] | both[1] | both[2] | both[3];
    // The up to seven floats left after the blocks of eight get the same test one by one.
    for (; k < n; ++k) {
        uint32_t bits;
        std::memcpy(&bits, f + k, sizeof bits);
        carry |= (bits & 0x7f800000u) + 0x00800000u;
    }
    return (carry & 0x80000000u) != 0;
}

// Every instance of every frame passes through here, so the instances are
// checked as one block, without an exit per instance: the floats of all of
// them (contiguous) for finiteness, then each instance's own rules.
bool instances_valid(const int32_t* i32, const float* f32, int32_t count) {
    if (count <= 0) return true;
    const float* floats = f32 + instance_f32(0);
    // Reads all instances as one array from instance 0, which holds only while the float records
    // lie back to back, kInstanceFloats apart.
    bool ok = !any_nonfinite(floats, static_cast<size_t>(count) * kInstanceFloats);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t* ints = i32 + instance_i32(i);
        const float* f = floats + static_cast<size_t>(kInstanceFloats) * i;
        const float w = f[kInstanceWidth], h = f[kInstanceHeight], sx = f[kInstanceSourceX],
                    sy = f[kInstanceSourceY], sw = f[kInstanceSourceWidth], sh = f[kInstanceSourceHeight];
        const bool ints_ok = (ints[kInstanceHandle] != 0) & (ints[kInstanceReserved] == 0);
        // Width and height must be above zero. The source sizes must be both zero or both
        // positive: 0 by 0 passes, 16 by 0 does not.
        const bool sizes_ok = (w > 0.0f) & (h > 0.0f) & (sx >= 0.0f) & (sy >= 0.0f) & (sw >= 0.0f) & (sh >= 0.0f) &
                              ((sw == 0.0f) == (sh == 0.0f));
        // Negative scales pass; only zero is refused, and -0.0 compares equal to zero.
        const bool scale_ok = (f[kInstanceScaleX] != 0.0f) & (f[kInstanceScaleY] != 0.0f);
        ok &= ints_ok & sizes_ok & scale_ok;
    }
    return ok;
}

bool text_valid(const int32_t* i32, int32_t text_bytes, int32_t k) {
    const int32_t* item = i32 + text_i32(k);
    const int32_t offset = item[kTextItemOffset], length = item[kTextItemLength];
    // The offset is tested first, so the subtraction is positive and cannot overflow. The strict
    // comparison leaves at least one byte of the text block after the span: with 10 bytes and
    // offset 4, length 5 passes and 6 fails.
    if (offset >= 0) return length >= 0 && offset < text_bytes && length < text_bytes - offset;
    // A negative offset is accepted only with length 0, so it refers to no bytes of the text
    // block. INT32_MIN is excluded; its negation does not fit in an int32_t.
    return offset != INT32_MIN && length == 0;
}

}  // namespace

const char* gfx_validation_name(int32_t code) {
    return known_failure(code) ? kFailures[code].name : "unknown_validation_failure";
}

const char* gfx_validation_stage(int32_t code) { return known_failure(code) ? kFailures[code].stage : "none"; }

// Returns the first failure found, and the order of checks matters: pointers before the header,
// the header before the counts, and the counts before any record is read, since they bound every
// later loop.
int32_t gfx_validate_frame(const int32_t* i32, const float* f32) {
    if (i32 == nullptr) return kGfxMissingI32;
    if (f32 == nullptr) return kGfxMissingF32;
    if (i32[kHeaderMagic] != kMagic) return kGfxInvalidMagic;
    const int32_t version = i32[kHeaderVersion];
    if (version != kVersion && version != kOldVersion) return kGfxUnsupportedVersion;

    const RawCounts c = raw_counts(i32);
    if (c.lines < 0 || c.instances < 0 || c.texts < 0 || c.text_bytes < 0 || c.rects < 0 || c.order < 0 ||
        c.clips < 0 || c.runs < 0) {
        return kGfxNegativeCount;
    }
    // Lines and rectangles share one limit. Testing the rectangles against what the lines leave
    // avoids adding two large counts, and the subtraction is sound because negatives were refused
    // and the lines checked first.
    if (c.lines > kMaxLinesAndRects || c.rects > kMaxLinesAndRects - c.lines || c.instances > kMaxInstances ||
        c.texts > kMaxTexts || c.text_bytes > kMaxTextBytes || c.clips > kMaxClips || c.runs > kMaxRuns ||
        c.order > kMaxOrder) {
        return kGfxExcessiveCount;
    }
    if (!runs_valid(i32, c)) return kGfxInvalidSpriteRun;
    if (!instances_valid(i32, f32, c.instances)) return kGfxInvalidSpriteInstance;
    for (int32_t k = 0; k < c.texts; ++k) {
        if (!text_valid(i32, c.text_bytes, k)) return kGfxInvalidTextSpan;
    }
    // Lines, runs, texts and rectangles (most entries, mixed in any order)
    // are checked against their counts from a table rather than by a switch,
    // whose jumps the processor cannot predict; clip entries keep the depth.
    static_assert(kKindLine == 1 && kKindRun == 2 && kKindText == 3 && kKindRect == 4 && kKindClipPush == 5 &&
                  kKindClipPop == 6);
    // Indexed by kind, which is why the assertion pins the values. Slot 0 is only filler, as kind
    // 0 falls through to the final refusal.
    const int32_t drawn_count[5] = {0, c.lines, c.runs, c.texts, c.rects};
    int32_t depth = 0;
    for (int32_t n = 0; n < c.order; ++n) {
        const int32_t entry = i32[order_i32(n)];
        // Must come before the split: division truncates toward zero, so a small negative entry
        // would give kind 0 and a negative index.
        if (entry < 0) return kGfxInvalidOrderReference;
        const int32_t kind = entry / kOrderKindScale;
        const int32_t index = entry % kOrderKindScale;
        if (kind >= kKindLine && kind <= kKindRect) {
            if (index >= drawn_count[kind]) return kGfxInvalidOrderReference;
        } else if (kind == kKindClipPush) {
            if (index >= c.clips || depth >= kMaxClipDepth) return kGfxInvalidOrderReference;
            ++depth;
        } else if (kind == kKindClipPop) {
            if (index != 0) return kGfxInvalidOrderReference;
            // A pop without an open push is a stack error, while a pop carrying an index is a bad
            // reference.
            if (depth == 0) return kGfxInvalidClipStack;
            --depth;
        } else {
            return kGfxInvalidOrderReference;
        }
    }
    // Pushes left open also fail: push, push, pop ends at depth 1. An empty order list ends at 0
    // and is valid.
    return depth != 0 ? kGfxInvalidClipStack : kGfxValid;
}

// Reports no failure: each count is forced into its range, so a negative one becomes 0. The lines
// are clamped before the rectangles, which get only the room left; if lines fill the shared limit,
// rectangles become 0.
GfxCounts gfx_clamp_counts(const int32_t* i32) {
    const RawCounts c = raw_counts(i32);
    GfxCounts out{};
    out.lines = clamp(c.lines, 0, kMaxLinesAndRects);
    out.rects = clamp(c.rects, 0, kMaxLinesAndRects - out.lines);
    out.instances = clamp(c.instances, 0, kMaxInstances);
    out.runs = clamp(c.runs, 0, kMaxRuns);
    out.texts = clamp(c.texts, 0, kMaxTexts);
    out.text_bytes = clamp(c.text_bytes, 0, kMaxTextBytes);
    out.clips = clamp(c.clips, 0, kMaxClips);
    out.order = clamp(c.order, 0, kMaxOrder);
    return out;
}

// Stricter than text_valid, as a negative offset is refused here even with length 0. True
// therefore means the offset and length can be used to read the text bytes.
bool gfx_text_span_valid(const int32_t* i32, const GfxCounts& counts, int32_t k) {
    const int32_t* item = i32 + text_i32(k);
    const int32_t offset = item[kTextItemOffset], length = item[kTextItemLength];
    return offset >= 0 && length >= 0 && offset < counts.text_bytes && length < counts.text_bytes - offset;
}

// ---- frame trace ----------------------------------------------------------------

namespace {

// Running 32-bit hash in which each step depends on the one before, so the same records in another
// order generally give another result. Changing a constant, a tag or the feeding order changes the
// traces of existing frames.
struct Trace {
    uint32_t h = 0xccf7ed9du;

    void tag(uint32_t t) { h = (h ^ t) * 0x502c3f11u; }
    void byte(uint8_t b) { h = (h ^ b) * 0x01000193u; }
    void word(uint32_t w) {
        // Feeds the low byte first by shifting, so the result does not depend on the host's byte
        // order: 0x01020304 goes in as 04, 03, 02, 01.
        for (int s = 0; s < 32; s += 8) byte(static_cast<uint8_t>(w >> s));
    }
    void i32s(const int32_t* p, int32_t n) {
        for (int32_t k = 0; k < n; ++k) word(static_cast<uint32_t>(p[k]));
    }
    void f32s(const float* p, int32_t n) {
        for (int32_t k = 0; k < n; ++k) {
            uint32_t bits;
            // Hashes the bit pattern and not the value, so 0.0 and -0.0 give different traces.
            std::memcpy(&bits, p + k, 4);
            word(bits);
        }
    }
};

void trace_run(Trace& t, const int32_t* i32, const float* f32, const GfxCounts& c, int32_t r) {
    const int32_t* run = i32 + run_i32(r);
    t.tag(10);
    // The record is hashed before its span is looked at, so a run with an unusable span still
    // affects the trace.
    t.i32s(run, kRunInts);
    const int32_t start = run[kRunFirst], count = run[kRunCount];
    if (start < 0 || count <= 0) return;
    // Stops at the instance count even if the run claims more: with 10 instances, start 8 and
    // count 5, only 8 and 9 are hashed. Comparing i - start avoids the overflow that start + count
    // could cause.
    for (int32_t i = start; i < c.instances && i - start < count; ++i) {
        t.tag(3);
        t.i32s(i32 + instance_i32(i), kInstanceInts);
        t.f32s(f32 + instance_f32(i), kInstanceFloats);
    }
}

void trace_text(Trace& t, const int32_t* i32, const float* f32, const uint8_t* u8, const GfxCounts& c, int32_t k) {
    const int32_t* item = i32 + text_i32(k);
    t.tag(item[kTextItemOffset] >= 0 ? 5 : 4);
    t.i32s(item, kTextInts);
    t.f32s(f32 + text_f32(k), kTextFloats);
    // The bytes are read only when the buffer exists and the span fits; otherwise the trace covers
    // just the item's record.
    if (u8 != nullptr && item[kTextItemLength] > 0 && gfx_text_span_valid(i32, c, k)) {
        for (int32_t b = 0; b < item[kTextItemLength]; ++b) t.byte(u8[item[kTextItemOffset] + b]);
    }
}

}  // namespace

// Reads i32 and f32 without a null test, and uses the counts as loop and index bounds, so they
// must fit the buffers. Tags go in ahead of the data, so a line and a rectangle with equal floats
// still hash differently.
uint32_t gfx_frame_trace(const int32_t* i32, const float* f32, const uint8_t* u8, const GfxCounts& c) {
    Trace t;
    const int32_t flags = i32[kHeaderFlags];
    if (flags & kFlagClear) {
        t.tag(1);
        t.f32s(f32 + kClearF32, 4);
    }
    // Without an order list, everything is hashed by kind: lines, rectangles, runs, then texts.
    // Clips enter the trace only through order entries.
    if (c.order == 0) {
        for (int32_t i = 0; i < c.lines; ++i) {
            t.tag(2);
            t.f32s(f32 + line_f32(i), kRecordFloats);
        }
        for (int32_t j = 0; j < c.rects; ++j) {
            t.tag(7);
            t.f32s(f32 + rect_f32(j), kRecordFloats);
        }
        for (int32_t r = 0; r < c.runs; ++r) trace_run(t, i32, f32, c, r);
        for (int32_t k = 0; k < c.texts; ++k) trace_text(t, i32, f32, u8, c, k);
    } else {
        // Only listed items count here, once per mention. Entries that validation would refuse for
        // their sign, kind or index are skipped, and clip depth is not tracked.
        for (int32_t n = 0; n < c.order; ++n) {
            const int32_t entry = i32[order_i32(n)];
            if (entry < 0) continue;
            const int32_t kind = entry / kOrderKindScale;
            const int32_t index = entry % kOrderKindScale;
            switch (kind) {
                case kKindLine:
                    if (index < c.lines) {
                        t.tag(2);
                        t.f32s(f32 + line_f32(index), kRecordFloats);
                    }
                    break;
                case kKindRun:
                    if (index < c.runs) trace_run(t, i32, f32, c, index);
                    break;
                case kKindText:
                    if (index < c.texts) trace_text(t, i32, f32, u8, c, index);
                    break;
                case kKindRect:
                    if (index < c.rects) {
                        t.tag(7);
                        t.f32s(f32 + rect_f32(index), kRecordFloats);
                    }
                    break;
                case kKindClipPush:
                    if (index < c.clips) {
                        t.tag(8);
                        t.f32s(f32 + clip_f32(index), kClipFloats);
                    }
                    break;
                case kKindClipPop:
                    if (index == 0) t.tag(9);
                    break;
                default:
                    break;
            }
        }
    }
    if (flags & kFlagComplete) t.tag(6);
    return t.h;
}
