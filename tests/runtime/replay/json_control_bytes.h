// The one place where the replay reader is stricter than cJSON: a byte below
// 32 other than tab, LF and CR outside a string is refused by the reader and
// skipped as whitespace by cJSON. Tests that hold the reader against cJSON
// use this to tell the two apart.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether such a byte lies outside the strings of data[0, end).
inline bool json_control_outside_strings(const uint8_t* data, size_t end) {
    bool in_string = false;
    for (size_t i = 0; i < end; ++i) {
        const uint8_t c = data[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c < 32 && c != '\t' && c != '\n' && c != '\r') {
            return true;
        }
    }
    return false;
}
