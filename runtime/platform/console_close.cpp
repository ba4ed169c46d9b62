// The request flag and the wait for the game's end, shared by the platforms'
// console handlers.
#include "console_close.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Lock-free, so that a signal handler may set it.
std::atomic<bool> g_requested{false};
std::atomic<int> g_interrupts{0};
static_assert(std::atomic<bool>::is_always_lock_free);

std::mutex g_end_mutex;
std::condition_variable g_end_changed;
bool g_ended = false;

}  // namespace

void console_close_note_request() { g_requested.store(true); }

bool console_close_note_interrupt() {
    if (g_interrupts.fetch_add(1) > 0) return false;
    console_close_note_request();
    return true;
}

bool console_close_requested() { return g_requested.load(); }

void console_close_game_ended() {
    {
        const std::lock_guard<std::mutex> lock(g_end_mutex);
        g_ended = true;
    }
    g_end_changed.notify_all();
}

bool console_close_wait_for_end(uint32_t wait_ms) {
    std::unique_lock<std::mutex> lock(g_end_mutex);
    return g_end_changed.wait_for(lock, std::chrono::milliseconds(wait_ms), [] { return g_ended; });
}

void console_close_reset_for_test() {
    g_requested.store(false);
    g_interrupts.store(0);
    const std::lock_guard<std::mutex> lock(g_end_mutex);
    g_ended = false;
}
