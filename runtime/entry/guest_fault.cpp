// The host side of a fatal guest fault: say what went wrong and stop at once.
#include <cstdio>
#include <cstdlib>

#include "kelvra_guest_abi.h"

void kelvra_guest_fault(const char* message) {
    std::fprintf(stderr, "Kelvra guest fault: %s\n", message ? message : "(no message)");
    std::fflush(stderr);
    std::abort();
}
