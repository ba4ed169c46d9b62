// The interface's drawing helpers: palette colours, sprite-sheet cells,
// discs and icons, rounded and raised shapes, bars, and text and numbers.
// Everything here writes render commands in screen coordinates (logical
// pixels) and is called only in the draw pass (inside `render`).
#pragma once

#include <cstdint>

// The fourteen images of the resource set, in their loading order; a sheet
// argument below is one of these.
enum SheetId : int32_t {
    kSheetParts0 = 0,  // parts of coat 0 .. 5 are kSheetParts0 + look
    kSheetToys0 = 6,   // kinds 0..3
    kSheetToys1 = 7,   // kinds 4..7
    kSheetProps = 8,
    kSheetBedding = 9,
    kSheetDiscs = 10,
    kSheetIcons = 11,
    kSheetWalls = 12,
    kSheetRoof = 13,
    kSheetCount = 14,
};

// One loaded sheet as the drawing code needs it; all zero for an unknown id.
struct SheetView {
    int32_t sprite_ref;
    int32_t width;
    int32_t height;
    int32_t columns;
    int32_t rows;
    int32_t cell_width;
    int32_t cell_height;
};
SheetView sheet_view(int32_t sheet);

struct PaletteColour {
    float r;
    float g;
    float b;
};
// Entry i of the 20-colour palette; black outside 0..19.
PaletteColour palette_colour(int32_t index);

// Nominal line height of a font handle of the resource set (26 for others).
float font_nominal_size(int32_t font);

void fill_rect_palette(float x, float y, float w, float h, int32_t colour, float alpha);
// alpha is 0..255 (clamped).
void draw_sheet_cell(int32_t sheet, int32_t cell, float x, float y, float w, float h, int32_t alpha);
void draw_disc(float cx, float cy, float diameter, int32_t colour);
void draw_icon(int32_t icon, int32_t style, float cx, float cy, float size);
void draw_rounded_rect(float x, float y, float w, float h, float radius, int32_t colour);
void draw_raised_rect(float x, float y, float w, float h, float radius, int32_t colour, int32_t shadow);
// Returns the face's vertical offset: 4 when pressed, else 0.
float draw_raised_disc(float cx, float cy, float diameter, int32_t colour, int32_t shadow, int32_t pressed);
void draw_bar(float x, float y, float w, float h, float fraction, int32_t colour);

// `text` is the name hash of a registered text.
void draw_text(int32_t font, uint32_t text, float x, float y, int32_t colour);
void draw_text_in_box(int32_t font, uint32_t text, float x, float y, float w, float h, int32_t colour);
void draw_text_mid(int32_t font, uint32_t text, float x, float y, float h, int32_t colour);
int32_t digit_count(int32_t value);
float number_width(int32_t font, int32_t value);
// Returns the width drawn.
float draw_number(int32_t font, int32_t value, float x, float y, int32_t colour);
void draw_fraction(int32_t font, int32_t a, int32_t b, float x, float y, int32_t colour);
void draw_cost(int32_t font, int32_t value, float x, float y, float w, float h, int32_t colour);
