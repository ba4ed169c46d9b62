// The font check against the game's real fonts and against fonts broken in
// each place stb_truetype reads without bounds.
#include "font_check.h"

#include <gtest/gtest.h>

#include <string>

#include "font_mutations.h"

namespace {

using font_mutations::Bytes;

const char* const kFonts[] = {"LilitaOne-Regular.ttf", "VarelaRound-Regular.ttf"};

Bytes font(const char* name) { return font_mutations::read_file(std::string(KELVRA_SOURCE_DIR) + "/assets/fonts/" + name); }

// A null result means the font was accepted; otherwise the text is the reason it was refused.
const char* check(const Bytes& b) { return font_check(b.data(), b.size()); }

TEST(FontCheck, RealFontsPass) {
    for (const char* name : kFonts) {
        const Bytes b = font(name);
        // read_file gives no bytes for a file it can't open, so one absent font skips the whole
        // test.
        if (b.empty()) GTEST_SKIP() << "fonts not installed";
        EXPECT_EQ(check(b), nullptr) << name << ": " << check(b);
    }
}

TEST(FontCheck, EveryBrokenPlaceIsRefusedForItsReason) {
    for (const char* name : kFonts) {
        const Bytes original = font(name);
        if (original.empty()) GTEST_SKIP() << "fonts not installed";
        for (const font_mutations::Mutation& m : font_mutations::mutations()) {
            // Each mutation gets a fresh copy, so its reason can't come from damage done by an
            // earlier one.
            Bytes b = original;
            m.apply(b);
            // A mutation that found nothing to change would leave a good font behind and test
            // nothing.
            ASSERT_NE(b, original) << name << ": " << m.name << " changed nothing";
            const char* why = check(b);
            EXPECT_STREQ(why == nullptr ? "accepted" : why, m.reason) << name << ": " << m.name;
        }
    }
}

TEST(FontCheck, NoBytesOrTooFew) {
    // Twelve bytes hold a header with a table count of 0, so the directory fits and the search for
    // tables is what fails.
    const unsigned char header[12] = {0, 1, 0, 0, 0, 0};
    EXPECT_STREQ(font_check(nullptr, 100), "no font bytes or too many");
    EXPECT_STREQ(font_check(header, 0), "too short for a font");
    EXPECT_STREQ(font_check(header, sizeof header), "a required table is missing");
}

}  // namespace
