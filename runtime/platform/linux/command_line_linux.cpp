// Linux passes arguments as the bytes they were given: UTF-8 already.
#include "command_line.h"

void command_line_utf8(int*, char***) {}
