// The render command writer (see gfx.h). Counts are read from the header
// every time: the header is the one record of how far the frame has got.
#include "gfx.h"

#include <type_traits>

#include "kelvra_guest_abi.h"
#include "state_slots.h"

using namespace gfx_layout;

namespace {

// The contract's buffer sizes are the slot table's.
template <typename SlotArray>
constexpr int32_t capacity_of(const SlotArray&) {
    return std::remove_reference_t<SlotArray>::capacity;
}
static_assert(capacity_of(gfx_cmd_i32) == kI32Count, "gfx_cmd_i32 in the slot table and the contract differ");
static_assert(capacity_of(gfx_cmd_f32) == kF32Count, "gfx_cmd_f32 in the slot table and the contract differ");
static_assert(capacity_of(gfx_cmd_u8) == kU8Count, "gfx_cmd_u8 in the slot table and the contract differ");
static_assert(capacity_of(host_i32) == kHostI32Count, "host_i32 in the slot table and the contract differ");
static_assert(capacity_of(host_f32) == kHostF32Count, "host_f32 in the slot table and the contract differ");

constexpr int32_t kMaxToken = 2147483647;

int32_t header(int32_t slot) { return gfx_cmd_i32[slot]; }
void set_header(int32_t slot, int32_t value) { gfx_cmd_i32[slot] = value; }

// Drop counters wrap instead of overflowing; a frame never comes near.
void count_dropped(int32_t slot, int32_t amount) {
    const uint32_t sum = static_cast<uint32_t>(header(slot)) + static_cast<uint32_t>(amount);
    set_header(slot, static_cast<int32_t>(sum));
}

// Steps a counter through positive values: 0, 2147483647 and any negative value all give 1. Zero
// is therefore never handed out, which leaves it free to mean that no run is open.
int32_t next_after(int32_t value) { return value >= kMaxToken || value < 0 ? 1 : value + 1; }

bool run_open() { return gfx_sprite_writer_token != 0; }

// The test for a positive token stops a caller holding the 0 of a refused begin from matching the
// 0 stored while no run is open.
bool is_open_token(int32_t token) { return token > 0 && token == gfx_sprite_writer_token; }

void close_run() {
    gfx_sprite_writer_token = 0;
    gfx_sprite_writer_written = 0;
}

}  // namespace

void gfx_frame_reset() {
    gfx_sprite_writer_frame_generation = next_after(gfx_sprite_writer_frame_generation);
    gfx_sprite_writer_token = 0;
    set_header(kHeaderMagic, kMagic);
    set_header(kHeaderVersion, kVersion);
    // The three loops clear slots 2 to 9, 22 to 25 and 27 to 30. Slots 10 to 21 hold the host's
    // display values and must survive the reset. Old records stay in the lanes, since the zeroed
    // counts no longer cover them.
    for (int32_t s = kHeaderFlags; s <= kHeaderTextBytes; ++s) set_header(s, 0);
    for (int32_t s = kHeaderOrder; s <= kHeaderRectsDropped; ++s) set_header(s, 0);
    for (int32_t s = kHeaderClips; s <= kHeaderRunsDropped; ++s) set_header(s, 0);
}

void gfx_frame_begin() {
    // A second begin before finish does not restart the frame: it marks it invalid, and
    // gfx_frame_finish then throws it away.
    if (gfx_frame_construction_active != 0) {
        gfx_frame_construction_invalid = 1;
        return;
    }
    gfx_frame_reset();
    gfx_frame_construction_invalid = 0;
    gfx_frame_construction_active = 1;
}

int32_t gfx_frame_finish(int32_t status) {
    // A run still open counts as misuse, just like a nested begin. The reset leaves a header with
    // zero counts and no complete flag, and the caller's status goes back unchanged.
    if (gfx_frame_construction_active == 0 || gfx_frame_construction_invalid != 0 || status != 0 || run_open()) {
        gfx_frame_construction_active = 0;
        gfx_frame_reset();
        return status;
    }
    set_header(kHeaderFlags, header(kHeaderFlags) | kFlagComplete);
    gfx_frame_construction_active = 0;
    return 0;
}

void gfx_clear(float r, float g, float b, float a) {
    set_header(kHeaderFlags, header(kHeaderFlags) | kFlagClear);
    gfx_cmd_f32[kClearF32 + kColourRed] = r;
    gfx_cmd_f32[kClearF32 + kColourGreen] = g;
    gfx_cmd_f32[kClearF32 + kColourBlue] = b;
    gfx_cmd_f32[kClearF32 + kColourAlpha] = a;
}

int32_t gfx_order_append(int32_t kind, int32_t index) {
    const int32_t n = header(kHeaderOrder);
    if (n < 0 || n >= kMaxOrder) {
        count_dropped(kHeaderOrderDropped, 1);
        return 0;
    }
    // Kind and index share one integer: rectangle 5 becomes 4 * 16384 + 5 = 65541. The two stay
    // separable because the record limits, at most 10000, are below 16384.
    gfx_cmd_i32[order_i32(n)] = kind * kOrderKindScale + index;
    set_header(kHeaderOrder, n + 1);
    return 1;
}

