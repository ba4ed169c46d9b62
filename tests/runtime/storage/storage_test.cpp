#include "storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "state_registry.h"
#include "storage_log.h"
#include "storage_save_queue.h"
#include "../../no_free_descriptors.h"
#include "../../temp_data_home.h"

namespace {

// Every test stores below its own temporary data home, never the user's.
class Storage : public ::testing::Test {
protected:
    void SetUp() override {
        data_home_ = std::make_unique<TempDataHome>("kelvra_storage");
        home_ = data_home_->path();
        ASSERT_FALSE(home_.empty());
        dir_ = game_preference_dir();
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(dir_.rfind(home_, 0), 0u) << "preference directory must lie in the temporary home: " << dir_;
    }

    std::string stored(const char* key) const { return dir_ + key + ".ascii"; }

    void put(const char* key, const std::string& content) const {
        FILE* f = std::fopen(stored(key).c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }

    std::string get(const char* key) const { return file(key + std::string(".ascii")); }

    // The bytes of a file of the folder by its name.
    std::string file(const std::string& name) const {
        FILE* f = std::fopen((dir_ + name).c_str(), "rb");
        if (f == nullptr) return "<missing>";
        std::string s;
        int c;
        while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
        std::fclose(f);
        return s;
    }

    // Temporary files of writes: "<key>.ascii.tmp" (an older build's) and
    // "<key>.ascii.tmp.XXXXXX".
    int files_ending_tmp() const {
        int n = 0;
        for (const std::string& name : names()) {
            if (name.find(".ascii.tmp") != std::string::npos) ++n;
        }
        return n;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        DIR* d = opendir(dir_.c_str());
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") found.push_back(name);
        }
        closedir(d);
        std::sort(found.begin(), found.end());
        return found;
    }

    std::unique_ptr<TempDataHome> data_home_;  // removed with the fixture
    std::string home_, dir_;
};

TEST_F(Storage, NameRules) {
    const std::string longest(63, 'k');
    const std::string too_long(64, 'k');
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"tower", true},   {"A-z_09", true},  {longest, true}, {too_long, false}, {"", false},
        {"save.1", false}, {"my key", false}, {"a/b", false},  {"..", false},     {"caf\xc3\xa9", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storage_name_valid(c.name.c_str()), c.valid) << c.name;
        char buffer[8];
        if (!c.valid) {
            EXPECT_EQ(storage_write("tobrel_tower", c.name.c_str(), "abc", 3), 0) << c.name;
            EXPECT_EQ(storage_read("tobrel_tower", c.name.c_str(), buffer, 8), -1) << c.name;
            EXPECT_EQ(storage_write(c.name.c_str(), "tower", "abc", 3), 0) << c.name;
            EXPECT_EQ(storage_read(c.name.c_str(), "tower", buffer, 8), -1) << c.name;
        }
    }
    EXPECT_FALSE(storage_name_valid(nullptr));
}

TEST_F(Storage, WriteThenReadRoundTrip) {
    const std::string text = "A1 b2~!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}";
    ASSERT_EQ(storage_write("tobrel_tower", "tower", text.data(), static_cast<int32_t>(text.size())), 1);
    EXPECT_EQ(get("tower"), text) << "the file holds the bytes and nothing else";
    char buffer[64];
    ASSERT_EQ(storage_read("tobrel_tower", "tower", buffer, 64), static_cast<int32_t>(text.size()));
    EXPECT_EQ(std::string(buffer, text.size()), text);
    EXPECT_EQ(files_ending_tmp(), 0);

    ASSERT_EQ(storage_write("tobrel_tower", "tower", "xy", 2), 1);
    EXPECT_EQ(get("tower"), "xy") << "a second write replaces the first";
}

TEST_F(Storage, CapacityBoundOnRead) {
    put("tower", "12345");
    char buffer[8];
    EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 5), 5);
    EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 4), -1);
    EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 0), -1);
    EXPECT_EQ(storage_read("tobrel_tower", "tower", nullptr, 5), -1);
    EXPECT_EQ(storage_read("tobrel_tower", "missing", buffer, 5), -1);
}

