// SHA-256 through OpenSSL's libcrypto (Linux builds).
#include "sha256.h"

#include <openssl/evp.h>


bool sha256_begin(Sha256* hash) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // One branch serves both failures, since freeing a null context does nothing. The null state
    // left behind makes later updates do nothing and finish return false.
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

bool sha256_finish(Sha256* hash, char hex[kSha256HexLength + 1]) {
    EVP_MD_CTX* context = static_cast<EVP_MD_CTX*>(hash->state);
    // Cleared before the context is freed, so a later finish or abandon cannot free it twice.
    hash->state = nullptr;
    unsigned char digest[32];
    unsigned int length = 0;
    // The null test comes first, so a hash that never began does not reach OpenSSL here.
    const bool ok = context != nullptr && EVP_DigestFinal_ex(context, digest, &length) == 1 && length == 32;
    EVP_MD_CTX_free(context);
    return sha256_digest_to_hex(ok ? digest : nullptr, hex);
}

void sha256_abandon(Sha256* hash) {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(hash->state));
    hash->state = nullptr;
}

