/*
 * Turns shapes, icons, bars and text into gfx calls: sheet cells become sprites, flat fills become
 * rectangles and strings become text commands. Round shapes combine cells of the disc sheet, found
 * through sheet_view, with palette-coloured rectangles. Text is centred by the nominal font size,
 * and numbers are drawn digit by digit from fixed texts. Sheet sizes and font handles are read
 * from the app::res slots on each call, so nothing is remembered here between calls. Layered
 * shapes depend on call order: the shadow or track goes first and the face over it.
 */
#include "ui/ui_draw.h"

#include "gfx.h"
#include "kelvra_guest_abi.h"
#include "guest_math.h"
#include "state_slots.h"

namespace {

// The order matters beyond this table: a colour index also serves as the cell number in the disc
// sheet, and draw_rounded_rect mixes both, so corners and body match only while the two agree.
constexpr PaletteColour kPalette[20] = {
    {1.0f, 0.9647f, 0.8863f},    {1.0f, 1.0f, 1.0f},          {0.2314f, 0.1647f, 0.149f},
    {0.4863f, 0.4f, 0.3529f},    {0.949f, 0.3333f, 0.3529f},  {1.0f, 0.7882f, 0.2353f},
    {0.2314f, 0.5608f, 0.8784f}, {0.2471f, 0.6824f, 0.3529f}, {0.5412f, 0.3725f, 0.8392f},
    {1.0f, 0.8627f, 0.7373f},    {0.9255f, 0.8627f, 0.7529f}, {0.7882f, 0.5529f, 0.3333f},
    {0.4941f, 0.3176f, 0.1882f}, {1.0f, 0.5608f, 0.6706f},    {1.0f, 0.3098f, 0.4275f},
    {0.1686f, 0.1333f, 0.2f},    {1.0f, 0.9451f, 0.7608f},    {0.8353f, 0.9451f, 0.8471f},
    {0.8471f, 0.7804f, 0.651f},  {0.7882f, 0.6549f, 0.4863f},
};

// Indexed by digit value, which lets draw_number show any number without building a string at run
// time.
constexpr uint32_t kDigitText[10] = {name_hash("0"), name_hash("1"), name_hash("2"), name_hash("3"),
                                     name_hash("4"), name_hash("5"), name_hash("6"), name_hash("7"),
                                     name_hash("8"), name_hash("9")};
constexpr uint32_t kSlashText = name_hash("/");

constexpr int32_t kIconHeart = 0;
constexpr int32_t kIconStyleCost = 2;

SheetView scalar_sheet(int32_t ref, int32_t width, int32_t height, int32_t columns, int32_t rows, int32_t cw,
                       int32_t ch) {
    return {ref, width, height, columns, rows, cw, ch};
}

}  // namespace

SheetView sheet_view(int32_t sheet) {
    namespace res = app::res;
    if (sheet >= kSheetParts0 && sheet < kSheetParts0 + 6) {
        const int32_t i = sheet - kSheetParts0;
        namespace p = res::part_sheets;
        return {p::sprite_ref[i], p::width[i],        p::height[i],     p::columns[i],
                p::rows[i],       p::cell_width[i], p::cell_height[i]};
    }
    if (sheet == kSheetToys0 || sheet == kSheetToys1) {
        const int32_t i = sheet - kSheetToys0;
        namespace t = res::toy_sheets;
        return {t::sprite_ref[i], t::width[i],        t::height[i],     t::columns[i],
                t::rows[i],       t::cell_width[i], t::cell_height[i]};
    }
    switch (sheet) {
        case kSheetProps:
            return scalar_sheet(res::props::sprite_ref, res::props::width, res::props::height, res::props::columns,
                                res::props::rows, res::props::cell_width, res::props::cell_height);
        case kSheetBedding:
            return scalar_sheet(res::bedding::sprite_ref, res::bedding::width, res::bedding::height,
                                res::bedding::columns, res::bedding::rows, res::bedding::cell_width,
                                res::bedding::cell_height);
        case kSheetDiscs:
            return scalar_sheet(res::discs::sprite_ref, res::discs::width, res::discs::height, res::discs::columns,
                                res::discs::rows, res::discs::cell_width, res::discs::cell_height);
        case kSheetIcons:
            return scalar_sheet(res::icons::sprite_ref, res::icons::width, res::icons::height, res::icons::columns,
                                res::icons::rows, res::icons::cell_width, res::icons::cell_height);
        case kSheetWalls:
            return scalar_sheet(res::walls::sprite_ref, res::walls::width, res::walls::height, res::walls::columns,
                                res::walls::rows, res::walls::cell_width, res::walls::cell_height);
        case kSheetRoof:
            return scalar_sheet(res::roof::sprite_ref, res::roof::width, res::roof::height, res::roof::columns,
                                res::roof::rows, res::roof::cell_width, res::roof::cell_height);
        default:
            // The zero sprite_ref and sizes make draw_sheet_cell return before it divides by the
            // column count.
            return {0, 0, 0, 0, 0, 0, 0};
    }
}

