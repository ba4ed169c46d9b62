// stb_truetype's implementation, compiled into the font fuzzing target so
// that AddressSanitizer watches its reads (the game links the installed
// library, which is not instrumented). Its assertions stay on: a font the
// font check lets through must never reach one of them. UndefinedBehavior-
// Sanitizer is off for this file only (see tests/fuzz/CMakeLists.txt): the
// library's own integer arithmetic is not this program's to change.
#undef NDEBUG
// The C library's maths first: the guest's own math.h is on the include path.
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
