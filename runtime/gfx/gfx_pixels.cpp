// Pixel and size arithmetic for sprite preparation (see gfx_pixels.h).
#include "gfx_pixels.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

void gfx_premultiply(uint8_t* rgba, size_t pixel_count) {
    for (size_t p = 0; p < pixel_count; ++p) {
        uint8_t* px = rgba + 4 * p;
        const uint32_t a = px[3];
        if (a == 255) continue;
        // Adding 127 before dividing by 255 rounds to the nearest value: colour 200 at alpha 128
        // gives (25600 + 127) / 255 = 100.
        for (int c = 0; c < 3; ++c) px[c] = a == 0 ? 0 : static_cast<uint8_t>((px[c] * a + 127) / 255);
    }
}

void gfx_unpremultiply(uint8_t* rgba, size_t pixel_count) {
    for (size_t p = 0; p < pixel_count; ++p) {
        uint8_t* px = rgba + 4 * p;
        const uint32_t a = px[3];
        for (int c = 0; c < 3; ++c) {
            // A colour above its alpha would come back larger than a byte, so the result is
            // capped: 200 at alpha 100 gives (51000 + 50) / 100 = 510, stored as 255.
            const uint32_t v = a == 0 ? 0 : (px[c] * 255u + a / 2) / a;
            px[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
}

namespace {

// One byte of gfx_premultiply. The two must keep the same rounding, or a cell from gfx_finish_cell
// would differ from a pixel taken through the two public functions.
uint8_t premultiplied(uint32_t c, uint32_t a) {
    if (a == 255) return static_cast<uint8_t>(c);
    return a == 0 ? 0 : static_cast<uint8_t>((c * a + 127) / 255);
}

uint8_t straight(uint32_t c, uint32_t a) {
    const uint32_t v = a == 0 ? 0 : (c * 255u + a / 2) / a;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// The colour byte after premultiplying and going back, by alpha and colour.
struct RoundTrip {
    uint8_t table[256][256];
    // The trip loses precision at low alpha, which is what the table records: colour 200 at alpha
    // 3 becomes 2, then (510 + 1) / 3 = 170. Alpha is the first index, so a pixel needs one row
    // for its three colours.
    RoundTrip() {
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t c = 0; c < 256; ++c) table[a][c] = straight(premultiplied(c, a), a);
        }
    }
};

const RoundTrip& round_trip() {
    // Built on the first call and kept, 65536 bytes in all; the language runs this initialisation
    // once even when threads arrive together.
    static const RoundTrip table;
    return table;
}

}  // namespace

void gfx_finish_cell(uint8_t* cell, int32_t cell_w, int32_t cell_h, int32_t W, int32_t H, bool bgra) {
    // The image needs a border of at least one pixel on each side; a smaller cell is left
    // untouched.
    if (W < 1 || H < 1 || cell_w < W + 2 || cell_h < H + 2) return;
    const RoundTrip& rt = round_trip();
    const size_t stride = static_cast<size_t>(cell_w) * 4;
    const int r = bgra ? 2 : 0, b = bgra ? 0 : 2;
    for (int32_t y = 1; y <= H; ++y) {
        uint8_t* row = cell + static_cast<size_t>(y) * stride;
        uint8_t* px = row + 4;
        for (int32_t x = 0; x < W; ++x, px += 4) {
            const uint8_t* t = rt.table[px[3]];
            // All three colours are read before any is written, because with bgra the red result
            // lands on the byte that held blue. Alpha stays in place.
            const uint8_t red = t[px[0]], green = t[px[1]], blue = t[px[2]];
            px[r] = red;
            px[1] = green;
            px[b] = blue;
        }
        std::memcpy(row, row + 4, 4);
        // The row starts at column 0 and the image at column 1, so offset W is the last image
        // pixel, not one past it.
        const uint8_t* last = row + static_cast<size_t>(W) * 4;
        for (int32_t x = W + 1; x < cell_w; ++x) std::memcpy(row + static_cast<size_t>(x) * 4, last, 4);
    }
    // Whole rows are copied only after the loop has filled their side borders, so the corners of
    // the cell take the image's corner pixels.
    std::memcpy(cell, cell + stride, stride);
    const uint8_t* last_row = cell + static_cast<size_t>(H) * stride;
    for (int32_t y = H + 1; y < cell_h; ++y) std::memcpy(cell + static_cast<size_t>(y) * stride, last_row, stride);
}

GfxFit gfx_fit_raster(int32_t sw, int32_t sh, int32_t W, int32_t H) {
    GfxFit fit{};
    // The tighter direction sets the scale: 100 x 50 into 64 x 64 gives 0.64, so 64 x 32 at (0,
    // 16). The clamps below keep a rounded-up size inside the target and at least 1.
    fit.scale = std::fmin(static_cast<double>(W) / sw, static_cast<double>(H) / sh);
    double fw = std::ceil(sw * fit.scale), fh = std::ceil(sh * fit.scale);
    fit.width = static_cast<int32_t>(fw < 1 ? 1 : (fw > W ? W : fw));
    fit.height = static_cast<int32_t>(fh < 1 ? 1 : (fh > H ? H : fh));
    fit.x = (W - fit.width) / 2;
    fit.y = (H - fit.height) / 2;
    return fit;
}

int32_t gfx_target_raster_size(int32_t logical, int32_t n, int32_t d, double multiplier) {
    if (logical < 1) return 0;
    if (!std::isfinite(multiplier) || multiplier < 1.0) multiplier = 1.0;
    if (n < 1 || d < 1) n = d = 1;
    const double size = std::ceil(static_cast<double>(logical) * n * multiplier / d);
    // The cap is tested on the double, since converting one beyond the int32_t range is undefined.
    return size >= 65536.0 ? 65536 : static_cast<int32_t>(size);
}

GfxRatio gfx_display_ratio(int32_t viewport_w, int32_t viewport_h, int32_t logical_w, int32_t logical_h,
                           int32_t floor_n) {
    if (viewport_w <= 0 || viewport_h <= 0 || logical_w <= 0 || logical_h <= 0) return {floor_n, 1};
    // Compare viewport_w / logical_w with viewport_h / logical_h exactly.
    int64_t n = viewport_w, d = logical_w;
    // Cross-multiplying in 64 bits avoids both division and overflow. For 1920 x 1080 over 1280 x
    // 800, 1382400 is not above 1536000, so the width ratio stays and reduces by 640 to 3 / 2.
    if (static_cast<int64_t>(viewport_h) * logical_w > static_cast<int64_t>(viewport_w) * logical_h) {
        n = viewport_h;
        d = logical_h;
    }
    if (n < static_cast<int64_t>(floor_n) * d) return {floor_n, 1};
    const int64_t g = std::gcd(n, d);
    return {static_cast<int32_t>(n / g), static_cast<int32_t>(d / g)};
}

int32_t gfx_parse_switch(const char* name, const char* value, int32_t fallback, int32_t lo, int32_t hi,
                         char* message, size_t message_capacity) {
    if (message != nullptr && message_capacity > 0) message[0] = '\0';
    if (value == nullptr || value[0] == '\0') return fallback;
    // strtol leaves errno alone on success, so an old ERANGE would make a good value look out of
    // range.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(value, &end, 10);
    // strtol would skip leading white space; this test refuses it, and the check of *end refuses
    // trailing text such as "12x".
    const bool digits = (value[0] >= '0' && value[0] <= '9') ||
                        ((value[0] == '-' || value[0] == '+') && value[1] >= '0' && value[1] <= '9');
    if (!digits || end == nullptr || *end != '\0') {
        if (message != nullptr) std::snprintf(message, message_capacity, "%s: invalid integer '%s'; using %d", name, value, fallback);
        return fallback;
    }
    if (errno == ERANGE || parsed < lo || parsed > hi) {
        const int32_t bound = parsed < lo ? lo : hi;
        if (message != nullptr) std::snprintf(message, message_capacity, "%s: clamping %ld to %d", name, parsed, bound);
        return bound;
    }
    return static_cast<int32_t>(parsed);
}
