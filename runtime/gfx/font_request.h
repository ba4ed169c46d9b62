// The guest's font request and text measurement, answered the same way by
// the windowed host and the headless verifier: the path or text is read from
// the guest's text slot or registered text, then handed to the caller's
// loader or measurer.
#pragma once

#include <cstdint>

using FontLoadFn = int32_t (*)(const char* path, int32_t logical_size);
using TextMeasureFn = float (*)(int32_t font, const char* text);

// The loaded font's handle, or 0 when the path cannot be read or the load fails.
int32_t font_request_apply(uint32_t path_key, int32_t logical_size, FontLoadFn load);

// The text's width in the font, or 0 when the text cannot be read.
float text_measure_apply(int32_t font, uint32_t text_key, TextMeasureFn measure);
