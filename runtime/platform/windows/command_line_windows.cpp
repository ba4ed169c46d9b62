// The wide command line, split as the C runtime splits it, in UTF-8.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "utf16_path.h"

namespace {

std::vector<std::string> g_texts;
std::vector<char*> g_pointers;

}  // namespace

void command_line_utf8(int* argc, char*** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return;  // keep what the C runtime gave
    g_texts.clear();
    for (int i = 0; i < count; ++i) g_texts.push_back(utf8_from_utf16(wide[i]));
    LocalFree(wide);
    g_pointers.clear();
    for (std::string& text : g_texts) g_pointers.push_back(text.data());
    g_pointers.push_back(nullptr);
    *argc = count;
    *argv = g_pointers.data();
}
