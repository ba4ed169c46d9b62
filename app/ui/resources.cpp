/*
 * Requests the fonts and images and records how each image is cut into cells. resources_load walks
 * the kSheets table in order and hands each row to sheet_load, which checks the grid, asks for the
 * image at the grid's full pixel size and then stores the grid through write_field. The first
 * image that fails ends the walk, so app.res.ready stays 0; font results play no part in it.
 */
#include "ui/resources.h"

#include "kelvra_guest_abi.h"
#include "state_slots.h"

namespace res = app::res;

namespace {

constexpr int32_t kIntMax = 2147483647;

// a x b would not fit a 32-bit signed integer (both positive).
bool product_overflows(int32_t a, int32_t b) { return a > kIntMax / b; }

constexpr uint32_t kLilita = kelvra::text("assets/fonts/LilitaOne-Regular.ttf");
constexpr uint32_t kVarela = kelvra::text("assets/fonts/VarelaRound-Regular.ttf");

// One row of the image table. A parts sheet of 10 x 4 cells of 192 is requested at 1920 by 768
// pixels.
struct SheetSpec {
    uint32_t record;
    int32_t index;
    int32_t count;
    uint32_t path;
    int32_t columns;
    int32_t rows;
    int32_t cell_width;
    int32_t cell_height;
};

constexpr uint32_t kParts = name_hash("app.res.part_sheets");
constexpr uint32_t kToys = name_hash("app.res.toy_sheets");

// The fourteen images in loading order.
constexpr SheetSpec kSheets[14] = {
    {kParts, 0, 6, kelvra::text("assets/parts_0.png"), 10, 4, 192, 192},
    {kParts, 1, 6, kelvra::text("assets/parts_1.png"), 10, 4, 192, 192},
    {kParts, 2, 6, kelvra::text("assets/parts_2.png"), 10, 4, 192, 192},
    {kParts, 3, 6, kelvra::text("assets/parts_3.png"), 10, 4, 192, 192},
    {kParts, 4, 6, kelvra::text("assets/parts_4.png"), 10, 4, 192, 192},
    {kParts, 5, 6, kelvra::text("assets/parts_5.png"), 10, 4, 192, 192},
    {kToys, 0, 2, kelvra::text("assets/toys_0.png"), 8, 6, 256, 256},
    {kToys, 1, 2, kelvra::text("assets/toys_1.png"), 8, 6, 256, 256},
    {name_hash("app.res.props"), -1, 1, kelvra::text("assets/rig_props.png"), 1, 1, 640, 340},
    {name_hash("app.res.bedding"), -1, 1, kelvra::text("assets/bedding.png"), 1, 1, 256, 256},
    {name_hash("app.res.discs"), -1, 1, kelvra::text("assets/ui/discs.svg"), 10, 2, 128, 128},
    {name_hash("app.res.icons"), -1, 1, kelvra::text("assets/ui/icons.svg"), 8, 6, 128, 128},
    {name_hash("app.res.walls"), -1, 1, kelvra::text("assets/ui/walls.svg"), 8, 1, 256, 256},
    {name_hash("app.res.roof"), -1, 1, kelvra::text("assets/ui/roof.svg"), 1, 1, 1024, 256},
};

// Writes one int field of the record: of element `index` of a record
// collection, or the scalar PATH.field of a single record.
void write_field(uint32_t record, int32_t index, const char* field, int32_t value) {
    // Index 0 and up selects an element of a collection; -1 selects a single record, whose field
    // name is built by extending the record's hash with a dot and the field.
    if (index >= 0) {
        write_int_element(record, name_hash(field), index, value);
    } else {
        write_i32_scalar(name_hash_extend(name_hash_extend(record, "."), field), value);
    }
}

}  // namespace

int32_t sheet_load(uint32_t record, int32_t index, int32_t count, uint32_t path, int32_t columns, int32_t rows,
                   int32_t cell_width, int32_t cell_height) {
    // Must come before the overflow test, which divides by its second argument and so needs it to
    // be non-zero.
    if (columns <= 0 || rows <= 0 || cell_width <= 0 || cell_height <= 0) return 0;
    // Tested by division because a signed product that overflows is already undefined. For 8
    // columns of 256, the limit is 2147483647 / 256 = 8388607, so 8 passes.
    if (product_overflows(columns, rows) || product_overflows(columns, cell_width) ||
        product_overflows(rows, cell_height)) {
        return 0;
    }
    const int32_t width = columns * cell_width;
    const int32_t height = rows * cell_height;
    if (width <= 0 || height <= 0) return 0;
    // The grid is written only after the request succeeds, so a refused image does not leave new
    // cell sizes beside an old handle.
    if (gfx_request_sprite(record, index, count, path, width, height) == 0) return 0;
    write_field(record, index, "columns", columns);
    write_field(record, index, "rows", rows);
    write_field(record, index, "cell_width", cell_width);
    write_field(record, index, "cell_height", cell_height);
    return 1;
}

void resources_load() {
    res::font_title = gfx_request_font(kLilita, 64);
    res::font_head = gfx_request_font(kLilita, 46);
    res::font_label = gfx_request_font(kLilita, 36);
    res::font_body = gfx_request_font(kVarela, 32);
    res::font_small = gfx_request_font(kVarela, 26);

    int32_t loaded = 0;
    for (const SheetSpec& s : kSheets) {
        if (sheet_load(s.record, s.index, s.count, s.path, s.columns, s.rows, s.cell_width, s.cell_height) == 0) break;
        loaded += 1;
    }
    // The 14 is the length of kSheets and has to change together with the table.
    res::ready = loaded == 14 ? 1 : 0;
    res::writer::token = 0;
}
