// The capture file writers read back by independent decoders: the PNG by
// SDL_image and by Python's zlib (chunk CRCs, stored blocks, Adler-32), the
// BMP by SDL's own loader; the checksums against published test vectors;
// and the file handling when writing fails or the target is not a plain file.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "png_writer.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Reads the raw bytes to the end of the file. A file that cannot be opened gives an empty vector
// and no error, so tests assert the size before they index into the result.
Bytes read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Opening the stream truncates an existing file, so a name used again by a later case keeps no
// tail of longer earlier content.
void write_file(const fs::path& p, const Bytes& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// PNG stores its integers high byte first: 00 00 00 0D reads as 13. The bytes are widened to
// uint32_t before shifting, because a plain uint8_t would promote to signed int and 0x80 << 24
// does not fit there. There is no bounds check; the caller must know that at + 3 is inside b.
uint32_t be32(const Bytes& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
// The low-byte-first counterpart for BMP headers: 36 00 00 00 reads as 54. The same precondition
// on the size holds.
uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

// Runs the Python reader; its printed lines, and the inflated bytes.
struct PythonReading {
    std::string text;
    // Stays -1 when the process cannot be started, so a check for 0 fails then too. Otherwise it
    // is the wait status from pclose, which is 0 when the reader exited normally with code 0.
    int status = -1;
    Bytes inflated;
};
// Runs the check script through the shell with a mode, the file to read and a path for the
// inflated bytes. The paths are wrapped in single quotes, so they may hold spaces but no single
// quote.
PythonReading python_read(const char* mode, const fs::path& file) {
    PythonReading r;
    const fs::path out = file.string() + ".inflated";
    // stderr is merged into stdout, so a Python traceback ends up in text and is printed with the
    // failing expectation.
    const std::string command = std::string("'") + KELVRA_PYTHON + "' '" + KELVRA_PNG_CHECK + "' " + mode + " '" +
                                file.string() + "' '" + out.string() + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return r;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) r.text += buffer;
    // pclose waits for the script to end, so the inflated file is complete before the next line
    // reads it.
    r.status = pclose(p);
    r.inflated = read_file(out);
    // Removed here so that leftovers() reports what the writers left and not this helper's own
    // output. A missing file is no error for fs::remove.
    fs::remove(out);
    return r;
}

// Gives each test a fresh folder of its own, so the folder's whole content can be checked after a
// write.
class CaptureWriters : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp replaces the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kelvra_capture_writers_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // Names in the folder other than `keep`: what a failed or finished
    // write left behind.
    std::vector<std::string> leftovers(const std::vector<std::string>& keep) {
        // The directory iterator has no fixed order. The tests only ask whether the result is
        // empty, so it is not sorted.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            bool kept = false;
            for (const std::string& k : keep) kept = kept || k == name;
            if (!kept) out.push_back(name);
        }
        return out;
    }
};

