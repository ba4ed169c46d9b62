// Every app.frame slot is written through the registry by the hash of its
// full dotted name, so the unpack reaches exactly the slots that are
// registered under those names.
#include "frame_unpack.h"

#include "guest_slots.h"
#include "state_slots.h"

namespace {

// Ties the hash of one integer slot to its index in host_i32. is_bool marks the lanes that are
// reduced to 0 or 1 on the way through.
struct ScalarLane {
    uint32_t hash;
    int32_t lane;
    bool is_bool;
};

// These lanes stay below 32, where the key lanes begin. A new entry must keep that bound, or it
// would read a key as a scalar.
constexpr ScalarLane kIntLanes[] = {
    {name_hash("app.frame.time_ms"), 0, false},
    {name_hash("app.frame.pointer_count"), 7, false},
    {name_hash("app.frame.dropped_pointer_count"), 8, false},
    {name_hash("app.frame.quit_requested"), 9, true},
    {name_hash("app.frame.tick_index"), 10, false},
    {name_hash("app.frame.display.resized"), 11, true},
    {name_hash("app.frame.display.screen_width_px"), 12, false},
    {name_hash("app.frame.display.screen_height_px"), 13, false},
    {name_hash("app.frame.version"), 14, false},
    {name_hash("app.frame.flags"), 15, false},
    {name_hash("app.frame.tick_hz"), 16, false},
    {name_hash("app.frame.window_focused"), 17, true},
    {name_hash("app.frame.window_minimized"), 18, true},
    {name_hash("app.frame.time_us"), 19, false},
    {name_hash("app.frame.display.native_width_px"), 22, false},
    {name_hash("app.frame.display.native_height_px"), 23, false},
    {name_hash("app.frame.display.drawable_width_px"), 24, false},
    {name_hash("app.frame.display.drawable_height_px"), 25, false},
    {name_hash("app.frame.display.generation"), 30, false},
    {name_hash("app.frame.display.density_generation"), 31, false},
};

// The same pairing for host_f32, whose values are copied unchanged.
struct FloatLane {
    uint32_t hash;
    int32_t lane;
};

// The scalars begin at lane 48 because the pointer floats fill lanes 0 to 47: 8 records of 6
// fields.
constexpr FloatLane kFloatLanes[] = {
    {name_hash("app.frame.display.content_scale"), 48},    {name_hash("app.frame.display.raster_scale"), 49},
    {name_hash("app.frame.display.logical_width"), 50},    {name_hash("app.frame.display.logical_height"), 51},
    {name_hash("app.frame.display.safe_x"), 52},           {name_hash("app.frame.display.safe_y"), 53},
    {name_hash("app.frame.display.safe_width"), 54},       {name_hash("app.frame.display.safe_height"), 55},
    {name_hash("app.frame.display.available_width"), 56},  {name_hash("app.frame.display.available_height"), 57},
    {name_hash("app.frame.wheel_x"), 58},                  {name_hash("app.frame.wheel_y"), 59},
};

constexpr uint32_t kPointerCountHash = name_hash("app.frame.pointer_count");
constexpr uint32_t kKeysHash = name_hash("app.frame.keys");
constexpr uint32_t kPointersHash = name_hash("app.frame.pointers");
// The integer blocks adjoin: keys take lanes 32 to 543, so the pointer records begin at 32 + 512 =
// 544. Changing one of these constants moves the others.
constexpr int32_t kKeyLanes = 512;
constexpr int32_t kFirstKeyLane = 32;
constexpr int32_t kFirstPointerLane = 544;
constexpr int32_t kPointerRecords = 8;
constexpr int32_t kPointerFloatFields = 6;

// The position in this table is also the field's offset inside a record of four integers, so the
// order must match the host's layout and the bool flags below.
constexpr uint32_t kPointerIntFields[4] = {name_hash("id"), name_hash("is_down"), name_hash("went_down"),
                                           name_hash("went_up")};
constexpr bool kPointerIntIsBool[4] = {false, true, true, true};
// Here too the index is the offset within a record, this time of six floats.
constexpr uint32_t kPointerFloatFieldHashes[kPointerFloatFields] = {
    name_hash("x_logical"), name_hash("y_logical"),    name_hash("dx_logical"),
    name_hash("dy_logical"), name_hash("x_normalized"), name_hash("y_normalized")};

}  // namespace

void frame_unpack() {
    for (const ScalarLane& s : kIntLanes) {
        const int32_t v = host_i32[s.lane];
        // Flags may arrive as any non-zero value; 256 is written as 1, while a plain lane keeps
        // its number.
        write_i32_scalar(s.hash, s.is_bool ? (v != 0 ? 1 : 0) : v);
        // The count is held to the eight records copied below: -1 ends as 0 and 12 ends as 8. The
        // second write replaces the raw value just stored.
        if (s.hash == kPointerCountHash) {
            if (v < 0) write_i32_scalar(s.hash, 0);
            if (v > kPointerRecords) write_i32_scalar(s.hash, kPointerRecords);
        }
    }
    for (const FloatLane& f : kFloatLanes) write_f32_scalar(f.hash, host_f32[f.lane]);
    // Keys are passed with 0 where pointer writes give a field hash, and their values are not
    // reduced to 0 or 1.
    for (int32_t k = 0; k < kKeyLanes; ++k) write_int_element(kKeysHash, 0, k, host_i32[kFirstKeyLane + k]);
    // Field by field, so that consecutive writes go to the same record (the
    // registry answers a write to the record written last without a lookup).
    for (int32_t f = 0; f < 4; ++f) {
        for (int32_t p = 0; p < kPointerRecords; ++p) {
            // Record p starts at 544 + 4 * p, so went_down (f = 2) of pointer 3 is lane 558. All
            // eight records are copied, whatever the pointer count.
            const int32_t v = host_i32[kFirstPointerLane + 4 * p + f];
            write_int_element(kPointersHash, kPointerIntFields[f], p, kPointerIntIsBool[f] ? (v != 0 ? 1 : 0) : v);
        }
    }
    for (int32_t f = 0; f < kPointerFloatFields; ++f) {
        for (int32_t p = 0; p < kPointerRecords; ++p) {
            // Pointer 7 with f = 5 reads lane 47, the last one before the float scalars.
            write_f32_element(kPointersHash, kPointerFloatFieldHashes[f], p, host_f32[kPointerFloatFields * p + f]);
        }
    }
}
