// The host side of a fatal guest fault: say what went wrong and stop at once.
#include "guest_fault.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "kelvra_guest_abi.h"

namespace {
std::atomic<void (*)()> g_before_exit{nullptr};
}

void guest_fault_set_before_exit(void (*before_exit)()) { g_before_exit.store(before_exit); }

void kelvra_guest_fault(const char* message) {
    std::fprintf(stderr, "Kelvra guest fault: %s\n", message ? message : "(no message)");
    std::fflush(stderr);
    // Taken once: a fault while it runs goes straight to the abort.
    if (void (*before_exit)() = g_before_exit.exchange(nullptr)) before_exit();
    std::abort();
}