void gfx_rect(float x, float y, float width, float height, float r, float g, float b, float a) {
    const int32_t j = header(kHeaderRects);
    const int32_t lines = header(kHeaderLines);
    if (j < 0 || lines < 0 || lines > kMaxLinesAndRects || j >= kMaxLinesAndRects - lines) {
        count_dropped(kHeaderRectsDropped, 1);
        return;
    }
    // The order entry is taken before the record is written, so a full order list leaves the
    // rectangle count untouched. Such a drop shows in both the order and the rectangle counters.
    if (gfx_order_append(kKindRect, j) == 0) {
        count_dropped(kHeaderRectsDropped, 1);
        return;
    }
    float* rect = gfx_cmd_f32.span(rect_f32(j), kRecordFloats);
    rect[kRectX] = x;
    rect[kRectY] = y;
    rect[kRectWidth] = width;
    rect[kRectHeight] = height;
    rect[kRectColour + kColourRed] = r;
    rect[kRectColour + kColourGreen] = g;
    rect[kRectColour + kColourBlue] = b;
    rect[kRectColour + kColourAlpha] = a;
    set_header(kHeaderRects, j + 1);
}

void gfx_text(int32_t font, uint32_t text, float x, float y, float r, float g, float b, float a) {
    const int32_t k = header(kHeaderTexts);
    if (k < 0 || k >= kMaxTexts) {
        count_dropped(kHeaderTextsDropped, 1);
        return;
    }
    int32_t n = text_measure(text, kTextLength);
    const int32_t capacity = text_measure(text, kTextMaxLength);
    // A positive capacity caps the measured length, so length 80 with capacity 64 yields 64 bytes;
    // zero or less imposes no cap.
    if (capacity > 0 && capacity < n) n = capacity;
    if (n < 0) n = 0;
    if (n > kMaxTextLength) n = kMaxTextLength;
    int32_t o = header(kHeaderTextBytes);
    if (o < 0) o = 0;
    // The extra byte is the terminating zero: at offset 65000 a text of 535 bytes fits exactly and
    // one of 536 is dropped. The 64-bit sum cannot overflow, whatever offset the header holds.
    if (static_cast<int64_t>(o) + n + 1 > kMaxTextBytes) {
        count_dropped(kHeaderTextsDropped, 1);
        return;
    }
    if (gfx_order_append(kKindText, k) == 0) {
        count_dropped(kHeaderTextsDropped, 1);
        return;
    }
    constexpr uint32_t kBytesLane = name_hash("gfx_cmd_u8");
    text_copy_into(kBytesLane, o, text, 0, n);
    gfx_cmd_u8[o + n] = 0;
    const int32_t ints = text_i32(k);
    gfx_cmd_i32[ints + kTextItemFont] = font;
    gfx_cmd_i32[ints + kTextItemOffset] = o;
    gfx_cmd_i32[ints + kTextItemLength] = n;
    const int32_t floats = text_f32(k);
    gfx_cmd_f32[floats + kTextItemX] = x;
    gfx_cmd_f32[floats + kTextItemY] = y;
    gfx_cmd_f32[floats + kTextItemColour + kColourRed] = r;
    gfx_cmd_f32[floats + kTextItemColour + kColourGreen] = g;
    gfx_cmd_f32[floats + kTextItemColour + kColourBlue] = b;
    gfx_cmd_f32[floats + kTextItemColour + kColourAlpha] = a;
    // The stored length leaves out the terminator but the running byte count includes it, so the
    // next text starts just past the zero.
    set_header(kHeaderTextBytes, o + n + 1);
    set_header(kHeaderTexts, k + 1);
}

int32_t gfx_sprite_run_begin(int32_t capacity, int32_t clip, int32_t material, int32_t blend, int32_t filter,
                             int32_t pass, int32_t flags) {
    const int32_t s = header(kHeaderInstances);
    const int32_t runs = header(kHeaderRuns);
    const int32_t order = header(kHeaderOrder);
    // Capacity is compared with the room left because adding it to s could overflow: with 4090
    // instances, 6 more are accepted and 7 refused. The options after clip must all be 0.
    const bool refused = capacity <= 0 || run_open() || s < 0 || s > kMaxInstances || capacity > kMaxInstances - s ||
                         runs < 0 || runs >= kMaxRuns || order < 0 || order >= kMaxOrder || clip < -1 ||
                         material != 0 || blend != 0 || filter != 0 || pass != 0 || flags != 0;
    if (refused) {
        if (capacity > 0) {
            count_dropped(kHeaderInstancesDropped, capacity);
            count_dropped(kHeaderRunsDropped, 1);
        }
        return 0;
    }
    // The last token issued is kept apart from the open one, so closing a run does not bring its
    // token round again at the next begin.
    gfx_sprite_writer_next_token = next_after(gfx_sprite_writer_next_token);
    gfx_sprite_writer_token = gfx_sprite_writer_next_token;
    gfx_sprite_writer_start = s;
    gfx_sprite_writer_capacity = capacity;
    gfx_sprite_writer_written = 0;
    gfx_sprite_writer_clip = clip;
    gfx_sprite_writer_material = material;
    gfx_sprite_writer_blend = blend;
    gfx_sprite_writer_filter = filter;
    gfx_sprite_writer_pass = pass;
    gfx_sprite_writer_flags = flags;
    return gfx_sprite_writer_token;
}