PaletteColour palette_colour(int32_t index) {
    if (index < 0 || index > 19) return {0.0f, 0.0f, 0.0f};
    return kPalette[index];
}

float font_nominal_size(int32_t font) {
    // A zero handle skips the comparisons, so it cannot match a font slot that is itself still
    // zero.
    if (font != 0) {
        if (font == app::res::font_title) return 64.0f;
        if (font == app::res::font_head) return 46.0f;
        if (font == app::res::font_label) return 36.0f;
        if (font == app::res::font_body) return 32.0f;
        if (font == app::res::font_small) return 26.0f;
    }
    return 26.0f;
}

void fill_rect_palette(float x, float y, float w, float h, int32_t colour, float alpha) {
    if (w <= 0.0f || h <= 0.0f) return;
    const PaletteColour c = palette_colour(colour);
    gfx_rect(x, y, w, h, c.r, c.g, c.b, alpha);
}

void draw_sheet_cell(int32_t sheet, int32_t cell, float x, float y, float w, float h, int32_t alpha) {
    const SheetView s = sheet_view(sheet);
    if (s.sprite_ref <= 0 || s.columns <= 0 || s.rows <= 0 || s.cell_width <= 0 || s.cell_height <= 0) return;
    // Written as a negated comparison so that a NaN size is turned away too.
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    // Multiplied in 64 bits, since two large int32 counts could overflow before the range check on
    // `cell`.
    const int64_t cells = static_cast<int64_t>(s.columns) * s.rows;
    if (cells > INT32_MAX) return;
    if (cell < 0 || cell >= cells) return;
    const int32_t a = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
    // Cells are numbered row by row: with 8 columns of 256 x 256 cells, cell 19 is column 3 of row
    // 2, so its source starts at (768, 512).
    const float src_x = static_cast<float>((cell % s.columns) * s.cell_width);
    const float src_y = static_cast<float>((cell / s.columns) * s.cell_height);
    // The pivot is the middle of the target. a - 256 keeps alpha in the low byte with all higher
    // bits set: 255 becomes -1 and 0 becomes -256.
    gfx_sprite(s.sprite_ref, x, y, w, h, src_x, src_y, static_cast<float>(s.cell_width),
               static_cast<float>(s.cell_height), w / 2.0f, h / 2.0f, 1.0f, 1.0f, 0.0f, a - 256);
}

void draw_disc(float cx, float cy, float diameter, int32_t colour) {
    draw_sheet_cell(kSheetDiscs, colour, cx - diameter / 2.0f, cy - diameter / 2.0f, diameter, diameter, 255);
}

void draw_icon(int32_t icon, int32_t style, float cx, float cy, float size) {
    // Each style is a block of 16 cells, so icon 0 in style 2 is cell 32.
    draw_sheet_cell(kSheetIcons, icon + 16 * style, cx - size / 2.0f, cy - size / 2.0f, size, size, 255);
}

void draw_rounded_rect(float x, float y, float w, float h, float radius, int32_t colour) {
    // The radius is held to half the shorter side so that the corner discs fit: 100 x 60 with
    // radius 40 gets r = 30 and d = 60, which leaves a middle 40 wide and no side strips.
    const float r = math_min(radius, math_min(w, h) / 2.0f);
    const float d = 2.0f * r;
    draw_sheet_cell(kSheetDiscs, colour, x, y, d, d, 255);
    draw_sheet_cell(kSheetDiscs, colour, x + w - d, y, d, d, 255);
    draw_sheet_cell(kSheetDiscs, colour, x, y + h - d, d, d, 255);
    draw_sheet_cell(kSheetDiscs, colour, x + w - d, y + h - d, d, d, 255);
    fill_rect_palette(x + r, y, w - d, h, colour, 1.0f);
    // The side strips are one pixel wider than the radius and overlap the middle, which keeps a
    // seam from showing at fractional positions; the fill is opaque, so the overlap is invisible.
    fill_rect_palette(x, y + r, r + 1.0f, h - d, colour, 1.0f);
    fill_rect_palette(x + w - r - 1.0f, y + r, r + 1.0f, h - d, colour, 1.0f);
}

void draw_raised_rect(float x, float y, float w, float h, float radius, int32_t colour, int32_t shadow) {
    // The shadow is drawn first and reaches 6 below the rectangle, so a layout has to leave h + 6
    // of height.
    draw_rounded_rect(x, y + 6.0f, w, h, radius, shadow);
    draw_rounded_rect(x, y, w, h, radius, colour);
}

