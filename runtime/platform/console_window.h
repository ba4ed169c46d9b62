// The console the game was started from, minimised when the first visible
// game window appears so that it does not cover the game. One
// implementation per platform (console_window_posix.cpp: the terminal on
// standard error; console_window_windows.cpp: the process's console window).
#pragma once

// What to do about the console.
enum class ConsoleMinimise {
    kNothing,          // switched off, or there is no console to minimise
    kMinimiseWindow,   // minimise the console window itself
    kTerminalRequest,  // ask the terminal to minimise itself (ESC "[2t")
};

// The choice for the switch KELVRA_CONSOLE_START_MINIMIZED (`wanted`), a
// console window the process owns and sees (`visible_console_window`) and
// a terminal on its output (`terminal`): a visible console window is
// minimised; otherwise a terminal is asked to minimise itself.
ConsoleMinimise console_minimise_choice(bool wanted, bool visible_console_window, bool terminal);

// Whether the process has a console window that is visible.
bool console_window_visible();
// Forces the console window (its root owner) to minimise.
void console_window_minimise();
// Whether the console output is a terminal that can take a request.
bool console_is_terminal();
// Writes the terminal's own minimise request, ESC "[2t", to the console
// output (with virtual terminal processing on while it is written, where
// the platform needs that).
void console_terminal_request();
