// stb_truetype's implementation, compiled here rather than taken from the
// system's prebuilt library: the glyph advances it bakes become text widths
// that the guest reads back into its state, so they must come out of the
// same single-precision, contraction-free arithmetic as the guest's own on
// every CPU (a distribution's aarch64 build of the library fuses
// multiply-adds, for one).
#include <cfloat>

static_assert(FLT_EVAL_METHOD == 0, "text measurement needs single-precision float evaluation");

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