TEST_F(Storage, UnprintableStoredBytesAreRefused) {
    char buffer[16];
    for (const std::string& bad : {std::string("ab\ncd"), std::string("ab\x7f"), std::string("\x80"),
                                  std::string("a\0b", 3), std::string("\t")}) {
        put("tower", bad);
        EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 16), -1);
        EXPECT_EQ(get("tower"), bad) << "reading changes nothing";
    }
}

// Only a regular file is read; a FIFO, a directory or a device in the stored
// file's place is refused at once instead of blocking or reading forever.
TEST_F(Storage, OnlyRegularFilesAreRead) {
    const std::string path = stored("tower");
    char buffer[16];
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 16), -1);
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 16), -1);
    ASSERT_EQ(rmdir(path.c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 16), -1);
    ASSERT_EQ(unlink(path.c_str()), 0);
    // A link to a regular file is read as that file.
    put("real", "CODE");
    ASSERT_EQ(symlink("real.ascii", path.c_str()), 0);
    EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 16), 4);
}

TEST_F(Storage, FailedWriteLeavesStoredFileUnchanged) {
    ASSERT_EQ(storage_write("tobrel_tower", "tower", "KEEP", 4), 1);
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "a\tb", 3), 0);
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "a\nb", 3), 0);
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "\x7f", 1), 0);
    EXPECT_EQ(storage_write("tobrel_tower", "tower", nullptr, 0), 0);
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "abc", -1), 0);
    EXPECT_EQ(get("tower"), "KEEP");
    EXPECT_EQ(files_ending_tmp(), 0);
}

TEST_F(Storage, TemporaryFileThatCannotBeOpenedFailsCleanly) {
    ASSERT_EQ(storage_write("tobrel_tower", "tower", "KEEP", 4), 1);
    {
        // No file can be opened: the temporary file cannot be made.
        const NoFreeDescriptors none;
        EXPECT_EQ(storage_write("tobrel_tower", "tower", "NEW", 3), 0);
    }
    EXPECT_EQ(get("tower"), "KEEP");
    EXPECT_EQ(files_ending_tmp(), 0);
    // A directory at an older build's fixed temporary name no longer stands
    // in the way: each write makes a name of its own.
    ASSERT_EQ(mkdir((stored("tower") + ".tmp").c_str(), 0755), 0);
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "NEW", 3), 1);
    EXPECT_EQ(get("tower"), "NEW");
    rmdir((stored("tower") + ".tmp").c_str());
}

// Two writers of one key never share a temporary file: another writer's,
// in the middle of its write, is neither removed nor written by this one.
TEST_F(Storage, AnotherWritersTemporaryFileIsLeftAlone) {
    const std::string other = stored("tower") + ".tmp.Other1";
    FILE* f = std::fopen(other.c_str(), "wb");
    std::fputs("OTHER", f);
    std::fclose(f);
    ASSERT_EQ(storage_write("tobrel_tower", "tower", "MINE", 4), 1);
    EXPECT_EQ(get("tower"), "MINE");
    f = std::fopen(other.c_str(), "rb");
    ASSERT_NE(f, nullptr) << "the other writer's file is still there";
    char text[8] = {};
    std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_STREQ(text, "OTHER");
    EXPECT_EQ(names(), (std::vector<std::string>{"tower.ascii", "tower.ascii.tmp.Other1"}));
}