float draw_raised_disc(float cx, float cy, float diameter, int32_t colour, int32_t shadow, int32_t pressed) {
    // A pressed face sinks 4 of the 6 pixels towards its fixed shadow. The offset is returned so
    // that the caller can move the face's content with it.
    const float offset = pressed != 0 ? 4.0f : 0.0f;
    draw_disc(cx, cy + 6.0f, diameter, shadow);
    draw_disc(cx, cy + offset, diameter, colour);
    return offset;
}

void draw_bar(float x, float y, float w, float h, float fraction, int32_t colour) {
    draw_rounded_rect(x, y, w, h, h / 2.0f, 18);
    const float f = math_clamp(fraction, 0.0f, 1.0f);
    // The fill is at least h wide so that its ends stay round: a 200 x 20 bar at 0.05 would be 10
    // wide but is drawn 20 wide. At 0 only the track shows.
    if (f > 0.0f) draw_rounded_rect(x, y, math_max(h, w * f), h, h / 2.0f, colour);
}

void draw_text(int32_t font, uint32_t text, float x, float y, int32_t colour) {
    const PaletteColour c = palette_colour(colour);
    gfx_text(font, text, x, y, c.r, c.g, c.b, 1.0f);
}

void draw_text_in_box(int32_t font, uint32_t text, float x, float y, float w, float h, int32_t colour) {
    const float tw = gfx_measure_text(font, text);
    // Text wider than the box gives a negative margin and sticks out equally on both sides.
    // Vertically, a font of nominal size 36 in a box 40 high starts 2 below its top.
    draw_text(font, text, x + (w - tw) / 2.0f, y + (h - font_nominal_size(font)) / 2.0f, colour);
}

void draw_text_mid(int32_t font, uint32_t text, float x, float y, float h, int32_t colour) {
    draw_text(font, text, x, y + (h - font_nominal_size(font)) / 2.0f, colour);
}

int32_t digit_count(int32_t value) {
    // |value| without overflow: INT32_MIN has the same number of digits as INT32_MAX.
    int32_t v = value < 0 ? (value == INT32_MIN ? INT32_MAX : -value) : value;
    int32_t n = 1;
    // Zero counts as one digit because n starts at 1, and ten digits are enough for any int32
    // value.
    while (v > 9 && n < 10) {
        v /= 10;
        n += 1;
    }
    return n;
}

float number_width(int32_t font, int32_t value) {
    // Uses the same advance per digit as draw_number, so for values from 0 up this is the width
    // that function will return.
    return gfx_measure_text(font, kDigitText[0]) * static_cast<float>(digit_count(value));
}

float draw_number(int32_t font, int32_t value, float x, float y, int32_t colour) {
    // Counters never go below zero; a negative value is drawn as 0.
    const int32_t v = value < 0 ? 0 : value;
    const int32_t n = digit_count(v);
    // Every digit advances by the width of "0", so a changing counter keeps its width until it
    // gains or loses a digit.
    const float advance = gfx_measure_text(font, kDigitText[0]);
    int32_t divisor = 1;
    // Builds the power of ten of the leading digit, at most 1000000000, which still fits. For 305
    // it is 100, and the loop below then draws 3, 0 and 5 from the left.
    for (int32_t i = 1; i < n; ++i) divisor *= 10;
    float cx = x;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t digit = (v / divisor) % 10;
        draw_text(font, kDigitText[digit], cx, y, colour);
        cx += advance;
        divisor /= 10;
    }
    return advance * static_cast<float>(n);
}

void draw_fraction(int32_t font, int32_t a, int32_t b, float x, float y, int32_t colour) {
    // The returned width places the slash, and the slash's measured width places the second
    // number.
    float cx = x + draw_number(font, a, x, y, colour);
    draw_text(font, kSlashText, cx, y, colour);
    cx += gfx_measure_text(font, kSlashText);
    draw_number(font, b, cx, y, colour);
}

void draw_cost(int32_t font, int32_t value, float x, float y, float w, float h, int32_t colour) {
    const float s = font_nominal_size(font);
    // The heart's slot, a gap of 6 and the digits are centred as one group. With size 36 and
    // digits 20 wide, 250 takes 36 + 6 + 60 = 102, so a box 200 wide leaves 49 on each side.
    const float total = s + 6.0f + number_width(font, value);
    const float left = x + (w - total) / 2.0f;
    // Drawn at 1.1 times its slot, the icon's cell extends past the slot by a twentieth of the
    // font size on each side; the centring leaves that out.
    draw_icon(kIconHeart, kIconStyleCost, left + s / 2.0f, y + h / 2.0f, 1.1f * s);
    draw_number(font, value, left + s + 6.0f, y + (h - s) / 2.0f, colour);
}
