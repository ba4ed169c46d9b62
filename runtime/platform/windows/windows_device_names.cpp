/*
 * Reduces a path to the stem of its last component, then matches that by length and letters
 * against a fixed list.
 */
#include "windows_device_names.h"

#include <cctype>
#include <cstring>

namespace {

// Only `a` is folded, so `b` must be upper case. Callers check the length first, which keeps both
// reads in range.
bool same_letters(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
}

}  // namespace

bool fs_windows_device_name(const char* path) {
    if (path == nullptr) return false;
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
    }
    // The base name ends at the first dot; spaces before it do not count.
    size_t n = std::strcspn(name, ".");
    while (n > 0 && name[n - 1] == ' ') --n;
    // For "logs/nul .tar.gz" the stem up to the first dot is "nul ", trimmed to 3 characters, so
    // it matches NUL.
    if (n == 3) {
        return same_letters(name, "CON", 3) || same_letters(name, "PRN", 3) || same_letters(name, "AUX", 3) ||
               same_letters(name, "NUL", 3);
    }
    if (n == 4 && (same_letters(name, "COM", 3) || same_letters(name, "LPT", 3))) {
        return name[3] >= '1' && name[3] <= '9';
    }
    if (n == 6 && same_letters(name, "CONIN$", 6)) return true;
    if (n == 7 && same_letters(name, "CONOUT$", 7)) return true;
    return false;
}