// A w x h test image in ARGB8888 where every pixel differs from its
// neighbours in every channel, alpha included.
std::vector<uint32_t> pattern_image(int w, int h) {
    // Widened before the multiplication, so the product is computed in size_t and not in int.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The channels use different factors, so swapped channels, a lost alpha or flipped
            // rows change the values. Pixel (1, 1) has a = 58, r = 53, g = 204, b = 18, which
            // packs to 0x3A35CC12.
            const uint32_t a = static_cast<uint32_t>(40 + 7 * x + 11 * y) & 0xFF;
            const uint32_t r = static_cast<uint32_t>(3 * x + 50 * y) & 0xFF;
            // This goes negative for wide images: at x = 129, y = 0 it is -445. The cast to
            // unsigned wraps modulo 2^32, so the mask gives a defined value, 67.
            const uint32_t g = static_cast<uint32_t>(200 - 5 * x + 9 * y) & 0xFF;
            const uint32_t b = static_cast<uint32_t>(17 * x * y + 1) & 0xFF;
            px[static_cast<size_t>(y) * w + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return px;
}

// The pixel of a decoded surface at (x, y) as ARGB8888.
uint32_t surface_argb(SDL_Surface* s, int x, int y) {
    // ARGB8888 is a packed 32-bit format, so copying four bytes into a uint32_t gives 0xAARRGGBB
    // whatever the decoder's own format and the machine's byte order are.
    SDL_Surface* c = SDL_ConvertSurface(s, SDL_PIXELFORMAT_ARGB8888);
    // The callers expect non-zero pixels, so a failed conversion shows up as a mismatch.
    if (c == nullptr) return 0;
    uint32_t v = 0;
    // Rows are stepped by pitch, which counts bytes and may be larger than 4 * w.
    std::memcpy(&v, static_cast<uint8_t*>(c->pixels) + y * c->pitch + x * 4, 4);
    SDL_DestroySurface(c);
    return v;
}

// Compares a decoded surface with the buffer that was written. With flipped set, the buffer's
// first row is the bottom row of the image. The surface stays the caller's to destroy. A failed
// ASSERT returns from this helper alone, so the caller carries on to its clean-up, where
// destroying a null surface does nothing.
void expect_image(SDL_Surface* s, const std::vector<uint32_t>& px, int w, int h, bool flipped) {
    ASSERT_NE(s, nullptr) << SDL_GetError();
    ASSERT_EQ(s->w, w);
    ASSERT_EQ(s->h, h);
    // Converted once for the whole image; surface_argb converts the surface again on every call
    // and suits single pixels.
    SDL_Surface* c = SDL_ConvertSurface(s, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(c, nullptr);
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, static_cast<uint8_t*>(c->pixels) + y * c->pitch + x * 4, 4);
            // With h = 5 and flipped set, decoded row 0 is compared with buffer row 4.
            const int sy = flipped ? h - 1 - y : y;
            const uint32_t want = px[static_cast<size_t>(sy) * w + x];
            // The counter is raised only on a mismatch, because && stops early. The first five are
            // reported one by one, and the total is checked after the loops.
            if (v != want && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << v << " != " << want;
        }
    }
    EXPECT_EQ(wrong, 0);
    SDL_DestroySurface(c);
}

TEST(CaptureChecksums, PublishedTestVectors) {
    struct Case {
        const char* text;
        uint32_t crc32, adler32;
    };
    const Case cases[] = {
        {"", 0x00000000u, 0x00000001u},
        {"123456789", 0xCBF43926u, 0x091E01DEu},
        {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u, 0x5BDC0FDAu},
        {"abc", 0x352441C2u, 0x024D0127u},
    };
    for (const Case& c : cases) {
        const Bytes b = bytes_of(c.text);
        // The seeds are 0 for the CRC and 1 for Adler-32. The empty string returns both unchanged,
        // which also requires the functions to accept a length of zero.
        EXPECT_EQ(gfx_crc32(0, b.data(), b.size()), c.crc32) << c.text;
        EXPECT_EQ(gfx_adler32(1, b.data(), b.size()), c.adler32) << c.text;
        // Continued in two pieces, split anywhere, the same value.
        const size_t half = b.size() / 3;
        // The finished checksum of the first piece is the seed of the second, so the functions
        // must undo any final step on entry. "123456789" is split into 3 and 6 bytes, and the
        // empty string into two empty pieces.
        EXPECT_EQ(gfx_crc32(gfx_crc32(0, b.data(), half), b.data() + half, b.size() - half), c.crc32) << c.text;
        EXPECT_EQ(gfx_adler32(gfx_adler32(1, b.data(), half), b.data() + half, b.size() - half), c.adler32) << c.text;
    }
}

// 5552 is the known limit for bytes that can be summed in 32 bits before the modulo must be taken,
// so the lengths sit just below, on and just above it, followed by inputs of many such runs.
TEST(CaptureChecksums, AdlerOfLongInputsMatchesItsClosedForm) {
    // For n bytes all 255: a = 1 + 255 n, b = n + 255 n (n + 1) / 2, each
    // mod 65521. Long runs catch a missing or late reduction.
    for (const uint64_t n : {5551ull, 5552ull, 5553ull, 1000000ull, 3000000ull}) {
        const Bytes b(n, 0xFF);
        const uint64_t a = (1 + 255 * n) % 65521;
        // n * (n + 1) is even, so the halving is exact. At n = 3000000 the sum is about 1.15e15,
        // well within 64 bits, so this side needs no reduction on the way.
        const uint64_t s = (n + 255 * (n * (n + 1) / 2)) % 65521;
        EXPECT_EQ(gfx_adler32(1, b.data(), b.size()), static_cast<uint32_t>((s << 16) | a)) << n;
    }
}

