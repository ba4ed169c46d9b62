// The narrow interface between the host runtime and the guest program.
//
// This is the only host header the guest includes. It declares the host
// services the guest may call during its entries (slot access by name hash,
// text storage, sprite and font requests, text measurement, the fatal-fault
// exit), the guest's entry table, the shape of the state layout and
// snapshot operations that the guest build exports, and the layout of the
// render command buffer that the guest's writer fills and the host's
// validation and drawing read (contract version 8): its lanes, header
// slots, record regions and every field of every record, by name.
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
// Tells the host that the text stored under (folder, key), which the guest
// loaded, is not one it can use: the host keeps it by moving it aside
// before anything is saved over it. 2 when it was moved and the text saved
// before it now stands in its place (load again), 1 when it was moved and
// there is nothing before it, 0 when nothing was moved (nothing there, or
// it could not be moved: then nothing is saved over it this session).
// Nothing happens in a replay.
int32_t storage_reject_service(uint32_t folder_hash, uint32_t key_hash);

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

// ---- the render command buffer -----------------------------------------------------

// Where every record lives in the three lanes (gfx_cmd_i32, gfx_cmd_f32,
// gfx_cmd_u8), the header slots, the limits and the fields of each record.
namespace gfx_layout {

inline constexpr int32_t kMagic = 0x47584631;
inline constexpr int32_t kVersion = 8;
inline constexpr int32_t kOldVersion = 7;  // still accepted by the host

// Lane capacities: the element counts of the slots gfx_cmd_i32,
// gfx_cmd_f32 and gfx_cmd_u8 (the guest checks them against its slot table).
inline constexpr int32_t kI32Count = 67888;
inline constexpr int32_t kF32Count = 146564;
inline constexpr int32_t kU8Count = 65536;
// The host interface slots host_i32 and host_f32.
inline constexpr int32_t kHostI32Count = 768;
inline constexpr int32_t kHostF32Count = 64;

// Limits.
inline constexpr int32_t kMaxLinesAndRects = 10000;
inline constexpr int32_t kMaxInstances = 4096;
inline constexpr int32_t kMaxRuns = 4096;
inline constexpr int32_t kMaxTexts = 2048;
inline constexpr int32_t kMaxTextBytes = 65536;
inline constexpr int32_t kMaxTextLength = 1024;
inline constexpr int32_t kMaxClips = 256;
inline constexpr int32_t kMaxClipDepth = 256;
inline constexpr int32_t kMaxOrder = 16656;

// Header slots (i32 lane).
inline constexpr int32_t kHeaderMagic = 0;
inline constexpr int32_t kHeaderVersion = 1;
inline constexpr int32_t kHeaderFlags = 2;
inline constexpr int32_t kHeaderLines = 3;
inline constexpr int32_t kHeaderInstances = 4;
inline constexpr int32_t kHeaderLinesDropped = 5;
inline constexpr int32_t kHeaderInstancesDropped = 6;
inline constexpr int32_t kHeaderTexts = 7;
inline constexpr int32_t kHeaderTextsDropped = 8;
inline constexpr int32_t kHeaderTextBytes = 9;
inline constexpr int32_t kHeaderDisplayFirst = 10;  // 10..21, written by the host
inline constexpr int32_t kHeaderLogicalWidth = 10;
inline constexpr int32_t kHeaderLogicalHeight = 11;
inline constexpr int32_t kHeaderNativeWidth = 12;
inline constexpr int32_t kHeaderNativeHeight = 13;
inline constexpr int32_t kHeaderDrawableWidth = 14;
inline constexpr int32_t kHeaderDrawableHeight = 15;
inline constexpr int32_t kHeaderSafeX = 16;
inline constexpr int32_t kHeaderSafeY = 17;
inline constexpr int32_t kHeaderSafeWidth = 18;
inline constexpr int32_t kHeaderSafeHeight = 19;
inline constexpr int32_t kHeaderDisplayGeneration = 20;
inline constexpr int32_t kHeaderDensityGeneration = 21;
inline constexpr int32_t kHeaderOrder = 22;
inline constexpr int32_t kHeaderOrderDropped = 23;
inline constexpr int32_t kHeaderRects = 24;
inline constexpr int32_t kHeaderRectsDropped = 25;
inline constexpr int32_t kHeaderClips = 27;
inline constexpr int32_t kHeaderClipsDropped = 28;
inline constexpr int32_t kHeaderRuns = 29;
inline constexpr int32_t kHeaderRunsDropped = 30;

inline constexpr int32_t kFlagClear = 1;
inline constexpr int32_t kFlagComplete = 2;

// Record regions.
inline constexpr int32_t kInstanceI32 = 32;      // 3 per instance
inline constexpr int32_t kTextI32 = 12320;       // 3 per text item
inline constexpr int32_t kRunI32 = 18464;        // 8 per run
inline constexpr int32_t kOrderI32 = 51232;      // 1 per entry
inline constexpr int32_t kClearF32 = 0;          // r, g, b, a
inline constexpr int32_t kLineF32 = 4;           // line i at 4 + 8i
inline constexpr int32_t kRectF32 = 79996;       // rectangle j at 79996 - 8j
inline constexpr int32_t kInstanceF32 = 80004;   // 13 per instance
inline constexpr int32_t kTextF32 = 133252;      // 6 per text item
inline constexpr int32_t kClipF32 = 145540;      // 4 per clip

inline constexpr int32_t kInstanceInts = 3;
inline constexpr int32_t kInstanceFloats = 13;
inline constexpr int32_t kTextInts = 3;
inline constexpr int32_t kTextFloats = 6;
inline constexpr int32_t kRunInts = 8;
inline constexpr int32_t kRecordFloats = 8;  // lines and rectangles
inline constexpr int32_t kClipFloats = 4;

// Fields inside the records, by name.
// Clear colour (f32 at kClearF32) and the colour of lines, rectangles and texts.
inline constexpr int32_t kColourRed = 0;
inline constexpr int32_t kColourGreen = 1;
inline constexpr int32_t kColourBlue = 2;
inline constexpr int32_t kColourAlpha = 3;
// A line: from (x0, y0) to (x1, y1), then its colour.
inline constexpr int32_t kLineX0 = 0;
inline constexpr int32_t kLineY0 = 1;
inline constexpr int32_t kLineX1 = 2;
inline constexpr int32_t kLineY1 = 3;
inline constexpr int32_t kLineColour = 4;
// A rectangle: position and size, then its colour.
inline constexpr int32_t kRectX = 0;
inline constexpr int32_t kRectY = 1;
inline constexpr int32_t kRectWidth = 2;
inline constexpr int32_t kRectHeight = 3;
inline constexpr int32_t kRectColour = 4;
// A sprite instance, i32 part.
inline constexpr int32_t kInstanceHandle = 0;
inline constexpr int32_t kInstanceTint = 1;  // 0xRRGGBBAA
inline constexpr int32_t kInstanceReserved = 2;
// A sprite instance, f32 part.
inline constexpr int32_t kInstanceX = 0;
inline constexpr int32_t kInstanceY = 1;
inline constexpr int32_t kInstanceWidth = 2;
inline constexpr int32_t kInstanceHeight = 3;
inline constexpr int32_t kInstanceSourceX = 4;
inline constexpr int32_t kInstanceSourceY = 5;
inline constexpr int32_t kInstanceSourceWidth = 6;
inline constexpr int32_t kInstanceSourceHeight = 7;
inline constexpr int32_t kInstancePivotX = 8;
inline constexpr int32_t kInstancePivotY = 9;
inline constexpr int32_t kInstanceScaleX = 10;
inline constexpr int32_t kInstanceScaleY = 11;
inline constexpr int32_t kInstanceRotation = 12;  // degrees
// A text item, i32 part: font handle, first byte in the u8 lane, byte count.
inline constexpr int32_t kTextItemFont = 0;
inline constexpr int32_t kTextItemOffset = 1;
inline constexpr int32_t kTextItemLength = 2;
// A text item, f32 part: position, then its colour.
inline constexpr int32_t kTextItemX = 0;
inline constexpr int32_t kTextItemY = 1;
inline constexpr int32_t kTextItemColour = 2;
// A sprite run: first instance, instance count, clip (-1: none), then the
// fields that must be 0 in this version.
inline constexpr int32_t kRunFirst = 0;
inline constexpr int32_t kRunCount = 1;
inline constexpr int32_t kRunClip = 2;
inline constexpr int32_t kRunMaterial = 3;
inline constexpr int32_t kRunBlend = 4;
inline constexpr int32_t kRunFilter = 5;
inline constexpr int32_t kRunPass = 6;
inline constexpr int32_t kRunFlags = 7;
// A clip rectangle.
inline constexpr int32_t kClipX = 0;
inline constexpr int32_t kClipY = 1;
inline constexpr int32_t kClipWidth = 2;
inline constexpr int32_t kClipHeight = 3;

static_assert(kLineColour + kColourAlpha + 1 == kRecordFloats);
static_assert(kRectColour + kColourAlpha + 1 == kRecordFloats);
static_assert(kInstanceReserved + 1 == kInstanceInts);
static_assert(kInstanceRotation + 1 == kInstanceFloats);
static_assert(kTextItemLength + 1 == kTextInts);
static_assert(kTextItemColour + kColourAlpha + 1 == kTextFloats);
static_assert(kRunFlags + 1 == kRunInts);
static_assert(kClipHeight + 1 == kClipFloats);

// Order entries: kind * 16384 + index.
inline constexpr int32_t kOrderKindScale = 16384;
inline constexpr int32_t kKindLine = 1;
inline constexpr int32_t kKindRun = 2;
inline constexpr int32_t kKindText = 3;
inline constexpr int32_t kKindRect = 4;
inline constexpr int32_t kKindClipPush = 5;
inline constexpr int32_t kKindClipPop = 6;

constexpr int32_t instance_i32(int32_t i) { return kInstanceI32 + kInstanceInts * i; }
constexpr int32_t instance_f32(int32_t i) { return kInstanceF32 + kInstanceFloats * i; }
constexpr int32_t text_i32(int32_t k) { return kTextI32 + kTextInts * k; }
constexpr int32_t text_f32(int32_t k) { return kTextF32 + kTextFloats * k; }
constexpr int32_t run_i32(int32_t r) { return kRunI32 + kRunInts * r; }
constexpr int32_t order_i32(int32_t n) { return kOrderI32 + n; }
constexpr int32_t line_f32(int32_t i) { return kLineF32 + kRecordFloats * i; }
constexpr int32_t rect_f32(int32_t j) { return kRectF32 - kRecordFloats * j; }
constexpr int32_t clip_f32(int32_t c) { return kClipF32 + kClipFloats * c; }

static_assert(instance_i32(kMaxInstances) == kTextI32);
static_assert(text_i32(kMaxTexts) == kRunI32);
static_assert(run_i32(kMaxRuns) == kOrderI32);
static_assert(order_i32(kMaxOrder) == kI32Count);
static_assert(rect_f32(kMaxLinesAndRects - 1) == kLineF32);
static_assert(instance_f32(kMaxInstances) == kTextF32);
static_assert(text_f32(kMaxTexts) == kClipF32);
static_assert(clip_f32(kMaxClips) == kF32Count);
static_assert(kMaxOrder == kMaxLinesAndRects + kMaxInstances + kMaxTexts + kMaxClips + kMaxClipDepth);

}  // namespace gfx_layout

// ---- sound cues -----------------------------------------------------------------------
//
// The guest writes the sounds of each tick into the app.sound slots; the host
// reads them by name after the tick and plays them. A cue's kind names one
// effect; the continuous sounds are levels the host fades towards.
namespace sound_abi {

enum CueKind : int32_t {
    kCueNone = 0,
    kCuePop = 1,          // a bubble tapped
    kCueChime = 2,        // a bubble's hearts reached the counter
    kCuePurchase = 3,     // a floor, a gerbil or a toy bought
    kCueGoal = 4,         // a goal reached
    kCueRefill = 5,       // a seed dish or chew block full again
    kCueSqueak = 6,       // a gerbil picked
    kCueSheetOpen = 7,    // a sheet opened over the tower
    kCueSheetClose = 8,   // back to the tower
    kCueClick = 9,        // a setting changed (speed, music, sound back on)
    kCueKindCount = 10,
};

enum LoopKind : int32_t {
    kLoopWheel = 0,  // a wheel turning
    kLoopSand = 1,   // a gerbil dust bathing
    kLoopCount = 2,
};

inline constexpr int32_t kCueCapacity = 8;

}  // namespace sound_abi
