// Area-averaging reduction of raster images (see raster_reduce.h).
#include "raster_reduce.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Along one axis, with scale <= 1 every source pixel k overlaps one or two
// output pixels: `to[k]` and, with weight `second[k]`, to[k] + 1. `span[i]`
// is the source length output pixel i covers (1 / scale, or less at the far
// edge).
struct Spread {
    std::vector<int32_t> to;
    std::vector<float> first, second;
    std::vector<float> span;
};

void build_spread(Spread& t, int32_t source, int32_t out, double scale) {
    t.to.assign(static_cast<size_t>(source), 0);
    t.first.assign(static_cast<size_t>(source), 0.0f);
    t.second.assign(static_cast<size_t>(source), 0.0f);
    t.span.assign(static_cast<size_t>(out), 0.0f);
    for (int32_t k = 0; k < source; ++k) {
        const size_t k_s = static_cast<size_t>(k);
        // Output pixel i covers [i / scale, (i + 1) / scale).
        int32_t i = static_cast<int32_t>(std::floor(k * scale));
        if (i > out - 1) i = out - 1;
        const double edge = (i + 1) / scale;  // where output i ends
        double w1 = std::fmin(edge, k + 1.0) - k;
        double w2 = (k + 1.0) - std::fmax(edge, static_cast<double>(k));
        if (w1 < 0.0) w1 = 0.0;
        if (w2 < 0.0 || i + 1 >= out) {
            w1 += w2 > 0.0 && i + 1 >= out ? w2 : 0.0;  // nothing beyond the last output pixel
            w2 = 0.0;
        }
        t.to[k_s] = i;
        t.first[k_s] = static_cast<float>(w1);
        t.second[k_s] = static_cast<float>(w2);
        t.span[static_cast<size_t>(i)] += static_cast<float>(w1);
        if (w2 > 0.0) t.span[static_cast<size_t>(i) + 1] += static_cast<float>(w2);
    }
    for (float& v : t.span) v = v > 0.0f ? v : 1.0f;
}

uint8_t to_byte(float v) {
    v += 0.5f;
    return v <= 0.0f ? 0 : (v >= 255.0f ? 255 : static_cast<uint8_t>(v));
}

// The exact halving: every output pixel is the alpha-weighted mean of a
// 2 x 2 block, in integers. Blocks wholly opaque or wholly clear (most of a
// sheet) need no division.
void halve(const uint8_t* src, size_t src_pitch, int32_t fw, int32_t fh, uint8_t* dst, size_t dst_stride) {
    for (int32_t j = 0; j < fh; ++j) {
        const uint8_t* r0 = src + static_cast<size_t>(2 * j) * src_pitch;
        const uint8_t* r1 = r0 + src_pitch;
        uint8_t* d = dst + static_cast<size_t>(j) * dst_stride;
        for (int32_t i = 0; i < fw; ++i, d += 4, r0 += 8, r1 += 8) {
            const uint32_t alpha = static_cast<uint32_t>(r0[3]) + r0[7] + r1[3] + r1[7];
            if (alpha == 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
            } else if (alpha == 4 * 255) {
                for (int c = 0; c < 3; ++c) {
                    d[c] = static_cast<uint8_t>((static_cast<uint32_t>(r0[c]) + r0[4 + c] + r1[c] + r1[4 + c] + 2) / 4);
                }
                d[3] = 255;
            } else {
                for (int c = 0; c < 3; ++c) {
                    const uint32_t sum = static_cast<uint32_t>(r0[c]) * r0[3] + static_cast<uint32_t>(r0[4 + c]) * r0[7] +
                                         static_cast<uint32_t>(r1[c]) * r1[3] + static_cast<uint32_t>(r1[4 + c]) * r1[7];
                    d[c] = static_cast<uint8_t>((sum + alpha / 2) / alpha);
                }
                d[3] = static_cast<uint8_t>((alpha + 2) / 4);
            }
        }
    }
}

// Four floats handled as one (the compiler's vector extension: SSE or NEON
// where there is one, plain code elsewhere); unaligned access allowed.
typedef float Lanes __attribute__((vector_size(16), aligned(4), may_alias));

