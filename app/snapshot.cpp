// The state snapshot: one flat little-endian image of every simulation slot,
// in layout order, with no padding. Writing and restoring walk the generated
// entry table, which addresses each slot directly.
#include <bit>
#include <cstring>

#include "kelvra_guest_abi.h"
#include "state_table.h"

// Copies the simulation slots to a byte image and back through one shared table of offsets, types
// and counts, so both directions agree on the layout. Each call returns the image size, or its
// negative when the buffer is refused. I32 and F32 slots are copied raw, so the byte order of the
// image is that of the machine, which this assert pins down.
static_assert(std::endian::native == std::endian::little, "the snapshot copies slots as little-endian bytes");

using kelvra::SlotType;

extern "C" {

__attribute__((visibility("default"), used)) int32_t kelvra_replay_state_snapshot_size(void) {
    return kelvra::kSnapshotSize;
}

__attribute__((visibility("default"), used)) int32_t kelvra_replay_state_snapshot_write(uint8_t* buffer,
                                                                                         size_t capacity) {
    const int32_t size = kelvra::kSnapshotSize;
    // Refused before any byte is written. A larger buffer is accepted, and its tail is left
    // untouched.
    if (buffer == nullptr || capacity < static_cast<size_t>(size)) return -size;
    for (int32_t e = 0; e < kelvra::kSnapshotEntryCount; ++e) {
        const kelvra::SnapshotEntry& entry = kelvra::kSnapshotEntries[e];
        uint8_t* out = buffer + entry.offset;
        switch (entry.type) {
            case SlotType::Bool: {
                const int32_t* slot = static_cast<const int32_t*>(entry.data);
                // A Bool slot takes four bytes in memory but one in the image: three of them fill
                // 3 bytes, where three I32 slots fill 12.
                for (uint32_t i = 0; i < entry.count; ++i) out[i] = slot[i] != 0 ? 1 : 0;
                break;
            }
            case SlotType::U8:
                std::memcpy(out, entry.data, entry.count);
                break;
            case SlotType::I32:
            case SlotType::F32:
                std::memcpy(out, entry.data, static_cast<size_t>(entry.count) * 4);
                break;
        }
    }
    return size;
}

__attribute__((visibility("default"), used)) int32_t kelvra_replay_state_snapshot_restore(const uint8_t* buffer,
                                                                                           size_t length) {
    const int32_t size = kelvra::kSnapshotSize;
    // Unlike writing, restoring demands the exact length, and a refusal leaves every slot as it
    // was.
    if (buffer == nullptr || length != static_cast<size_t>(size)) return -size;
    for (int32_t e = 0; e < kelvra::kSnapshotEntryCount; ++e) {
        const kelvra::SnapshotEntry& entry = kelvra::kSnapshotEntries[e];
        const uint8_t* in = buffer + entry.offset;
        switch (entry.type) {
            case SlotType::Bool: {
                int32_t* slot = static_cast<int32_t*>(entry.data);
                // Widens each byte back to a full slot, so any nonzero value returns as 1.
                for (uint32_t i = 0; i < entry.count; ++i) slot[i] = in[i] != 0 ? 1 : 0;
                break;
            }
            case SlotType::U8:
                std::memcpy(entry.data, in, entry.count);
                break;
            case SlotType::I32:
            case SlotType::F32:
                std::memcpy(entry.data, in, static_cast<size_t>(entry.count) * 4);
                break;
        }
    }
    return size;
}

}  // extern "C"
