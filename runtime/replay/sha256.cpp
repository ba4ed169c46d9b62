/*
 * Computes SHA-256 digests through OpenSSL's EVP interface and renders them as lowercase hex.
 * sha256_begin stores an EVP context in the caller's Sha256, the update functions feed it, and
 * sha256_finish or sha256_abandon frees it and nulls the state. sha256_hex runs that sequence for
 * one buffer, while is_sha256_hex checks that a text has the same form.
 */
#include "sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

bool sha256_begin(Sha256* hash) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context);
        hash->state = nullptr;
        return false;
    }
    hash->state = context;
    return true;
}

void sha256_update(Sha256* hash, const void* bytes, size_t length) {
    if (hash->state != nullptr && length > 0) {
        EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(hash->state), bytes, length);
    }
}

void sha256_update_u64(Sha256* hash, uint64_t value) {
    uint8_t bytes[8];
    // Least significant byte first, whatever the host's byte order: 258 is hashed as 02 01 and six
    // zero bytes.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    sha256_update(hash, bytes, sizeof bytes);
}

bool sha256_finish(Sha256* hash, char hex[kSha256HexLength + 1]) {
    EVP_MD_CTX* context = static_cast<EVP_MD_CTX*>(hash->state);
    hash->state = nullptr;
    unsigned char digest[32];
    unsigned int length = 0;
    const bool ok = context != nullptr && EVP_DigestFinal_ex(context, digest, &length) == 1 && length == 32;
    EVP_MD_CTX_free(context);
    if (!ok) {
        hex[0] = '\0';
        return false;
    }
    // Each call writes two digits and a NUL that the next call overwrites; the last NUL lands at
    // hex[64].
    for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return true;
}

void sha256_abandon(Sha256* hash) {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(hash->state));
    hash->state = nullptr;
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
