// SHA-256 (FIPS 180-4) through the platform's maintained implementation,
// with the digest written as 64 lowercase hexadecimal characters: OpenSSL's
// libcrypto on Linux (sha256_openssl.cpp), Windows CNG (sha256_cng.cpp).
// Which one a build uses is chosen with the rest of the platform code
// (platform/platform.cmake).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kSha256HexLength = 64;

struct Sha256 {
    void* state;  // the library's digest context
};

bool sha256_begin(Sha256* hash);
void sha256_update(Sha256* hash, const void* bytes, size_t length);
void sha256_update_u64(Sha256* hash, uint64_t value);  // 8 bytes, little-endian
// Writes the digest as 64 hex characters and a NUL into hex[65]; releases the context.
bool sha256_finish(Sha256* hash, char hex[kSha256HexLength + 1]);
// Releases the context without a digest (after a failure midway).
void sha256_abandon(Sha256* hash);

// Writes a finished 32-byte digest as hex into hex[65] and returns true; with
// no digest (null: the library failed) writes "" and returns false.
bool sha256_digest_to_hex(const unsigned char* digest, char hex[kSha256HexLength + 1]);

bool sha256_hex(const void* bytes, size_t length, char hex[kSha256HexLength + 1]);

// True when text is exactly 64 characters of 0-9 and a-f.
bool is_sha256_hex(const char* text);
