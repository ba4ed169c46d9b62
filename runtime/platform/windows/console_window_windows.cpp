// The console on Windows: the console window the process was given (a
// console program started from Explorer gets one), or the terminal it runs
// in, which understands the minimise request once virtual terminal
// processing is on.
#include <windows.h>

#include "console_window.h"

bool console_window_visible() {
    const HWND console = GetConsoleWindow();
    return console != nullptr && IsWindowVisible(console);
}

void console_window_minimise() {
    const HWND console = GetConsoleWindow();
    if (console == nullptr) return;
    const HWND owner = GetAncestor(console, GA_ROOTOWNER);
    ShowWindow(owner != nullptr ? owner : console, SW_FORCEMINIMIZE);
}

namespace {

HANDLE open_console_output() {
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

}  // namespace

bool console_is_terminal() {
    const HANDLE out = open_console_output();
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    const bool console = GetConsoleMode(out, &mode) != 0;
    CloseHandle(out);
    return console;
}

void console_terminal_request() {
    const HANDLE out = open_console_output();
    if (out == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
        DWORD written = 0;
        WriteConsoleA(out, "\x1b[2t", 4, &written, nullptr);
        SetConsoleMode(out, mode);
    }
    CloseHandle(out);
}
