// The elements in which two state snapshots differ, named as people read
// them: "app.sim.cx[2]: recorded 1300.5, replayed 1300.25".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kelvra_guest_abi.h"

// The name of one element: the path for a scalar, "path[i]" for an element
// of a plain collection and "path[i].field" for a record field.
std::string state_element_name(const StateLayoutEntry& entry, uint64_t index);

// One element's value as text: integers and bools plainly, floats with nine
// significant digits (so that different values never print alike: -0 and
// 0 differ, a NaN shows its bits).
std::string state_element_value(const StateLayoutEntry& entry, const uint8_t* element);

// Compares two snapshots of `layout` element by element in layout order.
// Returns the number of differing elements and appends a line for each of
// the first `max_lines` of them to `lines`.
uint64_t state_diff(const StateLayout& layout, const uint8_t* recorded, const uint8_t* replayed, size_t max_lines,
                    std::vector<std::string>* lines);
