// The program's own minimal PNG encoder: 8-bit RGBA, no filtering, the image
// data in uncompressed ("stored") deflate blocks. Bigger than a compressed
// PNG, but simple, fast and read by every decoder.
#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 as PNG uses it (reflected polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, final complement). `crc` continues an earlier value: start
// with 0.
uint32_t gfx_crc32(uint32_t crc, const uint8_t* bytes, size_t count);
// Adler-32 as zlib uses it; `adler` continues an earlier value: start with 1.
uint32_t gfx_adler32(uint32_t adler, const uint8_t* bytes, size_t count);

// Size of the zlib stream holding `raw_size` bytes in stored blocks: the
// two header bytes, 5 bytes per block of at most 65535 bytes, the data and
// the 4-byte Adler-32. An empty input is one empty last block.
uint64_t gfx_zlib_stored_size(uint64_t raw_size);
// Writes that stream into `out` (gfx_zlib_stored_size bytes).
void gfx_zlib_stored(const uint8_t* raw, size_t raw_size, uint8_t* out);

// The largest chunk a PNG may hold (its length field is at most 2^31 - 1).
inline constexpr uint64_t kPngMaxChunk = 0x7FFFFFFFu;

// Writes `pixels` (width x height values in SDL_PIXELFORMAT_ARGB8888, top row
// first, rows packed) as a PNG; with `bottom_up` the rows are stored in the
// opposite order. 1 on success, 0 on failure (bad arguments, an image too
// big for one PNG chunk, no memory, or a failed write; no file is left
// behind then).
int32_t gfx_write_png(const char* path, int32_t width, int32_t height, const uint32_t* pixels, bool bottom_up);
