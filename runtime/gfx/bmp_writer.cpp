// BMP writer (see bmp_writer.h).
#include "bmp_writer.h"

#include <cstddef>

#include "capture_file.h"

namespace {

void put_le16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put_le32(uint8_t* p, uint32_t v) {
    put_le16(p, v);
    put_le16(p + 2, v >> 16);
}

}  // namespace

int32_t gfx_write_bmp(const char* path, int32_t width, int32_t height, const uint32_t* pixels, bool bottom_up) {
    if (path == nullptr || path[0] == '\0' || width <= 0 || height <= 0 || pixels == nullptr) return 0;
    const uint64_t image_size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (54 + image_size > 0xFFFFFFFFu) return 0;

    uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    put_le32(header + 2, static_cast<uint32_t>(54 + image_size));  // file size
    put_le32(header + 10, 54);                                     // pixel data offset
    put_le32(header + 14, 40);                                     // info header size
    put_le32(header + 18, static_cast<uint32_t>(width));
    const int32_t stored_height = bottom_up ? height : -height;
    put_le32(header + 22, static_cast<uint32_t>(stored_height));
    put_le16(header + 26, 1);   // planes
    put_le16(header + 28, 32);  // bits per pixel
    put_le32(header + 30, 0);   // no compression
    put_le32(header + 34, static_cast<uint32_t>(image_size));
    // Resolution, colours used and important colours stay 0.

    CaptureFile file;
    if (!capture_file_open(file, path)) return 0;
    capture_file_write(file, header, sizeof header);
    // ARGB8888 values are B, G, R, A bytes in memory on little-endian
    // machines; written byte by byte so that the file is the same elsewhere.
    uint8_t row[4096];
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t filled = 0;
    for (size_t i = 0; i < count; ++i) {
        put_le32(row + filled, pixels[i]);
        filled += 4;
        if (filled == sizeof row) {
            capture_file_write(file, row, filled);
            filled = 0;
        }
    }
    capture_file_write(file, row, filled);
    return capture_file_commit(file) ? 1 : 0;
}