// A stored block has a 16-bit length and holds at most 65535 bytes. The sizes sit on both sides of
// that limit, and the reader lists a block as last-flag:length, so 65536 bytes become "0:65535
// 1:1". Empty input still needs one last block.
TEST_F(CaptureWriters, ZlibStreamsOfStoredBlocksInflateBack) {
    struct Case {
        size_t size;
        const char* blocks;  // as the Python reader lists them
    };
    const Case cases[] = {
        {0, "1:0"},
        {5, "1:5"},
        {65535, "1:65535"},
        {65536, "0:65535 1:1"},
        {131070, "0:65535 1:65535"},
        {131071, "0:65535 0:65535 1:1"},
    };
    for (const Case& c : cases) {
        Bytes raw(c.size);
        // i * 131 alone repeats every 256 bytes. The xor with i >> 9 changes the pattern every 512
        // bytes, which helps to expose data copied from a wrong offset.
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>((i * 131) ^ (i >> 9));
        // The caller allocates the output, so the size must be known first: 2 header bytes, 5 per
        // block, the data and 4 for Adler-32. Five raw bytes take 2 + 5 + 5 + 4 = 16.
        Bytes stream(static_cast<size_t>(gfx_zlib_stored_size(c.size)));
        gfx_zlib_stored(raw.data(), raw.size(), stream.data());
        ASSERT_GE(stream.size(), 6u);
        EXPECT_EQ(stream[0], 0x78);
        // The two header bytes read as one big-endian number must be divisible by 31: 0x7801 =
        // 30721 = 31 * 991.
        EXPECT_EQ(stream[1], 0x01);
        const fs::path file = dir / "stream.zlib";
        write_file(file, stream);
        const PythonReading r = python_read("zlib", file);
        EXPECT_EQ(r.status, 0) << r.text;
        // The newline is part of the search, so "1:1" cannot match a longer length such as "1:10"
        // or a list with more blocks after it.
        EXPECT_NE(r.text.find(std::string("blocks ") + c.blocks + "\n"), std::string::npos) << c.size << "\n" << r.text;
        EXPECT_NE(r.text.find("adler=ok"), std::string::npos) << r.text;
        EXPECT_EQ(r.inflated, raw) << c.size;
    }
}

TEST_F(CaptureWriters, OnePixelPngHasTheExactLayout) {
    const uint32_t pixel = 0x80112233u;  // A 80, R 11, G 22, B 33
    const fs::path file = dir / "one.png";
    ASSERT_EQ(gfx_write_png(file.c_str(), 1, 1, &pixel, false), 1);
    const Bytes b = read_file(file);
    const Bytes signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 8 for the signature, 25 for IHDR with its 13 data bytes, 28 for IDAT and 12 for the empty
    // IEND: 73. It is an ASSERT because the fixed offsets below read up to byte 72 without a
    // check.
    ASSERT_EQ(b.size(), 8u + 25 + (12 + 16) + 12);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), signature);
    // A chunk is length, type, data and CRC, with 12 bytes around the data. IHDR starts at 8, so
    // IDAT starts at 8 + 12 + 13 = 33 and IEND at 33 + 12 + 16 = 61.
    EXPECT_EQ(be32(b, 8), 13u);
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "IHDR");
    EXPECT_EQ(be32(b, 16), 1u);
    EXPECT_EQ(be32(b, 20), 1u);
    // 8 bits per channel, colour type 6 (RGB with alpha), then the compression, filter and
    // interlace methods, all 0.
    EXPECT_EQ(Bytes(b.begin() + 24, b.begin() + 29), (Bytes{8, 6, 0, 0, 0}));
    EXPECT_EQ(be32(b, 33), 16u);
    EXPECT_EQ(std::string(b.begin() + 37, b.begin() + 41), "IDAT");
    // Raw row: filter 0, then R G B A; one last stored block of 5 bytes;
    // Adler-32 by hand: a = 1+0+0x11+0x22+0x33+0x80 = 0xE7,
    // b = 1+0x12+0x34+0x67+0xE7 = 0x195.
    const Bytes idat = {0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF, 0x00, 0x11, 0x22, 0x33, 0x80, 0x01, 0x95, 0x00, 0xE7};
    // The block length 05 00 is stored low byte first and followed by its complement FA FF,
    // whereas the Adler-32 at the end is stored high byte first.
    EXPECT_EQ(Bytes(b.begin() + 41, b.begin() + 57), idat);
    EXPECT_EQ(be32(b, 61), 0u);
    EXPECT_EQ(std::string(b.begin() + 65, b.begin() + 69), "IEND");
    EXPECT_EQ(be32(b, 69), 0xAE426082u);  // the CRC every empty IEND chunk has

    const PythonReading r = python_read("png", file);
    EXPECT_EQ(r.status, 0) << r.text;
    // The whole output is compared, so an additional chunk or a split IDAT would fail here as
    // well.
    EXPECT_EQ(r.text, "chunk IHDR 13 crc=ok\nihdr 1 1 8 6 0 0 0\nchunk IDAT 16 crc=ok\nchunk IEND 0 crc=ok\n"
                      "blocks 1:5\nadler=ok\n");
    EXPECT_EQ(r.inflated, (Bytes{0x00, 0x11, 0x22, 0x33, 0x80}));

    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr) << SDL_GetError();
    // The half-transparent alpha matters: colours multiplied by alpha on the way would not come
    // back as 11 22 33.
    EXPECT_EQ(surface_argb(s, 0, 0), pixel);
    SDL_DestroySurface(s);
}

