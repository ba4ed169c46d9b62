// The parts of the SHA-256 interface that do not depend on which library
// computes the digest.
#include <cstdint>

#include "sha256.h"

void sha256_update_u64(Sha256* hash, uint64_t value) {
    uint8_t bytes[8];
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
        if (i >= kSha256HexLength) return false;
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return i == kSha256HexLength;
}
