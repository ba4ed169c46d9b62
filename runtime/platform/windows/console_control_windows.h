// The console control handler's answer to each event, apart from its
// installation so that tests can hand it events directly.
#pragma once

// What the handler does with console control event `type` (CTRL_C_EVENT,
// CTRL_CLOSE_EVENT, ...): nonzero when it handled the event. A close,
// log-off or shutdown asks the game to quit and returns once the game has
// ended (or when kConsoleCloseWaitMs have passed), since Windows ends the
// process when the handler returns. A first Ctrl+C or Ctrl+Break asks the
// game to quit and lets it go on to save; a second one, while the game has
// still not ended, is left to Windows, which ends the process.
int console_control_answer(unsigned long type);
