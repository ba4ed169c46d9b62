// Checks a state layout descriptor before a replay trusts it.
#pragma once

#include <cstddef>

#include "kelvra_guest_abi.h"

inline constexpr unsigned long long kStateLayoutMaxBytes = 268435456ull;
inline constexpr unsigned long long kStateLayoutMaxEntries = 1000000ull;

// Width in bytes of a descriptor type name, or 0 for an unknown one.
size_t state_type_width(const char* type_name);

// True when the descriptor is well formed. Otherwise false, with the reason
// in `text` (failure code "invalid_state_descriptor").
bool state_layout_validate(const StateLayout* layout, char* text, size_t text_capacity);