// Blanks an editor leaves after the text (spaces, CR, LF) are not part of
// it; anything else after or inside the text still refuses it.
TEST_F(Storage, TrailingBlanksAreNotPartOfTheText) {
    struct Case {
        std::string file;
        int32_t capacity;
        int32_t expected;  // the count read, or -1
    };
    const std::string code = "1000:00000000001923603";
    const Case cases[] = {
        {code + "\n", 256, 22},
        {code + "\r\n", 256, 22},
        {code + "   ", 256, 22},
        {code + " \r\n \n\n", 256, 22},
        {code + "\n", 22, 22},
        {code + std::string(4096, ' '), 22, 22},
        {code + std::string(4097, ' '), 22, -1},
        {code + "\nx", 256, -1},
        {code + "\t", 256, -1},
        {code + "\n", 21, -1},
        {"10 00", 256, 5},
        {"  ", 256, 0},
        {"\r\n", 256, 0},
        {"ab\ncd\n", 256, -1},
    };
    for (const Case& c : cases) {
        put("tower", c.file);
        std::vector<char> buffer(static_cast<size_t>(c.capacity));
        EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer.data(), c.capacity), c.expected)
            << "\"" << c.file.substr(0, 40) << "\" capacity " << c.capacity;
        if (c.expected == 22) {
            EXPECT_EQ(std::string(buffer.data(), 22), code);
        }
    }
}

// A stored text that cannot be used is moved aside in its folder, byte for
// byte, under a name that says why and when, never over an earlier one.
TEST_F(Storage, SetAsideKeepsTheFileAndNeverOverwrites) {
    const std::string first = std::string("100CB01H^01S4021K346034") + "\x01";
    put("tower", first);
    ASSERT_TRUE(storage_set_aside("tobrel_tower", "tower", "rejected"));
    put("tower", "second");
    ASSERT_TRUE(storage_set_aside("tobrel_tower", "tower", "rejected"));
    EXPECT_FALSE(storage_set_aside("tobrel_tower", "tower", "rejected")) << "nothing left to move";
    const std::vector<std::string> kept = names();
    ASSERT_EQ(kept.size(), 2u);
    for (const std::string& name : kept) {
        // tower.rejected-YYYYMMDD-HHMMSS[-N].ascii
        EXPECT_EQ(name.rfind("tower.rejected-", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 6), ".ascii") << name;
        EXPECT_GE(name.size(), std::string("tower.rejected-20261217-155503.ascii").size()) << name;
    }
    std::vector<std::string> contents;
    for (const std::string& name : kept) contents.push_back(file(name));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{first, "second"}));
}

// Every save that changes a stored text keeps the text it replaces as the
// previous one; saving the same text again keeps the older previous.
TEST_F(Storage, EachSaveKeepsTheTextItReplaces) {
    const struct {
        const char* save;
        const char* current;
        const char* previous;
    } steps[] = {
        {"first", "first", "<missing>"},  // nothing to keep yet
        {"second", "second", "first"},
        {"second", "second", "first"},  // the same text again
        {"third", "third", "second"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.save);
        ASSERT_EQ(storage_write("tobrel_tower", "tower", step.save, static_cast<int32_t>(std::strlen(step.save))), 1);
        EXPECT_EQ(get("tower"), step.current);
        EXPECT_EQ(get("tower.previous"), step.previous);
    }
    // What is no stored text (unprintable) is not kept as one.
    put("tower", std::string("bad\x01", 4));
    ASSERT_EQ(storage_write("tobrel_tower", "tower", "fourth", 6), 1);
    EXPECT_EQ(get("tower.previous"), "second");
    EXPECT_EQ(files_ending_tmp(), 0);
}

// Set-aside files are bounded: the newest five of the key are kept, and
// bytes already set aside are not kept a second time.
TEST_F(Storage, SetAsideKeepsTheNewestFiveEachContentOnce) {
    const char* starts[] = {"A-bad", "B-bad", "C-bad", "A-bad", "D-bad", "E-bad", "F-bad"};
    std::vector<std::string> kept_as;
    for (const char* content : starts) {
        put("tower", content);
        std::string name;
        ASSERT_TRUE(storage_set_aside("tobrel_tower", "tower", "rejected", &name)) << content;
        kept_as.push_back(name);
    }
    EXPECT_EQ(kept_as[3], kept_as[0]) << "the same bytes are named by the file that already holds them";
    std::vector<std::string> contents;
    for (const std::string& name : names()) {
        ASSERT_EQ(name.rfind("tower.rejected-", 0), 0u) << name;
        contents.push_back(file(name));
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"B-bad", "C-bad", "D-bad", "E-bad", "F-bad"}))
        << "the oldest (A) went; the stored text itself is gone";
}

