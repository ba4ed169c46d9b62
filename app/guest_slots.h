// Fixed-capacity collections and the checks that keep guest code honest.
//
// Every guest collection is a Slots<T, N, Id>: a plain array of N elements
// (its memory is exactly T[N], which is what the exported symbol names)
// whose indexing stops the program when the index is outside 0..N-1.
#pragma once

#include <cfloat>
#include <cstdint>

#include "kelvra_guest_abi.h"

// Replays compare floats bit for bit: every float expression must be
// evaluated in single precision.
static_assert(FLT_EVAL_METHOD == 0, "the guest needs single-precision float evaluation");

namespace kelvra {

// Stops the program: collection `slot_id` (its place in the slot table) was
// indexed with `index`.
[[noreturn]] void guest_index_fault(int32_t slot_id, int32_t index);

template <typename T, int32_t N, int32_t Id>
struct Slots {
    T v[N];

    static constexpr int32_t capacity = N;

    T& operator[](int32_t i) {
        if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(N)) guest_index_fault(Id, i);
        return v[i];
    }
    const T& operator[](int32_t i) const {
        if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(N)) guest_index_fault(Id, i);
        return v[i];
    }

    // Elements first .. first + count - 1 (count >= 1) with one check, for
    // code that writes a record field by field. It stops the program at the
    // index that indexing the elements one by one, in order, would stop at.
    T* span(int32_t first, int32_t count) {
        if (static_cast<uint32_t>(first) >= static_cast<uint32_t>(N)) guest_index_fault(Id, first);
        if (count > N - first) guest_index_fault(Id, N);
        return v + first;
    }
};

// Float to int by truncation; NaN or a value outside the int range stops the
// program instead of giving an unspecified result.
[[noreturn]] void guest_conversion_fault(float value);

inline int32_t to_i32(float value) {
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) guest_conversion_fault(value);
    return static_cast<int32_t>(value);
}

}  // namespace kelvra