TEST_F(CaptureWriters, PngAndBmpDecodeToTheSamePixelsBothRowOrders) {
    struct Case {
        int w, h;
    };
    // 130 x 130 makes a raw image of 67730 bytes: two stored blocks.
    const Case sizes[] = {{1, 1}, {7, 5}, {3, 64}, {130, 130}};
    for (const Case& c : sizes) {
        const std::vector<uint32_t> px = pattern_image(c.w, c.h);
        for (const bool bottom_up : {false, true}) {
            // Names the size and row order in failures, including those raised inside
            // expect_image.
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (bottom_up ? " bottom-up" : " top-down"));
            const fs::path png = dir / "p.png", bmp = dir / "p.bmp";
            ASSERT_EQ(gfx_write_png(png.c_str(), c.w, c.h, px.data(), bottom_up), 1);
            ASSERT_EQ(gfx_write_bmp(bmp.c_str(), c.w, c.h, px.data(), bottom_up), 1);

            SDL_Surface* from_png = IMG_Load(png.c_str());
            expect_image(from_png, px, c.w, c.h, bottom_up);
            SDL_DestroySurface(from_png);
            const PythonReading r = python_read("png", png);
            EXPECT_EQ(r.status, 0) << r.text;
            EXPECT_EQ(r.text.find("crc=bad"), std::string::npos) << r.text;
            EXPECT_NE(r.text.find("adler=ok"), std::string::npos) << r.text;
            // Each row has one filter byte before its pixels: 130 * (1 + 520) = 67730.
            EXPECT_EQ(r.inflated.size(), static_cast<size_t>(c.h) * (1 + 4 * c.w));

            SDL_Surface* from_bmp = SDL_LoadBMP(bmp.c_str());
            expect_image(from_bmp, px, c.w, c.h, bottom_up);
            SDL_DestroySurface(from_bmp);
            const Bytes b = read_file(bmp);
            // 54 is the 14-byte file header plus the 40-byte info header. Rows of 4-byte pixels
            // already end on the 4-byte boundary BMP asks for, so no padding is added: 7 x 5 gives
            // 54 + 140 = 194.
            ASSERT_EQ(b.size(), 54u + 4u * c.w * c.h);
            EXPECT_EQ(b[0], 'B');
            EXPECT_EQ(b[1], 'M');
            EXPECT_EQ(le32(b, 2), b.size());
            EXPECT_EQ(le32(b, 10), 54u);
            EXPECT_EQ(le32(b, 14), 40u);
            // In BMP a positive height means the rows are stored from the bottom up and a negative
            // one from the top down. The sign alone carries the row order, and the pixels can stay
            // in buffer order.
            EXPECT_EQ(static_cast<int32_t>(le32(b, 22)), bottom_up ? c.h : -c.h);
            EXPECT_EQ(le32(b, 30), 0u);  // no compression
            EXPECT_EQ(le32(b, 34), 4u * c.w * c.h);
            // The first stored pixel is the buffer's first, as B, G, R, A.
            EXPECT_EQ(le32(b, 54), px[0]);
        }
    }
    EXPECT_TRUE(leftovers({"p.png", "p.bmp"}).empty());
}