std::string g_last_notice;
void keep_notice(const char* text, int) { g_last_notice = text; }

// A stored text given up is set aside and the previous one takes its place,
// the player told how much older it is; without a previous one the key
// starts afresh; with nothing there nothing happens.
TEST_F(Storage, GivingUpRestoresThePreviousTextAndSaysHowOld) {
    storage_set_notice_sink(keep_notice);
    put("tower", "broken");
    put("tower.previous", "older");
    const time_t now = time(nullptr);
    const timespec times_bad[2] = {{now, 0}, {now, 0}};
    const timespec times_old[2] = {{now - 7260, 0}, {now - 7260, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, stored("tower").c_str(), times_bad, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, stored("tower.previous").c_str(), times_old, 0), 0);
    EXPECT_EQ(storage_give_up("tobrel_tower", "tower", "rejected"), StorageUnusable::kPreviousRestored);
    EXPECT_EQ(get("tower"), "older");
    EXPECT_EQ(get("tower.previous"), "<missing>");
    EXPECT_NE(g_last_notice.find("2 hours older"), std::string::npos) << g_last_notice;
    EXPECT_NE(g_last_notice.find("tower.rejected-"), std::string::npos) << g_last_notice;
    // The restored one is no better: a new start.
    EXPECT_EQ(storage_give_up("tobrel_tower", "tower", "rejected"), StorageUnusable::kNewStart);
    EXPECT_EQ(get("tower"), "<missing>");
    EXPECT_NE(g_last_notice.find("a new game has started"), std::string::npos) << g_last_notice;
    EXPECT_EQ(storage_give_up("tobrel_tower", "tower", "rejected"), StorageUnusable::kNothingThere);
    EXPECT_EQ(names().size(), 2u) << "both set aside";
    storage_set_notice_sink(nullptr);
}

// A key kept in place is not saved over, without a word per save.
TEST_F(Storage, AKeyKeptInPlaceIsNotSavedOver) {
    put("tower", "keep me");
    storage_keep_in_place("tobrel_tower", "tower", "test");
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "new", 3), 0);
    EXPECT_EQ(get("tower"), "keep me");
    EXPECT_EQ(storage_write("tobrel_tower", "sound", "s", 1), 1) << "other keys are saved";
    storage_forget_kept_in_place();
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "new", 3), 1);
}

TEST(StorageWords, AgesInWholeUnits) {
    const struct {
        int64_t seconds;
        const char* words;
    } cases[] = {{0, "a few seconds"}, {59, "a few seconds"}, {60, "1 minute"},  {119, "1 minute"},
                 {3599, "59 minutes"}, {3600, "1 hour"},       {7260, "2 hours"}, {86400, "1 day"},
                 {3 * 86400 + 5, "3 days"}};
    for (const auto& c : cases) EXPECT_EQ(storage_age_words(c.seconds), c.words) << c.seconds;
}

TEST_F(Storage, StrayTemporaryFileIsOverwritten) {
    FILE* f = std::fopen((stored("tower") + ".tmp").c_str(), "wb");
    std::fputs("half-written garbage that is longer", f);
    std::fclose(f);
    ASSERT_EQ(storage_write("tobrel_tower", "tower", "ok", 2), 1);
    EXPECT_EQ(get("tower"), "ok");
    EXPECT_EQ(files_ending_tmp(), 0);
}

