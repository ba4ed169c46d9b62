// libFuzzer target: arbitrary guest asset paths resolved below a configured
// asset root and below the working directory, into output buffers of every
// size from 1 to 256 bytes (the first input byte picks it; the buffer is
// exactly that large, so a write past it is caught by AddressSanitizer).
//
// Besides the sanitizers, the run stops when a promise of the resolver is
// broken: with a configured root, a path is accepted exactly when it
// normalises and the root, a separator and its normal form fit, and then it
// resolves to exactly that, below the root; a normal form has no empty, "."
// or ".." segment, no leading separator and no backslash, and normalises to
// itself (unless folding made it start like a drive); a path resolved
// without a configured root is absolute and folded.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "asset_paths.h"

namespace {

constexpr const char* kRoot = "/pkg/root";

[[noreturn]] void broken(const char* what, const std::string& path) {
    std::fprintf(stderr, "asset_path_fuzz: %s (path \"", what);
    for (unsigned char c : path) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\")\n");
    std::abort();
}

bool folded(const std::string& s, bool absolute) {
    if (absolute != (!s.empty() && s[0] == '/')) return false;
    if (s.find('\\') != std::string::npos) return false;
    const std::string body = absolute ? s.substr(1) : s;
    if (body.empty()) return absolute;
    size_t start = 0;
    for (;;) {
        const size_t slash = body.find('/', start);
        const std::string segment = body.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t capacity = 1 + data[0];
    const std::string path(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
    std::unique_ptr<char[]> out(new char[capacity]);

    char normal[4096];
    const bool normalises = asset_normalize(path.c_str(), normal, sizeof normal);
    if (normalises) {
        if (!folded(normal, false) || std::strstr(normal, "://") != nullptr) {
            broken("a normal form is not folded", path);
        }
        // A normal form normalises to itself, except one that folding made
        // start like a drive ("./C:" is the file "C:" below the root, but
        // "C:" as given is refused).
        const bool drive_like = std::isalpha(static_cast<unsigned char>(normal[0])) && normal[1] == ':';
        char again[4096];
        if (!drive_like && (!asset_normalize(normal, again, sizeof again) || std::strcmp(again, normal) != 0)) {
            broken("a normal form does not normalise to itself", path);
        }
    }
    const bool small_normal = asset_normalize(path.c_str(), out.get(), capacity);
    if (small_normal != (normalises && std::strlen(normal) + 1 <= capacity)) {
        broken("normalising into a small buffer disagrees with its size", path);
    }
    if (small_normal && std::strcmp(out.get(), normal) != 0) broken("normalising depends on the buffer", path);

    const bool resolved = asset_resolve_in(kRoot, true, path.c_str(), out.get(), capacity);
    const std::string expected = normalises ? std::string(kRoot) + "/" + normal : std::string();
    const bool fits = normalises && expected.size() + 1 <= capacity;
    if (resolved != fits) broken(resolved ? "a path was resolved that should be refused" : "a good path was refused", path);
    if (resolved && expected != out.get()) broken("a path resolved elsewhere than below the root", path);

    if (asset_resolve_in(kRoot, false, path.c_str(), out.get(), capacity) && !folded(out.get(), true)) {
        broken("a development path is not absolute and folded", path);
    }
    return 0;
}
