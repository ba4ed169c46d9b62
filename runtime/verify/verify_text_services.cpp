// The guest's font requests and text measurement in the headless verifier,
// answered from the font table of verify_fonts.h.
#include <cstdlib>

#include "kelvra_guest_abi.h"
#include "state_registry.h"
#include "verify_fonts.h"

int32_t gfx_request_font(uint32_t path_key, int32_t logical_size) {
    char* path = text_copy(path_key);
    if (path == nullptr) return 0;
    const int32_t handle = verify_load_font(path, logical_size);
    std::free(path);
    return handle;
}

float gfx_measure_text(int32_t font, uint32_t text_key) {
    char* text = text_copy(text_key);
    if (text == nullptr) return 0.0f;
    const float width = verify_measure_text(font, text);
    std::free(text);
    return width;
}
