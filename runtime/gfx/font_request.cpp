// The guest's font request and text measurement (see font_request.h).
#include "font_request.h"

#include <cstdlib>

#include "state_registry.h"

int32_t font_request_apply(uint32_t path_key, int32_t logical_size, FontLoadFn load) {
    char* path = text_copy(path_key);
    if (path == nullptr) return 0;
    const int32_t handle = load(path, logical_size);
    std::free(path);
    return handle;
}

float text_measure_apply(int32_t font, uint32_t text_key, TextMeasureFn measure) {
    // The interface measures short labels many times a frame: those are
    // copied onto the stack.
    char label[256];
    char* text = text_copy_with(text_key, label, sizeof label);
    if (text == nullptr) return 0.0f;
    const float width = measure(font, text);
    if (text != label) std::free(text);
    return width;
}