// Whatever a crash or another program left at the temporary file's name is
// replaced, never written through: links are not followed, and the stored
// file is a plain file that only its owner can read.
TEST_F(Storage, TemporaryNameIsNeverWrittenThrough) {
    const std::string temp = stored("tower") + ".tmp";
    const std::string victim = home_ + "/victim.txt";
    const std::string absent = home_ + "/absent.txt";
    struct Planted {
        const char* what;
        void (*plant)(const std::string& temp, const std::string& victim, const std::string& absent);
    };
    const Planted cases[] = {
        {"link to a file", [](const std::string& t, const std::string& v, const std::string&) {
             symlink(v.c_str(), t.c_str());
         }},
        {"dangling link", [](const std::string& t, const std::string&, const std::string& a) {
             symlink(a.c_str(), t.c_str());
         }},
        {"FIFO", [](const std::string& t, const std::string&, const std::string&) { mkfifo(t.c_str(), 0600); }},
        {"link to the stored file", [](const std::string& t, const std::string&, const std::string&) {
             symlink("tower.ascii", t.c_str());
         }},
    };
    for (const Planted& c : cases) {
        FILE* f = std::fopen(victim.c_str(), "wb");
        std::fputs("VICTIM", f);
        std::fclose(f);
        put("tower", "OLD");
        c.plant(temp, victim, absent);
        struct stat info;
        ASSERT_EQ(lstat(temp.c_str(), &info), 0) << c.what;

        ASSERT_EQ(storage_write("tobrel_tower", "tower", "NEW", 3), 1) << c.what;
        EXPECT_EQ(get("tower"), "NEW") << c.what;
        ASSERT_EQ(lstat(stored("tower").c_str(), &info), 0) << c.what;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.what;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << c.what;
        EXPECT_EQ(files_ending_tmp(), 0) << c.what;
        f = std::fopen(victim.c_str(), "rb");
        char text[16] = {};
        std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
        EXPECT_STREQ(text, "VICTIM") << c.what;
        EXPECT_NE(lstat(absent.c_str(), &info), 0) << c.what << ": nothing is made where a link pointed";
    }
}

// The storage lines of the SDL log, while an instance lives.
class StorageLog {
public:
    StorageLog() {
        SDL_GetLogOutputFunction(&previous_, &previous_data_);
        SDL_SetLogOutputFunction(&StorageLog::take, this);
    }
    ~StorageLog() { SDL_SetLogOutputFunction(previous_, previous_data_); }
    std::vector<std::string> lines;

private:
    static void take(void* self, int, SDL_LogPriority, const char* message) {
        const std::string line = message;
        if (line.rfind("Kelvra storage:", 0) == 0) static_cast<StorageLog*>(self)->lines.push_back(line);
    }
    SDL_LogOutputFunction previous_ = nullptr;
    void* previous_data_ = nullptr;
};

// A failing save is logged once per distinct reason, however often it is
// tried, and the first success after it once; a later failure is new again.
TEST_F(Storage, FailedWritesAreLoggedOncePerReason) {
    ASSERT_EQ(storage_write("tobrel_tower", "tower", "OK", 2), 1);
    StorageLog log;
    const std::string open_failed =
        "Kelvra storage: write failed folder=tobrel_tower key=tower operation=open error=Too many open files";
    const std::string rename_failed =
        "Kelvra storage: write failed folder=tobrel_tower key=tower operation=rename error=Is a directory";
    const std::string works = "Kelvra storage: saving works again folder=tobrel_tower key=tower";

    // No file can be opened: the temporary file cannot be made.
    {
        const NoFreeDescriptors none;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(storage_write("tobrel_tower", "tower", "A", 1), 0);
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{open_failed});

    // Another reason: a directory in the stored file's own place.
    ASSERT_EQ(unlink(stored("tower").c_str()), 0);
    ASSERT_EQ(mkdir(stored("tower").c_str(), 0700), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(storage_write("tobrel_tower", "tower", "B", 1), 0);
    EXPECT_EQ(files_ending_tmp(), 0);
    // A failure of another key is its own.
    EXPECT_EQ(storage_write("tobrel_tower", "other", "x\ty", 3), 0);
    EXPECT_EQ(storage_write("tobrel_tower", "other", "x\ty", 3), 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{open_failed, rename_failed,
                                                   "Kelvra storage: write failed folder=tobrel_tower key=other "
                                                   "operation=check error=text is not printable ASCII"}));

    ASSERT_EQ(rmdir(stored("tower").c_str()), 0);
    log.lines.clear();
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "C", 1), 1);
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "D", 1), 1);
    EXPECT_EQ(log.lines, std::vector<std::string>{works}) << "the success is told once";

    // After the success the same failure is logged again.
    log.lines.clear();
    {
        const NoFreeDescriptors none;
        EXPECT_EQ(storage_write("tobrel_tower", "tower", "E", 1), 0);
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{open_failed});
    EXPECT_EQ(get("tower"), "D");
}

