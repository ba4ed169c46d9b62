// Saves written by the save worker, against a disk that holds it: this test
// runs with the fault library preloaded (fault_preload.c), whose fsync
// waits while a gate file is missing. The guest's save service returns
// while the worker waits; a key saved again while its text waits keeps only
// the newest; the storage's end writes what waits; a failed write is logged
// once and told to the player only through the main thread's poll; reads
// find what was saved last.
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_thread.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "state_registry.h"
#include "storage.h"
#include "storage_log.h"
#include "storage_save_queue.h"
#include "../../temp_data_home.h"

namespace {

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Waits for a file the preloaded library makes (a handshake, not a time
// limit on the code under test: the bound only keeps a broken build from
// hanging the run).
bool wait_for_file(const std::string& path) {
    for (int i = 0; i < 30000 && !exists(path); ++i) usleep(1000);
    return exists(path);
}

void touch(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f != nullptr) std::fclose(f);
}

// The storage lines of the SDL log, from any thread, while an instance lives.
class StorageLines {
public:
    StorageLines() {
        SDL_GetLogOutputFunction(&previous_, &previous_data_);
        SDL_SetLogOutputFunction(&StorageLines::take, this);
    }
    ~StorageLines() { SDL_SetLogOutputFunction(previous_, previous_data_); }
    size_t count(const std::string& start) {
        const std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (const std::string& line : lines_) n += line.rfind(start, 0) == 0 ? 1 : 0;
        return n;
    }

private:
    static void take(void* self, int, SDL_LogPriority, const char* message) {
        StorageLines* s = static_cast<StorageLines*>(self);
        const std::lock_guard<std::mutex> lock(s->mutex_);
        s->lines_.push_back(message);
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
    SDL_LogOutputFunction previous_ = nullptr;
    void* previous_data_ = nullptr;
};

// Notices that reached the sink, with the thread each came on.
struct Notice {
    std::string text;
    SDL_ThreadID thread;
};
std::mutex g_notices_mutex;
std::vector<Notice> g_notices;
void record_notice(const char* text, int) {
    const std::lock_guard<std::mutex> lock(g_notices_mutex);
    g_notices.push_back({text, SDL_GetCurrentThreadID()});
}
std::vector<Notice> notices() {
    const std::lock_guard<std::mutex> lock(g_notices_mutex);
    return g_notices;
}

void set_variable(const char* name, const char* value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

class SaveQueue : public ::testing::Test {
protected:
    void SetUp() override {
        data_home_ = std::make_unique<TempDataHome>("kelvra_save_queue");
        ASSERT_FALSE(data_home_->path().empty());
        dir_ = game_preference_dir();
        ASSERT_EQ(dir_.rfind(data_home_->path(), 0), 0u) << dir_;
        gate_ = data_home_->path() + "/gate";
        registry_reset();
        for (const char* text : {"tobrel_tower", "tower", "sound", "broken"}) register_string(name_hash(text), text);
        bind_u8_collection(name_hash("app.game.code"), 0, code_, sizeof code_);
        bind_i32_scalar(name_hash("app.game.code.length"), &code_length_);
        bind_i32_scalar(name_hash("app.game.code.max_length"), &code_max_);
    }
    void TearDown() override {
        // Whatever happened, the worker is let go and done before the home goes.
        touch(gate_);
        storage_save_queue_finish();
        set_variable("KELVRA_FAULT_FSYNC_GATE", nullptr);
        set_variable("KELVRA_FAULT_NAME", nullptr);
        registry_reset();
        storage_set_notice_sink(nullptr);
    }

    // The guest's save of `text` under `key`.
    int32_t save(const char* key, const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) code_[i] = static_cast<uint8_t>(text[i]);
        code_[text.size()] = 0;
        code_length_ = static_cast<int32_t>(text.size());
        return storage_save_service(name_hash("tobrel_tower"), name_hash(key), name_hash("app.game.code"),
                                    code_length_);
    }

    std::string file(const std::string& name) const {
        FILE* f = std::fopen((dir_ + name).c_str(), "rb");
        if (f == nullptr) return "<missing>";
        std::string s;
        for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
        std::fclose(f);
        return s;
    }
    void put(const std::string& name, const std::string& content) const {
        FILE* f = std::fopen((dir_ + name).c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }

    // Closes the gate: every sync of the process waits until it opens.
    void hold_syncs() {
        std::remove(gate_.c_str());
        std::remove((gate_ + ".held").c_str());
        std::remove((gate_ + ".passed").c_str());
        set_variable("KELVRA_FAULT_FSYNC_GATE", gate_.c_str());
    }
    bool worker_held() { return wait_for_file(gate_ + ".held"); }
    bool a_sync_passed() const { return exists(gate_ + ".passed"); }
    void open_gate() { touch(gate_); }

    std::unique_ptr<TempDataHome> data_home_;
    std::string dir_, gate_;
    uint8_t code_[64] = {};
    int32_t code_length_ = 0;
    int32_t code_max_ = 64;
};

// The save returns while its write waits in a sync; the text is there once
// the disk goes on and the queue is flushed, the one it replaced kept.
TEST_F(SaveQueue, TheServiceReturnsWhileTheWriteWaitsForTheDisk) {
    put("tower.ascii", "OLD");
    hold_syncs();
    EXPECT_EQ(save("tower", "NEW"), 1);
    ASSERT_TRUE(worker_held()) << "the write reached its sync";
    EXPECT_FALSE(a_sync_passed()) << "the service returned before any sync went through";
    EXPECT_EQ(file("tower.ascii"), "OLD") << "not replaced while the sync waits";
    open_gate();
    storage_save_queue_flush();
    EXPECT_EQ(file("tower.ascii"), "NEW");
    EXPECT_EQ(file("tower.previous.ascii"), "OLD");
}

// Saves of a key made while its write waits leave only the newest to write:
// the one in progress (T1) and then T4. Had T2 and T3 been written, the
// previous file would hold T3; had anything older come after T4, the stored
// one would not be T4.
TEST_F(SaveQueue, ANewerSaveOfAKeyReplacesTheWaitingOne) {
    put("tower.ascii", "T0");
    hold_syncs();
    ASSERT_EQ(save("tower", "T1"), 1);
    ASSERT_TRUE(worker_held());
    for (const char* text : {"T2", "T3", "T4"}) EXPECT_EQ(save("tower", text), 1) << text;
    open_gate();
    storage_save_queue_flush();
    EXPECT_EQ(file("tower.ascii"), "T4");
    EXPECT_EQ(file("tower.previous.ascii"), "T1") << "the text saved before T4 that was really written";
}

// A read waits for the saves before it: it finds the newest text, never the
// one on the disk before them.
TEST_F(SaveQueue, ALoadFindsTheLastSave) {
    put("tower.ascii", "OLD");
    hold_syncs();
    ASSERT_EQ(save("tower", "MID"), 1);
    ASSERT_TRUE(worker_held());
    ASSERT_EQ(save("tower", "NEWEST"), 1);
    open_gate();
    for (uint8_t& b : code_) b = 0;
    EXPECT_EQ(storage_load_service(name_hash("tobrel_tower"), name_hash("tower"), name_hash("app.game.code"), 64), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(code_), 6), "NEWEST");
}

// The storage's end writes everything that waits: the text being written
// and the one behind it.
TEST_F(SaveQueue, TheEndWritesWhatWaits) {
    put("tower.ascii", "OLD");
    hold_syncs();
    ASSERT_EQ(save("tower", "FIRST"), 1);
    ASSERT_TRUE(worker_held());
    ASSERT_EQ(save("tower", "LAST"), 1);
    ASSERT_EQ(save("sound", "S"), 1);
    open_gate();
    storage_save_queue_finish();
    EXPECT_EQ(file("tower.ascii"), "LAST");
    EXPECT_EQ(file("sound.ascii"), "S");
}

// What the service can tell at once it tells at once: a replay's saves are
// reported done and dropped, a key kept in place is refused, bad texts are
// refused; nothing reaches the disk.
TEST_F(SaveQueue, RefusalsAndReplaySavesAreDecidedAtOnce) {
    put("tower.ascii", "MINE");
    storage_set_isolated(true);
    EXPECT_EQ(save("tower", "REPLAYED"), 1);
    storage_set_isolated(false);
    storage_keep_in_place("tobrel_tower", "tower", "test");
    EXPECT_EQ(save("tower", "OVER"), 0);
    storage_forget_kept_in_place();
    EXPECT_EQ(save("tower", "a\tb"), 0);
    code_length_ = 2;
    EXPECT_EQ(storage_save_service(name_hash("tobrel_tower"), name_hash("tower"), name_hash("app.game.code"), 5), 0)
        << "longer than the text";
    storage_save_queue_flush();
    EXPECT_EQ(file("tower.ascii"), "MINE");
    EXPECT_EQ(file("tower.previous.ascii"), "<missing>");
}

// A failing write on the worker is logged once per reason however often it
// is tried; the player's notice reaches the sink only through the poll, on
// the thread that polls.
TEST_F(SaveQueue, AFailedWriteIsLoggedOnceAndToldThroughThePoll) {
    storage_set_notice_sink(record_notice);  // hands over anything left waiting
    {
        const std::lock_guard<std::mutex> lock(g_notices_mutex);
        g_notices.clear();
    }
    StorageLines log;
    // Every rename of the key's temporary files fails.
    set_variable("KELVRA_FAULT_NAME", "broken.ascii.tmp*");
    set_variable("KELVRA_FAULT_MOVE", "EIO:-1");
    for (const char* text : {"B1", "B2", "B3"}) {
        EXPECT_EQ(save("broken", text), 1) << "accepted: the failure comes later";
        storage_save_queue_flush();
    }
    EXPECT_EQ(log.count("Kelvra storage: write failed folder=tobrel_tower key=broken operation=rename"), 1u);
    EXPECT_EQ(file("broken.ascii"), "<missing>");
    EXPECT_TRUE(notices().empty()) << "nothing told from the worker's thread";

    storage_notice_poll();
    const std::vector<Notice> told = notices();
    ASSERT_FALSE(told.empty());
    for (const Notice& n : told) {
        EXPECT_EQ(n.text.rfind("Saving failed (Input/output error)", 0), 0u) << n.text;
        EXPECT_EQ(n.thread, SDL_GetCurrentThreadID());
    }
    EXPECT_EQ(log.count("Kelvra storage notice: Saving failed"), 1u) << "logged once, not per save";
}

// Without a worker (no thread could be made, or a platform without threads)
// the save is written before the service returns.
TEST_F(SaveQueue, WithoutAWorkerTheSaveIsWrittenAtOnce) {
    storage_save_queue_finish();
    storage_save_queue_set_threaded(false);
    EXPECT_EQ(save("tower", "INLINE"), 1);
    EXPECT_EQ(file("tower.ascii"), "INLINE");
    storage_save_queue_set_threaded(true);
}

}  // namespace
