// Fonts for the headless verifier: the guest's font requests and text
// measurement answered from the font files through stb_truetype, with the
// same handles and the same widths, bit for bit, as the windowed host gives
// a headless replay (glyphs baked at twice the logical size).
#pragma once

#include <cstdint>

// Loads a font file for measuring: a handle as the windowed host numbers
// them, or 0 (bad size, unreadable or invalid file, no free slot).
int32_t verify_load_font(const char* path, int32_t logical_size);
// The width of a text in logical units; 0 for a bad handle or text.
float verify_measure_text(int32_t handle, const char* text);
// Whether the handle names a loaded font.
bool verify_font_loaded(int32_t handle);
// Releases every font.
void verify_fonts_reset();
