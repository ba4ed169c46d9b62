// The console on Linux and other POSIX systems: no console window of the
// process's own; the terminal on standard error is asked to minimise.
#include <unistd.h>

#include <cstdio>

#include "console_window.h"

bool console_window_visible() { return false; }

void console_window_minimise() {}

bool console_is_terminal() { return isatty(STDERR_FILENO) == 1; }

void console_terminal_request() {
    std::fputs("\x1b[2t", stderr);
    std::fflush(stderr);
}