// Writes one instance into the open run and returns 1, or returns 0 with nothing written and the
// run still open. Rejected pushes touch no drop counter.
int32_t gfx_sprite_push(int32_t token, int32_t handle, int32_t tint, int32_t reserved, float x, float y, float width,
                        float height, float src_x, float src_y, float src_width, float src_height, float pivot_x,
                        float pivot_y, float scale_x, float scale_y, float rotation) {
    const int32_t written = gfx_sprite_writer_written;
    if (!is_open_token(token) || written < 0 || written >= gfx_sprite_writer_capacity) return 0;
    if (reserved != 0 || handle == 0 || width <= 0.0f || height <= 0.0f) return 0;
    if (src_x < 0.0f || src_y < 0.0f || src_width < 0.0f || src_height < 0.0f) return 0;
    if ((src_width == 0.0f) != (src_height == 0.0f)) return 0;
    if (scale_x == 0.0f || scale_y == 0.0f) return 0;
    const int32_t start = gfx_sprite_writer_start;
    if (start < 0 || start >= kMaxInstances || written >= kMaxInstances - start) return 0;
    const int32_t i = start + written;
    int32_t* ints = gfx_cmd_i32.span(instance_i32(i), kInstanceInts);
    ints[kInstanceHandle] = handle;
    ints[kInstanceTint] = tint;
    ints[kInstanceReserved] = reserved;
    float* floats = gfx_cmd_f32.span(instance_f32(i), kInstanceFloats);
    floats[kInstanceX] = x;
    floats[kInstanceY] = y;
    floats[kInstanceWidth] = width;
    floats[kInstanceHeight] = height;
    floats[kInstanceSourceX] = src_x;
    floats[kInstanceSourceY] = src_y;
    floats[kInstanceSourceWidth] = src_width;
    floats[kInstanceSourceHeight] = src_height;
    floats[kInstancePivotX] = pivot_x;
    floats[kInstancePivotY] = pivot_y;
    floats[kInstanceScaleX] = scale_x;
    floats[kInstanceScaleY] = scale_y;
    floats[kInstanceRotation] = rotation;
    gfx_sprite_writer_written = written + 1;
    return 1;
}

int32_t gfx_sprite_run_end(int32_t token, int32_t count) {
    // The count may be smaller than what was pushed: starting at 10 with 5 written, a count of 3
    // sets the header to 13, and the next run starts over the last two.
    if (!is_open_token(token) || count < 0 || count > gfx_sprite_writer_written) return 0;
    if (count == 0) {
        close_run();
        return 1;
    }
    const int32_t r = header(kHeaderRuns);
    const int32_t n = header(kHeaderOrder);
    // Checked again because rectangles and texts may have taken order entries since begin. On
    // failure the run stays open, so it must be cancelled or gfx_frame_finish discards the frame.
    if (r < 0 || r >= kMaxRuns || n < 0 || n >= kMaxOrder) return 0;
    const int32_t start = gfx_sprite_writer_start;
    int32_t* run = gfx_cmd_i32.span(run_i32(r), kRunInts);
    run[kRunFirst] = start;
    run[kRunCount] = count;
    run[kRunClip] = gfx_sprite_writer_clip;
    run[kRunMaterial] = gfx_sprite_writer_material;
    run[kRunBlend] = gfx_sprite_writer_blend;
    run[kRunFilter] = gfx_sprite_writer_filter;
    run[kRunPass] = gfx_sprite_writer_pass;
    run[kRunFlags] = gfx_sprite_writer_flags;
    // The run takes its place in the order here, so anything appended while it was open comes
    // before it.
    gfx_cmd_i32[order_i32(n)] = kKindRun * kOrderKindScale + r;
    set_header(kHeaderInstances, start + count);
    set_header(kHeaderRuns, r + 1);
    set_header(kHeaderOrder, n + 1);
    close_run();
    return 1;
}

int32_t gfx_sprite_run_cancel(int32_t token) {
    if (!is_open_token(token)) return 0;
    close_run();
    return 1;
}

void gfx_sprite(int32_t handle, float x, float y, float width, float height, float src_x, float src_y,
                float src_width, float src_height, float pivot_x, float pivot_y, float scale_x, float scale_y,
                float rotation, int32_t tint) {
    const int32_t token = gfx_sprite_run_begin(1, -1, 0, 0, 0, 0, 0);
    if (token == 0) return;
    if (gfx_sprite_push(token, handle, tint, 0, x, y, width, height, src_x, src_y, src_width, src_height, pivot_x,
                        pivot_y, scale_x, scale_y, rotation) != 0) {
        gfx_sprite_run_end(token, 1);
    } else {
        // Without the cancel the run would stay open, blocking later begins and making
        // gfx_frame_finish discard the frame.
        gfx_sprite_run_cancel(token);
    }
}
