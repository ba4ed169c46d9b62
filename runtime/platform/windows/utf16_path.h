// Paths cross into Windows as UTF-16: the program keeps UTF-8 everywhere and
// converts at the wide (W) calls, so that any letter of a user's name or
// folder reaches the file system as it is.
#pragma once

#include <string>

// `utf8` as UTF-16; empty when it is not valid UTF-8 (or null).
std::wstring utf16_from_utf8(const char* utf8);
// `utf16` (of `length` units, or up to its NUL when length is -1) as UTF-8.
std::string utf8_from_utf16(const wchar_t* utf16, int length = -1);
