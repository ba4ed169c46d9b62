// Checking a TrueType file before stb_truetype sees it. stb_truetype trusts
// the font: its table directory, the offsets inside the tables and the glyph
// data are read without bounds, so a malformed or hostile file (and fonts
// can change under the running game) reads past its buffer or makes the
// baker write past its bitmap. The check follows every read the loader's use
// of stb_truetype makes (opening the font, its vertical metrics, and baking
// characters 32..126: character map, horizontal metrics, glyph locations,
// boxes and outlines, composite glyphs with their parts) and refuses the
// font unless each stays inside its table and the table inside the file.
#pragma once

#include <cstddef>

// The first characters and count the loader bakes.
inline constexpr int kFontCheckFirstChar = 32;
inline constexpr int kFontCheckCharCount = 95;

// Null when stb_truetype can take the bytes for the loader's use; otherwise
// a short reason ("table outside the file", ...).
const char* font_check(const unsigned char* bytes, size_t length);