TEST_F(CaptureWriters, RefusedArgumentsWriteNothing) {
    const uint32_t px[4] = {1, 2, 3, 4};
    struct Case {
        const char* name;
        const char* path;
        int w, h;
        const uint32_t* pixels;
    };
    // The cases below keep pointers into this string, so it has to outlive them.
    const std::string good = (dir / "x.img").string();
    const Case cases[] = {
        {"empty path", "", 2, 2, px},
        {"null path", nullptr, 2, 2, px},
        {"zero width", good.c_str(), 0, 2, px},
        {"negative height", good.c_str(), 2, -1, px},
        {"no pixels", good.c_str(), 2, 2, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gfx_write_png(c.path, c.w, c.h, c.pixels, false), 0) << c.name;
        EXPECT_EQ(gfx_write_bmp(c.path, c.w, c.h, c.pixels, false), 0) << c.name;
    }
    // Too big for one PNG chunk (2^31 - 1 bytes) or the BMP's 32-bit size:
    // refused before anything is read from the (absent) pixel memory.
    EXPECT_EQ(gfx_write_png(good.c_str(), 30000, 30000, px, false), 0);
    // The limits differ, and so do the sizes: 30000 x 30000 x 4 = 3.6e9 is over 2^31 - 1 but still
    // fits 32 bits, while 40000 x 30000 x 4 = 4.8e9 is over 2^32 - 1.
    EXPECT_EQ(gfx_write_bmp(good.c_str(), 40000, 30000, px, false), 0);
    EXPECT_TRUE(leftovers({}).empty());
}

TEST_F(CaptureWriters, UnwritableTargetsFailAndLeaveNoFiles) {
    const uint32_t px[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    fs::create_directories(dir / "folder");
    write_file(dir / "victim", bytes_of("keep me"));
    fs::create_symlink(dir / "victim", dir / "link.png");
    fs::create_symlink(dir / "victim", dir / "link.bmp");
    fs::create_symlink(dir / "nowhere", dir / "dangling.png");
    fs::create_directories(dir / "locked");
    // Read and execute permission without write: the folder can be listed and entered, but no file
    // can be created in it.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* name;
        fs::path path;
    };
    const Case cases[] = {
        {"missing folder", dir / "no/such/folder/a.png"},
        {"a folder", dir / "folder"},
        {"a folder with a slash", fs::path((dir / "folder").string() + "/")},
        {"a link to another file", dir / "link.png"},
        {"a link to another file, bmp", dir / "link.bmp"},
        {"a dangling link", dir / "dangling.png"},
        {"a folder without write permission", dir / "locked/a.png"},
    };
    const bool root = geteuid() == 0;  // root writes into read-only folders
    for (const Case& c : cases) {
        if (root && std::string(c.name).find("permission") != std::string::npos) continue;
        // Both writers are tried on each path, whatever its extension, and both must refuse.
        EXPECT_EQ(gfx_write_png(c.path.c_str(), 2, 2, px, false), 0) << c.name;
        EXPECT_EQ(gfx_write_bmp(c.path.c_str(), 2, 2, px, false), 0) << c.name;
    }
    EXPECT_EQ(read_file(dir / "victim"), bytes_of("keep me")) << "nothing written through a link";
    // The link itself must survive too; renaming a finished file over it would leave the victim
    // intact but replace the link.
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    // Opening the dangling link for creation would have made its target appear.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_TRUE(fs::is_empty(dir / "locked"));
    EXPECT_TRUE(leftovers({"folder", "victim", "link.png", "link.bmp", "dangling.png", "locked"}).empty());
    // Deleting entries of a folder needs write permission on it, so it is given back before
    // TearDown removes the tree.
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST_F(CaptureWriters, AnExistingFileIsReplacedWhole) {
    const fs::path file = dir / "again.png";
    write_file(file, Bytes(100000, 0xAB));  // longer than the new image
    const uint32_t px = 0xFF336699u;
    ASSERT_EQ(gfx_write_png(file.c_str(), 1, 1, &px, false), 1);
    // Writing over the old content without truncating would leave 100000 bytes.
    EXPECT_EQ(fs::file_size(file), 73u);  // 8 + (12 + 13) + (12 + 16) + 12
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr) << SDL_GetError();
    EXPECT_EQ(surface_argb(s, 0, 0), px);
    SDL_DestroySurface(s);
    // The struct keyword is needed because a function of the same name hides the type.
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // A file created by mkstemp has mode 0600, so a writer that goes through one must widen the
    // mode to pass.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "an ordinary image file, readable by others";
    EXPECT_TRUE(leftovers({"again.png"}).empty());
}

}  // namespace
