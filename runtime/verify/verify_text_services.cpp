// The guest's font requests and text measurement in the headless verifier,
// answered from the font table of verify_fonts.h.
#include "font_request.h"
#include "kelvra_guest_abi.h"
#include "verify_fonts.h"

int32_t gfx_request_font(uint32_t path_key, int32_t logical_size) {
    return font_request_apply(path_key, logical_size, verify_load_font);
}

float gfx_measure_text(int32_t font, uint32_t text_key) {
    return text_measure_apply(font, text_key, verify_measure_text);
}
