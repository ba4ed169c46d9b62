// The save worker: one thread, a list of waiting texts (one per key), and
// the handshakes of flush and finish.
#include "storage_save_queue.h"

#include <SDL3/SDL_log.h>
#include <SDL3/SDL_mutex.h>
#include <SDL3/SDL_thread.h>

#include <atomic>
#include <deque>
#include <string>

#include "storage_log.h"

namespace {

struct PendingSave {
    StorageSaveWriter writer;
    std::string folder, key, text;
};

// File-scope: the guest's save service, which carries no context, puts
// here, and the queue spans the process.
struct SaveQueue {
    SDL_Mutex* mutex = nullptr;
    SDL_Condition* changed = nullptr;  // work came, work was done, or stop
    SDL_Thread* thread = nullptr;
    std::deque<PendingSave> waiting;   // oldest first
    bool writing = false;              // the worker holds a text it took
    bool stopping = false;
    bool threaded = true;              // puts go to a worker when one can be made
    bool thread_failed = false;        // told once; later puts write at once
};

SaveQueue g_queue;
std::atomic<StorageWrittenHook> g_written_hook{nullptr};

// Set on the worker: a flush from there would wait for itself.
thread_local bool t_on_worker = false;

// The mutex and condition are made on first use and kept for the process,
// so that a flush from any path finds them; false when they cannot be made.
bool ready() {
    if (g_queue.mutex != nullptr) return true;
    SDL_Mutex* mutex = SDL_CreateMutex();
    SDL_Condition* changed = SDL_CreateCondition();
    if (mutex == nullptr || changed == nullptr) {
        SDL_DestroyMutex(mutex);
        SDL_DestroyCondition(changed);
        return false;
    }
    g_queue.mutex = mutex;
    g_queue.changed = changed;
    return true;
}

int SDLCALL worker(void*) {
    // Notices for the player are drawn on the main thread: from here they
    // are queued for the runtime's poll.
    storage_defer_notices_on_this_thread();
    t_on_worker = true;
    SDL_LockMutex(g_queue.mutex);
    for (;;) {
        while (g_queue.waiting.empty() && !g_queue.stopping) SDL_WaitCondition(g_queue.changed, g_queue.mutex);
        if (g_queue.waiting.empty()) break;  // stopping, and nothing left
        const PendingSave save = std::move(g_queue.waiting.front());
        g_queue.waiting.pop_front();
        g_queue.writing = true;
        SDL_UnlockMutex(g_queue.mutex);
        if (save.writer(save.folder.c_str(), save.key.c_str(), save.text.data(),
                       static_cast<int32_t>(save.text.size())) == 1) {
            if (const StorageWrittenHook hook = g_written_hook.load()) {
                hook(save.folder.c_str(), save.key.c_str(), save.text.data(), save.text.size());
            }
        }
        SDL_LockMutex(g_queue.mutex);
        g_queue.writing = false;
        SDL_BroadcastCondition(g_queue.changed);
    }
    SDL_UnlockMutex(g_queue.mutex);
    return 0;
}

// Starts the worker if there is none yet; false when saves are to be
// written at once. Called with the mutex held.
bool worker_running() {
    if (g_queue.thread != nullptr) return true;
    if (!g_queue.threaded || g_queue.thread_failed) return false;
    g_queue.stopping = false;
    g_queue.thread = SDL_CreateThread(worker, "kelvra_save", nullptr);
    if (g_queue.thread == nullptr) {
        g_queue.thread_failed = true;
        SDL_Log("Kelvra storage: no save thread (%s); saves are written at once", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace

void storage_save_queue_put(StorageSaveWriter writer, const char* folder, const char* key, const char* data,
                            size_t length) {
    if (!ready()) {
        writer(folder, key, data, static_cast<int32_t>(length));
        return;
    }
    SDL_LockMutex(g_queue.mutex);
    if (!worker_running()) {
        SDL_UnlockMutex(g_queue.mutex);
        writer(folder, key, data, static_cast<int32_t>(length));
        return;
    }
    // The key's older text that still waits is dropped: only the newest
    // counts, and it goes after everything saved before it.
    for (auto it = g_queue.waiting.begin(); it != g_queue.waiting.end(); ++it) {
        if (it->folder == folder && it->key == key) {
            g_queue.waiting.erase(it);
            break;
        }
    }
    g_queue.waiting.push_back(PendingSave{writer, folder, key, std::string(data, length)});
    SDL_BroadcastCondition(g_queue.changed);
    SDL_UnlockMutex(g_queue.mutex);
}

void storage_save_queue_flush() {
    if (g_queue.mutex == nullptr || t_on_worker) return;
    SDL_LockMutex(g_queue.mutex);
    while (g_queue.thread != nullptr && (!g_queue.waiting.empty() || g_queue.writing)) {
        SDL_WaitCondition(g_queue.changed, g_queue.mutex);
    }
    SDL_UnlockMutex(g_queue.mutex);
}

void storage_save_queue_finish() {
    if (g_queue.mutex == nullptr || t_on_worker) return;
    SDL_LockMutex(g_queue.mutex);
    SDL_Thread* thread = g_queue.thread;
    g_queue.stopping = true;
    SDL_BroadcastCondition(g_queue.changed);
    SDL_UnlockMutex(g_queue.mutex);
    // The worker writes everything still waiting before it ends.
    if (thread != nullptr) SDL_WaitThread(thread, nullptr);
    SDL_LockMutex(g_queue.mutex);
    g_queue.thread = nullptr;
    g_queue.stopping = false;
    // The game has ended: a put after this (a test's next session) starts
    // a worker again.
    SDL_UnlockMutex(g_queue.mutex);
}

void storage_save_queue_set_threaded(bool threaded) {
    if (ready()) SDL_LockMutex(g_queue.mutex);
    g_queue.threaded = threaded;
    g_queue.thread_failed = false;
    if (g_queue.mutex != nullptr) SDL_UnlockMutex(g_queue.mutex);
}

void storage_save_queue_set_written_hook(StorageWrittenHook hook) { g_written_hook.store(hook); }
