// The reserved device names of Windows: a file whose last path component is
// CON, PRN, AUX, NUL, COM1..COM9 or LPT1..LPT9 (any case, with or without an
// extension, with trailing spaces or dots), or CONIN$ / CONOUT$, names a
// device, whatever folder it seems to be in. Plain string logic, so it is
// tested on every platform.
#pragma once

bool fs_windows_device_name(const char* path);
