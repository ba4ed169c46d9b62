// The program's arguments as UTF-8, the one text encoding of its paths. On
// Windows the C runtime hands main its arguments in the ANSI code page, which
// has no room for most of the world's letters (a replay in C:\Users\Zoë on a
// Russian system, a folder named in Cyrillic on a German one); there they are
// taken from the wide command line instead. Elsewhere they already are UTF-8.
#pragma once

// Replaces `*argc` and `*argv` by the UTF-8 arguments (kept for the rest of
// the process). Call once, first thing in main.
void command_line_utf8(int* argc, char*** argv);