TEST_F(Storage, EmptyTextIsStoredAndReadAsZero) {
    ASSERT_EQ(storage_write("tobrel_tower", "tower", "", 0), 1);
    EXPECT_EQ(get("tower"), "");
    char buffer[4];
    EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 4), 0);
}

TEST_F(Storage, PathMustFitItsBuffer) {
    char path[2048];
    EXPECT_TRUE(storage_path("tobrel_tower", "tower", path, sizeof path));
    EXPECT_EQ(std::string(path), stored("tower"));
    EXPECT_FALSE(storage_path("tobrel_tower", "tower", path, stored("tower").size()));
}

// The guest's services: folder, key and texts named by hash.
class StorageServices : public Storage {
protected:
    void SetUp() override {
        Storage::SetUp();
        registry_reset();
        register_string(name_hash("tobrel_tower"), "tobrel_tower");
        register_string(name_hash("tower"), "tower");
        register_string(name_hash("bad key"), "bad key");
        bind_u8_collection(name_hash("app.game.code"), 0, code_, 16);
        bind_i32_scalar(name_hash("app.game.code.length"), &code_length_);
        bind_i32_scalar(name_hash("app.game.code.max_length"), &code_max_);
    }
    void TearDown() override {
        storage_save_queue_finish();
        registry_reset();
    }

    uint8_t code_[16] = {};
    int32_t code_length_ = 0;
    int32_t code_max_ = 16;
};

TEST_F(StorageServices, SaveFromTextSlotAndLoadBack) {
    const char* text = "TR1-ABC+/9";
    for (int i = 0; i < 10; ++i) code_[i] = static_cast<uint8_t>(text[i]);
    code_length_ = 10;
    // The save worker writes the text: on the disk once the queue is flushed.
    EXPECT_EQ(storage_save_service(name_hash("tobrel_tower"), name_hash("tower"), name_hash("app.game.code"), 10), 1);
    storage_save_queue_flush();
    EXPECT_EQ(get("tower"), "TR1-ABC+/9");
    EXPECT_EQ(storage_save_service(name_hash("tobrel_tower"), name_hash("tower"), name_hash("app.game.code"), 4), 1);
    storage_save_queue_flush();
    EXPECT_EQ(get("tower"), "TR1-") << "only the first length bytes are stored";

    for (uint8_t& b : code_) b = 0;
    EXPECT_EQ(storage_load_service(name_hash("tobrel_tower"), name_hash("tower"), name_hash("app.game.code"), 16), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(code_), 4), "TR1-");
    EXPECT_EQ(code_[4], 0) << "nothing beyond the loaded count is written";
}

TEST_F(StorageServices, RefusalsLeaveStoredFileAndSlotAlone) {
    put("tower", "KEEP");
    code_length_ = 3;
    code_[0] = 'a';
    code_[1] = 'b';
    code_[2] = 'c';
    const uint32_t folder = name_hash("tobrel_tower"), key = name_hash("tower"), code = name_hash("app.game.code");
    EXPECT_EQ(storage_save_service(folder, key, code, 4), 0) << "longer than the text";
    EXPECT_EQ(storage_save_service(folder, key, code, -1), 0);
    EXPECT_EQ(storage_save_service(folder, name_hash("bad key"), code, 3), 0);
    EXPECT_EQ(storage_save_service(folder, name_hash("unregistered"), code, 3), 0);
    storage_save_queue_flush();
    EXPECT_EQ(get("tower"), "KEEP");

    EXPECT_EQ(storage_load_service(folder, key, code, 3), -1) << "stored text longer than capacity";
    EXPECT_EQ(storage_load_service(folder, key, code, 0), -1);
    EXPECT_EQ(storage_load_service(folder, name_hash("unregistered"), code, 16), -1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(code_), 3), "abc");
}

}  // namespace

