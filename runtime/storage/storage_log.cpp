#include "storage_log.h"

#include <SDL3/SDL_log.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The failures logged since the last success of their key. A failing save
// repeats every few seconds; its reason is worth one line, not one a save.
struct LoggedFailure {
    char folder[64], key[64], operation[24], error[128];
};

constexpr int kLoggedFailures = 32;

struct LoggedFailures {
    LoggedFailure entries[kLoggedFailures];
    int count;
};

// Where notices for the player go. Set by the runtime when graphics start;
// storage is reached from the guest's services, which carry no context.
StorageNoticeSink g_notice_sink = nullptr;

// The failures logged so far. File-scope: storage is reached through the
// guest's services, which carry no context, and the table spans the process.
LoggedFailures g_logged{};

// Guards the failure table (written by whichever thread saves).
std::mutex g_logged_mutex;

// Guards the last notice and the waiting ones.
std::mutex g_notice_mutex;
// The last notice written to the log.
char g_last_notice[512];
// Notices waiting for the main thread's poll or for a sink: given on the
// save worker, or before graphics started (at the claim of the save
// folder). The newest kWaitingNotices are kept.
struct WaitingNotice {
    char text[512];
    int seconds;
};
constexpr int kWaitingNotices = 4;
WaitingNotice g_waiting[kWaitingNotices];
int g_waiting_count = 0;

thread_local bool t_defer_notices = false;

bool same_key(const LoggedFailure& f, const char* folder, const char* key) {
    return std::strcmp(f.folder, folder) == 0 && std::strcmp(f.key, key) == 0;
}

}  // namespace

void storage_log_read_failed(const char* folder, const char* key, const char* operation, const char* error) {
    SDL_Log("Kelvra storage: read failed folder=%s key=%s operation=%s error=%s", folder, key, operation, error);
}

void storage_log_write_failed(const char* folder, const char* key, const char* operation, const char* error) {
    // The player sees every failed save, not only its first line in the log;
    // but a game with no save folder at all was told so at its start.
    if (std::strcmp(error, kNoSaveFolder) != 0) {
        char notice[256];
        std::snprintf(notice, sizeof notice,
                      "Saving failed (%s). Your progress since the last save is not stored yet; the game keeps trying.",
                      error);
        storage_notice(notice, 12);
    }
    LoggedFailure failure{};
    const std::lock_guard<std::mutex> lock(g_logged_mutex);
    std::snprintf(failure.folder, sizeof failure.folder, "%s", folder);
    std::snprintf(failure.key, sizeof failure.key, "%s", key);
    std::snprintf(failure.operation, sizeof failure.operation, "%s", operation);
    std::snprintf(failure.error, sizeof failure.error, "%s", error);
    for (int i = 0; i < g_logged.count; ++i) {
        const LoggedFailure& f = g_logged.entries[i];
        if (same_key(f, failure.folder, failure.key) && std::strcmp(f.operation, failure.operation) == 0 &&
            std::strcmp(f.error, failure.error) == 0) {
            return;
        }
    }
    // A full table still logs; it only stops remembering, so that a key
    // whose writes fail in many ways is not silenced.
    if (g_logged.count < kLoggedFailures) g_logged.entries[g_logged.count++] = failure;
    SDL_Log("Kelvra storage: write failed folder=%s key=%s operation=%s error=%s", failure.folder, failure.key,
            failure.operation, failure.error);
}

void storage_log_write_succeeded(const char* folder, const char* key) {
    bool had_failed = false;
    int kept = 0;
    std::unique_lock<std::mutex> lock(g_logged_mutex);
    for (int i = 0; i < g_logged.count; ++i) {
        if (same_key(g_logged.entries[i], folder, key)) {
            had_failed = true;
        } else {
            g_logged.entries[kept++] = g_logged.entries[i];
        }
    }
    g_logged.count = kept;
    lock.unlock();
    if (!had_failed) return;
    SDL_Log("Kelvra storage: saving works again folder=%s key=%s", folder, key);
    storage_notice("Saving works again. Your progress is stored.", 5);
}

namespace {

// Takes the waiting notices out, oldest first.
int take_waiting(WaitingNotice* out) {
    const std::lock_guard<std::mutex> lock(g_notice_mutex);
    const int n = g_waiting_count;
    for (int i = 0; i < n; ++i) out[i] = g_waiting[i];
    g_waiting_count = 0;
    return n;
}

void hand_waiting_to(StorageNoticeSink sink) {
    if (sink == nullptr) return;
    WaitingNotice taken[kWaitingNotices];
    const int n = take_waiting(taken);
    for (int i = 0; i < n; ++i) sink(taken[i].text, taken[i].seconds);
}

}  // namespace

void storage_set_notice_sink(StorageNoticeSink sink) {
    g_notice_sink = sink;
    hand_waiting_to(sink);
}

void storage_notice_poll() { hand_waiting_to(g_notice_sink); }

void storage_defer_notices_on_this_thread() { t_defer_notices = true; }

void storage_notice(const char* text, int seconds) {
    // The sink is set and used on the main thread only.
    const StorageNoticeSink sink = t_defer_notices ? nullptr : g_notice_sink;
    {
        const std::lock_guard<std::mutex> lock(g_notice_mutex);
        if (sink == nullptr) {
            if (g_waiting_count == kWaitingNotices) {
                for (int i = 1; i < kWaitingNotices; ++i) g_waiting[i - 1] = g_waiting[i];
                --g_waiting_count;
            }
            WaitingNotice& w = g_waiting[g_waiting_count++];
            std::snprintf(w.text, sizeof w.text, "%s", text);
            w.seconds = seconds;
        }
        // Logged once until another notice comes: a failing save repeats it.
        if (std::strcmp(text, g_last_notice) != 0) {
            std::snprintf(g_last_notice, sizeof g_last_notice, "%s", text);
            SDL_Log("Kelvra storage notice: %s", text);
        }
    }
    if (sink != nullptr) sink(text, seconds);
}
