// The headless verifier's fonts against the windowed host's: the same
// handles for the same requests and the same text widths, bit for bit, and
// widths that agree with the font's own advance widths.
#include <gtest/gtest.h>
#include <stb/stb_truetype.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../gfx/font_mutations.h"
#include "font_glyphs.h"
#include "fonts.h"
#include "gfx_context.h"
#include "verify_assets.h"
#include "verify_fonts.h"

namespace {

const std::string kRoot = KELVRA_SOURCE_DIR;
const char* const kFonts[] = {"assets/fonts/LilitaOne-Regular.ttf", "assets/fonts/VarelaRound-Regular.ttf"};

bool resolve_in_source(const char* path, char* out, size_t capacity) {
    const std::string file = kRoot + "/" + path;
    if (file.size() + 1 > capacity) return false;
    std::memcpy(out, file.c_str(), file.size() + 1);
    return true;
}

bool fonts_installed() {
    for (const char* f : kFonts) {
        if (FILE* file = std::fopen((kRoot + "/" + f).c_str(), "rb")) {
            std::fclose(file);
        } else {
            return false;
        }
    }
    return true;
}

// Both hosts load every font the same way, so their tables keep the same
// history whatever tests ran before in this process.
struct BothHosts {
    int32_t windowed, headless;
};

BothHosts load_both(const char* path, int32_t size) {
    gfx_set_path_resolver(resolve_in_source);
    verify_set_asset_root(kRoot.c_str());
    return {kelvra_load_font(path, size), verify_load_font(path, size)};
}

uint32_t bits_of(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::string printable_ascii() {
    std::string s;
    for (char c = 32; c < 127; ++c) s += c;
    return s;
}

TEST(VerifyFonts, WidthsEqualTheWindowedHostsBitForBit) {
    if (!fonts_installed()) GTEST_SKIP() << "fonts not installed (tools/setup.sh)";
    const std::vector<std::string> texts = {
        "", "0", "/", "Goal complete!", "Unlock toys, then tap a room's sign to use them.", printable_ascii(),
        // Bytes outside 32..126 are skipped by both.
        "tab\there", "line\nbreak", "caf\xc3\xa9", "\x7f\x80\xff"};
    // The game's five sizes, odd sizes and a size large enough for a bigger atlas.
    for (const char* font : kFonts) {
        for (int32_t size : {26, 32, 36, 46, 64, 13, 7, 301}) {
            const BothHosts h = load_both(font, size);
            ASSERT_GT(h.windowed, 0) << font << " " << size;
            ASSERT_EQ(h.headless, h.windowed) << font << " " << size;
            for (const std::string& text : texts) {
                const float windowed = gfx_measure_text_bytes(h.windowed, text.c_str());
                const float headless = verify_measure_text(h.headless, text.c_str());
                EXPECT_EQ(bits_of(headless), bits_of(windowed))
                    << font << " size " << size << " \"" << text << "\": " << headless << " vs " << windowed;
            }
        }
    }
}

TEST(VerifyFonts, WidthsAreThePenOfStbsBakedQuads) {
    if (!fonts_installed()) GTEST_SKIP() << "fonts not installed (tools/setup.sh)";
    // The measurement runs the pen without building quads; stb_truetype's
    // own stbtt_GetBakedQuad, which drawing uses, is the reference.
    const std::vector<std::string> texts = {"", "Goal complete!", "Unlock toys, then tap a room's sign to use them.",
                                            printable_ascii(), "line\nbreak\t\x7f\x80\xff", "WWW...iii"};
    for (const char* font : kFonts) {
        std::string bytes;
        ASSERT_TRUE(verify_read_file(kRoot + "/" + font, &bytes, 1u << 26));
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        stbtt_fontinfo info;
        ASSERT_NE(stbtt_InitFont(&info, data, 0), 0);
        for (int32_t size : {26, 46, 13}) {
            for (int32_t ratio_n : {2, 3}) {
                std::vector<unsigned char> coverage;
                stbtt_bakedchar glyphs[kFontGlyphCount];
                FontBake bake{};
                ASSERT_EQ(font_bake_glyphs(data, info, size, ratio_n, 1, coverage, glyphs, &bake), kFontBaked);
                for (const std::string& text : texts) {
                    float x = 0.0f, y = 0.0f;
                    for (unsigned char c : text) {
                        if (c < 32 || c > 126) continue;
                        stbtt_aligned_quad q;
                        stbtt_GetBakedQuad(glyphs, bake.atlas_size, bake.atlas_size, c - 32, &x, &y, &q, 0);
                    }
                    const float expected = x / bake.raster_scale;
                    EXPECT_EQ(bits_of(font_measure_baked(glyphs, bake.raster_scale, text.c_str())),
                              bits_of(expected))
                        << font << " size " << size << " ratio " << ratio_n << " \"" << text << "\"";
                }
            }
        }
    }
}

TEST(VerifyFonts, WidthsFollowTheFontsAdvanceWidths) {
    if (!fonts_installed()) GTEST_SKIP() << "fonts not installed (tools/setup.sh)";
    // A text's width at logical size L is L x (sum of its advance widths) /
    // (ascent - descent), in font units, read here straight from the file.
    for (const char* font : kFonts) {
        std::string bytes;
        ASSERT_TRUE(verify_read_file(kRoot + "/" + font, &bytes, 1u << 26));
        stbtt_fontinfo info;
        ASSERT_NE(stbtt_InitFont(&info, reinterpret_cast<const unsigned char*>(bytes.data()), 0), 0);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        for (const char* text : {"Wheel", "Sand bath", "0123456789", "Tap a heart bubble"}) {
            double advance_sum = 0;
            for (const char* p = text; *p; ++p) {
                int advance = 0, lsb = 0;
                stbtt_GetCodepointHMetrics(&info, *p, &advance, &lsb);
                advance_sum += advance;
            }
            for (int32_t size : {26, 46}) {
                const double expected = size * advance_sum / (ascent - descent);
                const BothHosts h = load_both(font, size);
                ASSERT_GT(h.headless, 0);
                EXPECT_NEAR(verify_measure_text(h.headless, text), expected, expected * 1e-5) << font << " " << text;
            }
        }
    }
}

TEST(VerifyFonts, HandlesFollowTheWindowedHostsTable) {
    if (!fonts_installed()) GTEST_SKIP() << "fonts not installed (tools/setup.sh)";
    // A repeated request shares the slot; a new size or file takes the next
    // one; a bad size or a missing file gets no handle from either host.
    const struct {
        const char* path;
        int32_t size;
    } requests[] = {{kFonts[0], 64}, {kFonts[0], 46}, {kFonts[0], 64}, {kFonts[1], 64}, {kFonts[1], 0},
                    {kFonts[1], -3}, {"assets/fonts/none.ttf", 32}, {"assets/parts_0.png", 32}, {kFonts[1], 64}};
    for (const auto& r : requests) {
        const BothHosts h = load_both(r.path, r.size);
        EXPECT_EQ(h.headless, h.windowed) << r.path << " " << r.size;
    }
    EXPECT_EQ(load_both(kFonts[0], 0).headless, 0);
    EXPECT_EQ(load_both("assets/fonts/none.ttf", 32).headless, 0);
    EXPECT_EQ(verify_measure_text(0, "text"), 0.0f);
    EXPECT_EQ(verify_measure_text(63, "text"), 0.0f);
}

TEST(VerifyFonts, ABrokenFontIsRefusedLikeTheWindowedHostRefusesIt) {
    if (!fonts_installed()) GTEST_SKIP() << "fonts not installed (tools/setup.sh)";
    char pattern[] = "/tmp/kelvra_verify_fonts_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string original = kRoot + "/" + kFonts[0];
    int refused = 0;
    for (const font_mutations::Mutation& m : font_mutations::mutations()) {
        font_mutations::Bytes bytes = font_mutations::read_file(original);
        m.apply(bytes);
        const std::string file = dir + "/broken.ttf";
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        verify_set_asset_root(dir.c_str());
        const int32_t headless = verify_load_font("broken.ttf", 40);
        EXPECT_EQ(headless, 0) << m.name;
        if (headless == 0) ++refused;
        std::remove(file.c_str());
    }
    rmdir(dir.c_str());
    EXPECT_GT(refused, 0);
}

}  // namespace
