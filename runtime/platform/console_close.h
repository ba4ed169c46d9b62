// A console that goes away with the game still in it: its window closed,
// the user logging off or the system shutting down (Windows), the terminal
// hanging up (SIGHUP on Linux), or Ctrl+C / Ctrl+Break in a Windows console.
// Each asks the game to quit as Escape does, so that it saves first; where
// the system ends the process as soon as its handler returns (a closing
// Windows console), the handler waits, within the few seconds the system
// allows, until the game says it has ended.
//
// The request is a flag the runtime polls once a frame; setting it is safe
// from a signal handler and from the system's handler thread.
#pragma once

#include <cstdint>

// How long a closing console's handler waits for the game to end. Windows
// ends the process about five seconds after a close, log-off or shutdown
// event whatever the handler does; the wait stops short of that.
inline constexpr uint32_t kConsoleCloseWaitMs = 4500;

// Installs this platform's handler (once; later calls do nothing).
void console_close_watch();

// Whether the console has asked the game to quit.
bool console_close_requested();

// The game has quit (it saved what it had) and the process is about to
// end: a handler waiting for that returns now.
void console_close_game_ended();

// What the handlers share, built the same on every platform.
// Notes the request (async-signal-safe).
void console_close_note_request();
// Notes an interrupt (Ctrl+C): true for the first, which becomes the quit
// request; later ones, while the game is still quitting, are for the system
// to act on (it ends the process).
bool console_close_note_interrupt();
// Waits until the game has ended or `wait_ms` have passed; true when it ended.
bool console_close_wait_for_end(uint32_t wait_ms);
// Forgets a request and an end, for tests that play several in one process.
void console_close_reset_for_test();
