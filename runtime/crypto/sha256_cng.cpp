// SHA-256 through Windows CNG (bcrypt): the hashing Windows itself keeps up
// to date, so the Windows build needs no OpenSSL of its own.
#include <windows.h>

#include <bcrypt.h>

#include <new>

#include "sha256.h"

namespace {

// A CNG hash with the algorithm provider it was made from.
struct CngHash {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
};

bool succeeded(NTSTATUS status) { return status >= 0; }

void release(CngHash* h) {
    if (h == nullptr) return;
    if (h->hash != nullptr) BCryptDestroyHash(h->hash);
    if (h->algorithm != nullptr) BCryptCloseAlgorithmProvider(h->algorithm, 0);
    delete h;
}

}  // namespace

bool sha256_begin(Sha256* hash) {
    hash->state = nullptr;
    CngHash* h = new (std::nothrow) CngHash;
    if (h == nullptr) return false;
    if (!succeeded(BCryptOpenAlgorithmProvider(&h->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !succeeded(BCryptCreateHash(h->algorithm, &h->hash, nullptr, 0, nullptr, 0, 0))) {
        release(h);
        return false;
    }
    hash->state = h;
    return true;
}

void sha256_update(Sha256* hash, const void* bytes, size_t length) {
    CngHash* h = static_cast<CngHash*>(hash->state);
    if (h == nullptr) return;
    // BCryptHashData takes at most 4 GiB - 1 at a time.
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    while (length > 0) {
        const ULONG part = length > 0x40000000u ? 0x40000000u : static_cast<ULONG>(length);
        if (!succeeded(BCryptHashData(h->hash, const_cast<PUCHAR>(p), part, 0))) {
            // A failed update must not yield a digest: the hash is dropped.
            release(h);
            hash->state = nullptr;
            return;
        }
        p += part;
        length -= part;
    }
}

bool sha256_finish(Sha256* hash, char hex[kSha256HexLength + 1]) {
    CngHash* h = static_cast<CngHash*>(hash->state);
    hash->state = nullptr;
    unsigned char digest[32];
    const bool ok = h != nullptr && succeeded(BCryptFinishHash(h->hash, digest, sizeof digest, 0));
    release(h);
    return sha256_digest_to_hex(ok ? digest : nullptr, hex);
}

void sha256_abandon(Sha256* hash) {
    release(static_cast<CngHash*>(hash->state));
    hash->state = nullptr;
}
