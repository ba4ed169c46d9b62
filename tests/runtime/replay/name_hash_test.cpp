/*
 * Pins name_hash to 32-bit FNV-1a and checks that name_hash_extend carries on from an earlier
 * hash, so dotted names can be hashed piecewise.
 */
#include <gtest/gtest.h>

#include "kelvra_guest_abi.h"

// Published FNV-1a 32-bit test vectors.
TEST(NameHash, KnownVectors) {
    struct Case {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {"", 0x811c9dc5u},
        {"a", 0xe40c292cu},
        {"foobar", 0xbf9cf968u},
        {"chongo was here!\n", 0xd49930d5u},
    };
    for (const Case& c : cases) EXPECT_EQ(name_hash(c.text), c.hash) << '"' << c.text << '"';
}

TEST(NameHash, EmptyTextIsTheOffsetBasis) { EXPECT_EQ(name_hash(""), 2166136261u); }

TEST(NameHash, ExtendingAPathEqualsHashingTheWholeName) {
    // The hash is the whole running state, with no final mixing or length; the dot must come with
    // the suffix.
    EXPECT_EQ(name_hash_extend(name_hash("app.frame"), ".time_ms"), name_hash("app.frame.time_ms"));
    EXPECT_EQ(name_hash_extend(name_hash_extend(name_hash("app"), ".game"), ".code.length"),
              name_hash("app.game.code.length"));
    EXPECT_EQ(name_hash_extend(name_hash("x"), ""), name_hash("x"));
}

TEST(NameHash, BytesAboveAsciiAreHashedUnsigned) {
    // "é" is 0xC3 0xA9; computed by hand from the FNV-1a definition.
    uint32_t h = 2166136261u;
    // A sign-extended char would enter the xor as 0xFFFFFFC3 and change the upper 24 bits too.
    h = (h ^ 0xC3u) * 16777619u;
    h = (h ^ 0xA9u) * 16777619u;
    EXPECT_EQ(name_hash("\xC3\xA9"), h);
}
