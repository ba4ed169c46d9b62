// register_state: hands every slot and every literal text to the host's
// registry, in the generated order (scalars by path, collection fields by
// path and field, texts by signed hash).
#include "kelvra_guest_abi.h"
#include "state_table.h"

using kelvra::SlotType;

void kelvra_register_state() {
    for (int32_t i = 0; i < kelvra::kScalarSlotCount; ++i) {
        const kelvra::ScalarSlot& s = kelvra::kScalarSlots[i];
        if (s.type == SlotType::F32) {
            bind_f32_scalar(s.name_hash, static_cast<float*>(s.address));
        } else {
            bind_i32_scalar(s.name_hash, static_cast<int32_t*>(s.address));
        }
    }
    for (int32_t i = 0; i < kelvra::kCollectionSlotCount; ++i) {
        const kelvra::CollectionSlot& c = kelvra::kCollectionSlots[i];
        switch (c.type) {
            case SlotType::F32:
                bind_f32_collection(c.name_hash, c.field_hash, static_cast<float*>(c.data), c.count);
                break;
            case SlotType::U8:
                bind_u8_collection(c.name_hash, c.field_hash, static_cast<uint8_t*>(c.data), c.count);
                break;
            case SlotType::I32:
            case SlotType::Bool:
                bind_i32_collection(c.name_hash, c.field_hash, static_cast<int32_t*>(c.data), c.count);
                break;
        }
    }
    for (int32_t i = 0; i < kelvra::kTextLiteralCount; ++i) {
        register_string(kelvra::kTextLiterals[i].hash, kelvra::kTextLiterals[i].text);
    }
}
