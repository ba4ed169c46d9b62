// Minimal PNG encoder (see png_writer.h).
#include "png_writer.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "capture_file.h"

namespace {

// The CRC-32 table of the reflected polynomial 0xEDB88320, worked out while
// compiling.
constexpr std::array<uint32_t, 256> crc_table() {
    // Entry n is what eight single-bit steps make of byte n, so gfx_crc32 can advance a whole byte
    // with one lookup.
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = crc_table();

// PNG lengths, sizes and checksums, and the Adler-32 of a zlib stream, are stored high byte first:
// 640 becomes 00 00 02 80.
void put_be32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// One chunk: length, type, data, CRC-32 of type and data.
void write_chunk(CaptureFile& file, const char* type, const uint8_t* data, uint32_t size) {
    uint8_t head[8];
    put_be32(head, size);
    std::memcpy(head + 4, type, 4);
    // The type is summed first and the data continues from that value; the length is left out. An
    // empty chunk may pass null data, as the CRC loop then reads nothing.
    uint32_t crc = gfx_crc32(0, head + 4, 4);
    crc = gfx_crc32(crc, data, size);
    uint8_t tail[4];
    put_be32(tail, crc);
    capture_file_write(file, head, sizeof head);
    capture_file_write(file, data, size);
    capture_file_write(file, tail, sizeof tail);
}

}  // namespace

uint32_t gfx_crc32(uint32_t crc, const uint8_t* bytes, size_t count) {
    // Undoes the final complement of the previous call, so split input gives the same CRC as one
    // run; a start of 0 becomes the initial 0xFFFFFFFF.
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) c = kCrcTable[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t gfx_adler32(uint32_t adler, const uint8_t* bytes, size_t count) {
    constexpr uint32_t kMod = 65521;
    // 5552 is the longest run whose sums cannot overflow 32 bits before the
    // reduction.
    constexpr size_t kRun = 5552;
    // The low half is the byte sum, the high half the sum of its running values. From 1, the
    // single byte 97 makes both 98, giving 0x00620062.
    uint32_t a = adler & 0xFFFFu, b = adler >> 16;
    while (count > 0) {
        const size_t n = count < kRun ? count : kRun;
        for (size_t i = 0; i < n; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= kMod;
        b %= kMod;
        bytes += n;
        count -= n;
    }
    return (b << 16) | a;
}

uint64_t gfx_zlib_stored_size(uint64_t raw_size) {
    // Rounds up to whole blocks: 65535 bytes need one, 65536 need two and so a stream of 65552
    // bytes. Empty input gives 11. This must match the loop in gfx_zlib_stored, which writes
    // without a bounds check.
    const uint64_t blocks = raw_size == 0 ? 1 : (raw_size + 65534) / 65535;
    return 2 + 5 * blocks + raw_size + 4;
}

void gfx_zlib_stored(const uint8_t* raw, size_t raw_size, uint8_t* out) {
    *out++ = 0x78;  // deflate, 32 KiB window
    *out++ = 0x01;  // no preset dictionary, fastest; 0x7801 is a multiple of 31
    size_t left = raw_size;
    const uint8_t* from = raw;
    // The test comes last so that empty input still gets its one block.
    do {
        const size_t n = left < 65535 ? left : 65535;
        // A stored block has type bits 00, so the whole byte is just the last-block flag.
        out[0] = left < 65536 ? 1 : 0;  // last block when the rest fits
        // The length and its complement go low byte first, unlike the checksum at the end: 5 bytes
        // give 05 00 FA FF.
        out[1] = static_cast<uint8_t>(n);
        out[2] = static_cast<uint8_t>(n >> 8);
        out[3] = static_cast<uint8_t>(~n);
        out[4] = static_cast<uint8_t>(~n >> 8);
        out += 5;
        // Keeps a null raw pointer with size 0 away from memcpy.
        if (n > 0) std::memcpy(out, from, n);
        out += n;
        from += n;
        left -= n;
    } while (left > 0);
    put_be32(out, gfx_adler32(1, raw, raw_size));
}

int32_t gfx_write_png(const char* path, int32_t width, int32_t height, const uint32_t* pixels, bool bottom_up) {
    if (path == nullptr || path[0] == '\0' || width <= 0 || height <= 0 || pixels == nullptr) return 0;
    // One filter byte, then four bytes per pixel. A 100 x 50 image has rows of 401 bytes, 20050
    // raw bytes and a stream of 20061.
    const uint64_t row_bytes = 1 + 4 * static_cast<uint64_t>(width);
    const uint64_t raw_size = row_bytes * static_cast<uint64_t>(height);
    const uint64_t stream_size = gfx_zlib_stored_size(raw_size);
    // Both tests are needed: for the largest dimensions raw_size still fits 64 bits but
    // stream_size can wrap to a small value.
    if (raw_size > 0xFFFFFFFFu || stream_size > kPngMaxChunk) return 0;

    uint8_t* raw = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(raw_size)));
    uint8_t* stream = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(stream_size)));
    if (raw == nullptr || stream == nullptr) {
        // Either one may have been allocated; free ignores a null pointer.
        std::free(raw);
        std::free(stream);
        return 0;
    }
    for (int32_t y = 0; y < height; ++y) {
        // With height 3 and bottom_up, output row 0 reads source row 2.
        const int32_t source_row = bottom_up ? height - 1 - y : y;
        const uint32_t* from = pixels + static_cast<size_t>(source_row) * static_cast<size_t>(width);
        uint8_t* to = raw + static_cast<size_t>(y) * row_bytes;
        *to++ = 0;  // filter: none
        for (int32_t x = 0; x < width; ++x) {
            // Shifting the value, not copying its bytes, gives R, G, B, A order on a host of
            // either endianness.
            const uint32_t argb = from[x];
            *to++ = static_cast<uint8_t>(argb >> 16);
            *to++ = static_cast<uint8_t>(argb >> 8);
            *to++ = static_cast<uint8_t>(argb);
            *to++ = static_cast<uint8_t>(argb >> 24);
        }
    }
    gfx_zlib_stored(raw, static_cast<size_t>(raw_size), stream);
    // The stream holds its own copy of the rows, so this buffer can go before the file is written.
    std::free(raw);

    uint8_t header[13];
    put_be32(header, static_cast<uint32_t>(width));
    put_be32(header + 4, static_cast<uint32_t>(height));
    header[8] = 8;   // bit depth
    header[9] = 6;   // colour type: RGBA
    header[10] = 0;  // compression: deflate
    header[11] = 0;  // filter method
    header[12] = 0;  // no interlace
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

    CaptureFile file;
    bool ok = capture_file_open(file, path);
    if (ok) {
        capture_file_write(file, kSignature, sizeof kSignature);
        // PNG requires IHDR first and IEND last. The IDAT size fits its 32-bit field because of
        // the kPngMaxChunk test above.
        write_chunk(file, "IHDR", header, sizeof header);
        write_chunk(file, "IDAT", stream, static_cast<uint32_t>(stream_size));
        write_chunk(file, "IEND", nullptr, 0);
        // The individual writes are not checked here; success is what the commit reports.
        ok = capture_file_commit(file);
    }
    std::free(stream);
    return ok ? 1 : 0;
}
