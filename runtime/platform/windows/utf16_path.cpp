/*
 * Both directions use two calls: the first measures with no output buffer, the second fills a
 * string of exactly that size.
 */
#include "utf16_path.h"

#include <windows.h>

std::wstring utf16_from_utf8(const char* utf8) {
    if (utf8 == nullptr || utf8[0] == '\0') return std::wstring();
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out.data(), units);
    // Passing -1 counts the terminator too, so "ab" measures 3 units and is cut to 2.
    out.resize(static_cast<size_t>(units - 1));  // the NUL
    return out;
}

std::string utf8_from_utf16(const wchar_t* utf16, int length) {
    if (utf16 == nullptr || length == 0) return std::string();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16, length, out.data(), bytes, nullptr, nullptr);
    // An explicit length counts no terminator, so cutting there would lose a real byte.
    if (length < 0) out.resize(static_cast<size_t>(bytes - 1));  // the NUL
    return out;
}
