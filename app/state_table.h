// The guest's description of its own slots, generated from the slot table:
// what register_state binds, what the snapshot copies and in which order.
#pragma once

#include <cstdint>

namespace kelvra {

enum class SlotType : uint8_t { I32, F32, Bool, U8 };

struct ScalarSlot {
    const char* path;
    uint32_t name_hash;
    SlotType type;
    bool host;  // a host interface slot, left out of the snapshot
    void* address;
};

struct CollectionSlot {
    const char* path;
    const char* field;
    uint32_t name_hash;
    uint32_t field_hash;  // 0 for a plain collection
    SlotType type;
    bool host;
    int32_t count;
    void* data;
};

struct TextLiteral {
    uint32_t hash;
    const char* text;
};

struct SnapshotEntry {
    SlotType type;
    uint32_t offset;
    uint32_t count;
    void* data;
};

extern const ScalarSlot kScalarSlots[];
extern const CollectionSlot kCollectionSlots[];
extern const TextLiteral kTextLiterals[];
extern const SnapshotEntry kSnapshotEntries[];

}  // namespace kelvra

namespace kelvra {
extern const int32_t kScalarSlotCount;
extern const int32_t kCollectionSlotCount;
extern const int32_t kTextLiteralCount;
extern const int32_t kSnapshotEntryCount;
extern const int32_t kSnapshotSize;
}  // namespace kelvra