// One source row spread over the output columns, premultiplied, added to
// `out` (fw x 4 floats).
void spread_row(const uint8_t* line, int32_t sw, const Spread& tx, float* out) {
    const int32_t* to = tx.to.data();
    const float* first = tx.first.data();
    const float* second = tx.second.data();
    for (int32_t k = 0; k < sw; ++k, line += 4) {
        if (line[3] == 0) continue;
        const float a = line[3];
        const Lanes v = {line[0] * a, line[1] * a, line[2] * a, a};
        Lanes* q = reinterpret_cast<Lanes*>(out + static_cast<size_t>(to[k]) * 4);
        q[0] += first[k] * v;
        if (second[k] > 0.0f) q[1] += second[k] * v;
    }
}

// acc += w * row, four lanes at a time (n is a multiple of 4).
void add_scaled(float* acc, const float* row, size_t n, float w) {
    for (size_t i = 0; i < n; i += 4) {
        *reinterpret_cast<Lanes*>(acc + i) += w * *reinterpret_cast<const Lanes*>(row + i);
    }
}

// Writes output row j from its accumulated premultiplied sums.
void finish_row(const float* acc, int32_t fw, const Spread& tx, float row_span, uint8_t* d) {
    for (int32_t i = 0; i < fw; ++i, d += 4, acc += 4) {
        const float alpha = acc[3];
        if (!(alpha > 0.0f)) {
            d[0] = d[1] = d[2] = d[3] = 0;
            continue;
        }
        d[0] = to_byte(acc[0] / alpha);
        d[1] = to_byte(acc[1] / alpha);
        d[2] = to_byte(acc[2] / alpha);
        d[3] = to_byte(alpha / (tx.span[static_cast<size_t>(i)] * row_span));
    }
}

}  // namespace

bool gfx_reduce_area(const uint8_t* src, int32_t sw, int32_t sh, size_t src_pitch, double scale, int32_t fw,
                     int32_t fh, uint8_t* dst, size_t dst_stride) {
    if (sw < 1 || sh < 1 || fw < 1 || fh < 1 || !(scale > 0.0) || scale > 1.0) return false;
    if (sw == 2 * fw && sh == 2 * fh) {
        halve(src, src_pitch, fw, fh, dst, dst_stride);
        return true;
    }
    // Every source row is spread across once and added to the one or two
    // output rows it overlaps; an output row is written once no later source
    // row reaches it.
    Spread tx, ty;
    std::vector<float> row, acc_this, acc_next;
    try {
        build_spread(tx, sw, fw, scale);
        build_spread(ty, sh, fh, scale);
        row.resize(static_cast<size_t>(fw) * 4 + 4);
        acc_this.assign(row.size(), 0.0f);
        acc_next.assign(row.size(), 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int32_t current = 0;  // the output row acc_this belongs to
    for (int32_t k = 0; k < sh; ++k) {
        const size_t k_s = static_cast<size_t>(k);
        while (ty.to[k_s] > current) {
            finish_row(acc_this.data(), fw, tx, ty.span[static_cast<size_t>(current)],
                       dst + static_cast<size_t>(current) * dst_stride);
            acc_this.swap(acc_next);
            std::fill(acc_next.begin(), acc_next.end(), 0.0f);
            ++current;
        }
        std::fill(row.begin(), row.end(), 0.0f);
        spread_row(src + k_s * src_pitch, sw, tx, row.data());
        add_scaled(acc_this.data(), row.data(), row.size(), ty.first[k_s]);
        if (ty.second[k_s] > 0.0f) add_scaled(acc_next.data(), row.data(), row.size(), ty.second[k_s]);
    }
    for (; current < fh; ++current) {
        finish_row(acc_this.data(), fw, tx, ty.span[static_cast<size_t>(current)],
                   dst + static_cast<size_t>(current) * dst_stride);
        acc_this.swap(acc_next);
        std::fill(acc_next.begin(), acc_next.end(), 0.0f);
    }
    return true;
}
