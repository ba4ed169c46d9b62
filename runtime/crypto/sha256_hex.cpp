// The parts of the SHA-256 interface that do not depend on which library
// computes the digest.
#include <cstdint>

#include "sha256.h"

// Finish passes a null digest when hashing failed; the text then becomes empty and the result
// false.
bool sha256_digest_to_hex(const unsigned char* digest, char hex[kSha256HexLength + 1]) {
    constexpr char kDigits[] = "0123456789abcdef";
    if (digest == nullptr) {
        hex[0] = '\0';
        return false;
    }
    // High four bits first, so a byte 0x3a becomes "3a".
    for (int i = 0; i < 32; ++i) {
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 15];
    }
    hex[kSha256HexLength] = '\0';
    return true;
}

void sha256_update_u64(Sha256* hash, uint64_t value) {
    uint8_t bytes[8];
    // Shifting puts the lowest byte first whatever the machine's byte order: 0x0102 is hashed as
    // 02 01 and six zeros.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    sha256_update(hash, bytes, sizeof bytes);
}

bool sha256_hex(const void* bytes, size_t length, char hex[kSha256HexLength + 1]) {
    Sha256 hash;
    if (!sha256_begin(&hash)) return false;
    sha256_update(&hash, bytes, length);
    return sha256_finish(&hash, hex);
}

bool is_sha256_hex(const char* text) {
    if (text == nullptr) return false;
    size_t i = 0;
    for (; text[i] != '\0'; ++i) {
        // Overlong text is refused here without reading on; shorter text fails the final length
        // check, and capitals are refused too.
        if (i >= kSha256HexLength) return false;
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return i == kSha256HexLength;
}
