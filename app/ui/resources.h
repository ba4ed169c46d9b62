// The resource set: the five fonts and the fourteen images the game draws
// with, requested from the host once in `main`, with the cell grid of every
// image kept beside its handle in the app.res slots.
#pragma once

#include <cstdint>

// Loads one image into a sprite sheet record: `record` is the name hash of
// the record's path (app.res.props, app.res.part_sheets, ...), `index` the
// element of a record collection or -1 for a single record, `count` the
// collection's capacity. The image is asked for at columns x cell_width by
// rows x cell_height. 1 when it loaded; 0 leaves the record as it was.
int32_t sheet_load(uint32_t record, int32_t index, int32_t count, uint32_t path, int32_t columns, int32_t rows,
                   int32_t cell_width, int32_t cell_height);

// The fonts, then the images in their fixed order, each image only while all
// earlier ones loaded; app.res.ready is 1 exactly when all fourteen did.
void resources_load();