namespace {

// A stored text the load cannot use is kept, moved aside at the load; one
// the game rejects is moved aside when the game says so. A missing text and
// a replay (storage isolated) move nothing.
TEST_F(StorageServices, UnusableStoredTextsAreMovedAsideByteForByte) {
    const uint32_t folder = name_hash("tobrel_tower"), key = name_hash("tower"), code = name_hash("app.game.code");
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> plant;
        std::string bytes;  // what must be kept ("" for a FIFO or a link)
        const char* reason;
        int32_t loaded;
    };
    const Case cases[] = {
        {"unprintable", [this](const std::string&) { put("tower", std::string("ab\x01", 3)); },
         std::string("ab\x01", 3), "unreadable", -1},
        {"too long", [this](const std::string&) { put("tower", std::string(17, 'k')); }, std::string(17, 'k'),
         "unreadable", -1},
        {"FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "", "unreadable", -1},
        {"directory", [](const std::string& p) { mkdir(p.c_str(), 0700); }, "", "unreadable", -1},
        {"dangling link", [](const std::string& p) { symlink("nowhere.ascii", p.c_str()); }, "", "unreadable", -1},
        {"readable", [this](const std::string&) { put("tower", "KEEP\r\n"); }, "KEEP\r\n", "rejected", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant(stored("tower"));
        const int32_t n = storage_load_service(folder, key, code, 16);
        EXPECT_EQ(n, c.loaded);
        if (n >= 0) {
            // The game could not use it: it says so.
            EXPECT_EQ(names(), std::vector<std::string>{"tower.ascii"}) << "a text that loads stays until rejected";
            EXPECT_EQ(storage_reject_service(folder, key), 1);
        }
        const std::vector<std::string> left = names();
        ASSERT_EQ(left.size(), 1u);
        const std::string prefix = std::string("tower.") + c.reason + "-";
        EXPECT_EQ(left[0].rfind(prefix, 0), 0u) << left[0];
        struct stat info;
        ASSERT_EQ(lstat((dir_ + left[0]).c_str(), &info), 0);
        if (S_ISREG(info.st_mode)) {
            FILE* f = std::fopen((dir_ + left[0]).c_str(), "rb");
            std::string kept;
            for (int ch; (ch = std::fgetc(f)) != EOF;) kept.push_back(static_cast<char>(ch));
            std::fclose(f);
            EXPECT_EQ(kept, c.bytes);
        }
        // A new save goes beside it.
        code_length_ = 2;
        code_[0] = 'o';
        code_[1] = 'k';
        EXPECT_EQ(storage_save_service(folder, key, code, 2), 1);
        storage_save_queue_flush();
        EXPECT_EQ(get("tower"), "ok");
        EXPECT_EQ(names().size(), 2u);
        std::filesystem::remove_all(dir_ + left[0]);
        ASSERT_EQ(unlink(stored("tower").c_str()), 0);
    }
    EXPECT_EQ(storage_load_service(folder, key, code, 16), -1) << "nothing stored";
    EXPECT_EQ(storage_reject_service(folder, key), 0);
    EXPECT_TRUE(names().empty());

    put("tower", "x\ty");
    storage_set_isolated(true);
    EXPECT_EQ(storage_load_service(folder, key, code, 16), -1);
    EXPECT_EQ(storage_reject_service(folder, key), 0);
    storage_set_isolated(false);
    EXPECT_EQ(names(), std::vector<std::string>{"tower.ascii"}) << "a replay never moves the player's save";
}

}  // namespace
