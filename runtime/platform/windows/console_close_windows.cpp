// The console on Windows: a console control handler turns the console's
// events into a quit request. Without it closing the console window ends
// the game at once, unsaved.
#include <windows.h>

#include "console_close.h"
#include "console_control_windows.h"

namespace {

bool g_watching = false;

BOOL WINAPI on_console_control(DWORD type) { return console_control_answer(type) != 0 ? TRUE : FALSE; }

}  // namespace

int console_control_answer(unsigned long type) {
    switch (type) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return console_close_note_interrupt() ? 1 : 0;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            console_close_note_request();
            console_close_wait_for_end(kConsoleCloseWaitMs);
            return 1;
        default:
            return 0;
    }
}

void console_close_watch() {
    if (g_watching) return;
    g_watching = true;
    SetConsoleCtrlHandler(on_console_control, TRUE);
}
