#include "storage_log.h"

#include <SDL3/SDL_log.h>

#include <cstdio>
#include <cstring>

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

// The last notice written to the log.
char g_last_notice[512];
// A notice given before there was a sink, shown once the sink is set.
char g_pending_notice[512];
int g_pending_seconds = 0;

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
    for (int i = 0; i < g_logged.count; ++i) {
        if (same_key(g_logged.entries[i], folder, key)) {
            had_failed = true;
        } else {
            g_logged.entries[kept++] = g_logged.entries[i];
        }
    }
    g_logged.count = kept;
    if (!had_failed) return;
    SDL_Log("Kelvra storage: saving works again folder=%s key=%s", folder, key);
    storage_notice("Saving works again. Your progress is stored.", 5);
}

void storage_set_notice_sink(StorageNoticeSink sink) {
    g_notice_sink = sink;
    if (sink != nullptr && g_pending_notice[0] != '\0') {
        sink(g_pending_notice, g_pending_seconds);
        g_pending_notice[0] = '\0';
    }
}

void storage_notice(const char* text, int seconds) {
    if (g_notice_sink == nullptr) {
        // Told before graphics started (at the claim of the save folder):
        // kept for the sink, which shows it as soon as it is set.
        std::snprintf(g_pending_notice, sizeof g_pending_notice, "%s", text);
        g_pending_seconds = seconds;
    }
    // Logged once until another notice comes: a failing save repeats it.
    if (std::strcmp(text, g_last_notice) != 0) {
        std::snprintf(g_last_notice, sizeof g_last_notice, "%s", text);
        SDL_Log("Kelvra storage notice: %s", text);
    }
    if (g_notice_sink != nullptr) g_notice_sink(text, seconds);
}
