// The terminal hanging up on Linux: closing the terminal window the game was
// started from sends SIGHUP, which would end the game unsaved. It becomes a
// quit request instead. SIGINT and SIGTERM need nothing here: SDL already
// turns them into its quit event. A SIGHUP that the starter chose to ignore
// (nohup) stays ignored.
#include <signal.h>

#include "console_close.h"

namespace {

void on_hangup(int) { console_close_note_request(); }

bool g_watching = false;

}  // namespace

void console_close_watch() {
    if (g_watching) return;
    g_watching = true;
    struct sigaction current {};
    if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction wanted {};
    wanted.sa_handler = on_hangup;
    sigemptyset(&wanted.sa_mask);
    wanted.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &wanted, nullptr);
}
