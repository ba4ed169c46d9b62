/*
 * Checks that short printable texts are kept as one file per key, and that bad names, bad bytes
 * and odd things in the file system are refused without harm to what is stored. The fixture moves
 * the data home to a temporary directory before asking for the preference directory; the tests
 * then call the storage functions and look at the files behind them directly. A write goes through
 * a ".tmp" neighbour that has to be gone afterwards. A log catcher checks how failures are
 * reported, and a second fixture adds the registry, through which the services find names and text
 * slots by hash.
 */
#include "storage.h"

#include <dirent.h>
#include <sys/stat.h>

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "state_registry.h"
#include "../../temp_data_home.h"

namespace {

// Every test stores below its own temporary data home, never the user's.
class Storage : public ::testing::Test {
protected:
    // The temporary home must exist before the preference directory is asked for. A failed ASSERT
    // here keeps the test body from running, so nothing is written outside that home.
    void SetUp() override {
        data_home_ = std::make_unique<TempDataHome>("kelvra_storage");
        home_ = data_home_->path();
        ASSERT_FALSE(home_.empty());
        dir_ = game_preference_dir();
        ASSERT_FALSE(dir_.empty());
        // rfind with position 0 can match only at the start, so this is a "starts with" check.
        ASSERT_EQ(dir_.rfind(home_, 0), 0u) << "preference directory must lie in the temporary home: " << dir_;
    }

    // No separator is added: dir_ has to end in one already. PathMustFitItsBuffer compares this
    // path with the one storage_path builds.
    std::string stored(const char* key) const { return dir_ + key + ".ascii"; }

    // Goes round storage_write on purpose, so that content the writer would refuse can be planted.
    // Binary mode keeps the bytes as given.
    void put(const char* key, const std::string& content) const {
        FILE* f = std::fopen(stored(key).c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }

    // A missing file gives a marker text, so it cannot be mistaken for a stored empty text, which
    // gives "".
    std::string get(const char* key) const {
        FILE* f = std::fopen(stored(key).c_str(), "rb");
        if (f == nullptr) return "<missing>";
        std::string s;
        // An int, not a char: EOF must stay distinct from a stored byte 0xff.
        int c;
        while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
        std::fclose(f);
        return s;
    }

    // Counts leftovers of any key, not just the one a test wrote. The length check comes first
    // because size() - 4 would wrap round for a shorter name.
    int files_ending_tmp() const {
        int n = 0;
        DIR* d = opendir(dir_.c_str());
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) ++n;
        }
        closedir(d);
        return n;
    }

    std::unique_ptr<TempDataHome> data_home_;  // removed with the fixture
    std::string home_, dir_;
};

TEST_F(Storage, NameRules) {
    // 63 characters is the longest name accepted and 64 the first refused, so the two strings sit
    // on either side of the limit.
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
        // Each bad name is tried as the key and as the folder, since both become part of where a
        // text is stored. Writes answer 0 and reads -1.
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
    // Holds both ends of printable ASCII, space (0x20) and tilde (0x7e), and all 32 punctuation
    // marks, so a check that is too strict shows up here.
    const std::string text = "A1 b2~!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}";
    ASSERT_EQ(storage_write("tobrel_tower", "tower", text.data(), static_cast<int32_t>(text.size())), 1);
    EXPECT_EQ(get("tower"), text) << "the file holds the bytes and nothing else";
    char buffer[64];
    ASSERT_EQ(storage_read("tobrel_tower", "tower", buffer, 64), static_cast<int32_t>(text.size()));
    // The string is built from the count, as the read is not expected to add a terminator.
    EXPECT_EQ(std::string(buffer, text.size()), text);
    EXPECT_EQ(files_ending_tmp(), 0);

    // The second text is shorter, so a tail of the first would show if the file were not replaced
    // as a whole.
    ASSERT_EQ(storage_write("tobrel_tower", "tower", "xy", 2), 1);
    EXPECT_EQ(get("tower"), "xy") << "a second write replaces the first";
}

// The five stored bytes fit a capacity of exactly 5, so no room for a terminator is needed. With 4
// the read is refused outright and not cut short; -1 also stands for a null buffer and a missing
// file.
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
    // Each text has a byte outside 0x20 to 0x7e. The explicit length 3 matters for "a\0b": without
    // it the string would end at the zero byte and be the valid text "a".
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
    // A FIFO without a writer would hold an ordinary blocking open for ever, so a regression here
    // hangs the test instead of failing it.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 16), -1);
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 16), -1);
    ASSERT_EQ(rmdir(path.c_str()), 0);
    // The device never reaches an end of file, and the link shows that the check is on what the
    // name leads to, not on the link.
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 16), -1);
    ASSERT_EQ(unlink(path.c_str()), 0);
    // A link to a regular file is read as that file.
    put("real", "CODE");
    // A relative target is looked up from the link's own directory, where put has just made
    // real.ascii.
    ASSERT_EQ(symlink("real.ascii", path.c_str()), 0);
    EXPECT_EQ(storage_read("tobrel_tower", "tower", buffer, 16), 4);
}

// Tab, newline and DEL are refused by content, a null text by its pointer and -1 by its length. A
// null text is refused even with length 0, unlike the empty text "" that
// EmptyTextIsStoredAndReadAsZero stores.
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
    // A directory in the temporary file's place makes its opening fail.
    ASSERT_EQ(mkdir((stored("tower") + ".tmp").c_str(), 0755), 0);
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "NEW", 3), 0);
    EXPECT_EQ(get("tower"), "KEEP");
    rmdir((stored("tower") + ".tmp").c_str());
}

TEST_F(Storage, StrayTemporaryFileIsOverwritten) {
    FILE* f = std::fopen((stored("tower") + ".tmp").c_str(), "wb");
    // Longer than the "ok" written next, so bytes left over from the stray file would be seen in
    // the result.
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
    // Two targets for planted links: victim exists and must keep its content, absent does not
    // exist and must not come into being.
    const std::string victim = home_ + "/victim.txt";
    const std::string absent = home_ + "/absent.txt";
    struct Planted {
        const char* what;
        // A plain function pointer, so the lambdas below can capture nothing and get the paths as
        // arguments.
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
        // Victim and stored file are written anew for each case, so damage done by one case cannot
        // be blamed on the next.
        FILE* f = std::fopen(victim.c_str(), "wb");
        std::fputs("VICTIM", f);
        std::fclose(f);
        put("tower", "OLD");
        c.plant(temp, victim, absent);
        struct stat info;
        // lstat looks at the name itself, so it also succeeds for a dangling link. It confirms
        // that the planting worked before the write is judged.
        ASSERT_EQ(lstat(temp.c_str(), &info), 0) << c.what;

        ASSERT_EQ(storage_write("tobrel_tower", "tower", "NEW", 3), 1) << c.what;
        EXPECT_EQ(get("tower"), "NEW") << c.what;
        // Again lstat and not stat: had a planted link been renamed into place, stat would follow
        // it and report a regular file.
        ASSERT_EQ(lstat(stored("tower").c_str(), &info), 0) << c.what;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.what;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << c.what;
        EXPECT_EQ(files_ending_tmp(), 0) << c.what;
        f = std::fopen(victim.c_str(), "rb");
        // Zero-filled and read one byte short of its size, so the text is always terminated for
        // the comparison.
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
        // The previous function is fetched before the new one is set, so the destructor can put it
        // back. SDL then holds this object's address, so the object must stay where it is while it
        // lives.
        SDL_GetLogOutputFunction(&previous_, &previous_data_);
        SDL_SetLogOutputFunction(&StorageLog::take, this);
    }
    ~StorageLog() { SDL_SetLogOutputFunction(previous_, previous_data_); }
    std::vector<std::string> lines;

private:
    // Static because SDL takes a plain function; the object comes back through the user data
    // pointer. Lines without the storage prefix are dropped, so other SDL messages cannot upset
    // the exact comparisons.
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
    const std::string temp = stored("tower") + ".tmp";
    // "File exists" is the system's text for EEXIST, the error of an exclusive create whose name
    // is already taken.
    const std::string open_failed =
        "Kelvra storage: write failed folder=tobrel_tower key=tower operation=open error=File exists";
    // "Is a directory" is EISDIR, which rename gives when a file is to replace a directory. The
    // temporary file has been opened by then, so the failure comes at a later step than the one
    // above.
    const std::string rename_failed =
        "Kelvra storage: write failed folder=tobrel_tower key=tower operation=rename error=Is a directory";
    const std::string works = "Kelvra storage: saving works again folder=tobrel_tower key=tower";

    // A directory that cannot be removed holds the temporary file's name.
    ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    // The inner directory keeps the outer one from being removed even by rmdir, so the name stays
    // occupied.
    ASSERT_EQ(mkdir((temp + "/inside").c_str(), 0700), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(storage_write("tobrel_tower", "tower", "A", 1), 0);
    EXPECT_EQ(log.lines, std::vector<std::string>{open_failed});

    // Another reason: a directory in the stored file's own place.
    ASSERT_EQ(rmdir((temp + "/inside").c_str()), 0);
    ASSERT_EQ(rmdir(temp.c_str()), 0);
    ASSERT_EQ(unlink(stored("tower").c_str()), 0);
    ASSERT_EQ(mkdir(stored("tower").c_str(), 0700), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(storage_write("tobrel_tower", "tower", "B", 1), 0);
    // Here the temporary file was made before the rename failed, so it has to be cleaned up by the
    // failing write itself.
    EXPECT_EQ(files_ending_tmp(), 0);
    // A failure of another key is its own.
    EXPECT_EQ(storage_write("tobrel_tower", "other", "x\ty", 3), 0);
    EXPECT_EQ(storage_write("tobrel_tower", "other", "x\ty", 3), 0);
    // Eight failed writes, 3 + 3 + 2, leave three lines: one for each reason of "tower" and one
    // for "other".
    EXPECT_EQ(log.lines, (std::vector<std::string>{open_failed, rename_failed,
                                                   "Kelvra storage: write failed folder=tobrel_tower key=other "
                                                   "operation=check error=text is not printable ASCII"}));

    // With the directory gone the rename can succeed again. The lines are cleared so that the
    // comparison below sees just what the two successes add.
    ASSERT_EQ(rmdir(stored("tower").c_str()), 0);
    log.lines.clear();
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "C", 1), 1);
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "D", 1), 1);
    EXPECT_EQ(log.lines, std::vector<std::string>{works}) << "the success is told once";

    // After the success the same failure is logged again.
    log.lines.clear();
    ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((temp + "/inside").c_str(), 0700), 0);
    EXPECT_EQ(storage_write("tobrel_tower", "tower", "E", 1), 0);
    EXPECT_EQ(log.lines, std::vector<std::string>{open_failed});
    // The failure came before the stored file was touched, so the last successful text is still
    // there.
    EXPECT_EQ(get("tower"), "D");
    ASSERT_EQ(rmdir((temp + "/inside").c_str()), 0);
    ASSERT_EQ(rmdir(temp.c_str()), 0);
}

// A count of 0 means an empty text was found, while -1 means there was nothing to read; callers
// have to keep the two apart.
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
    // A capacity equal to the path's length leaves no room for the terminating zero: a path of n
    // characters needs n + 1 bytes.
    EXPECT_FALSE(storage_path("tobrel_tower", "tower", path, stored("tower").size()));
}

// The guest's services: folder, key and texts named by hash.
class StorageServices : public Storage {
protected:
    void SetUp() override {
        Storage::SetUp();
        // Starts from an empty registry, so names and slots bound by another test cannot answer in
        // place of these.
        registry_reset();
        register_string(name_hash("tobrel_tower"), "tobrel_tower");
        register_string(name_hash("tower"), "tower");
        // Registered although it is not a valid name, so its refusal comes from the name rule and
        // not from an unknown hash.
        register_string(name_hash("bad key"), "bad key");
        // The registry works on these members directly: tests change them after binding and the
        // services see the new values. The length and the capacity are found under the slot's own
        // name with ".length" and ".max_length" added.
        bind_u8_collection(name_hash("app.game.code"), 0, code_, 16);
        bind_i32_scalar(name_hash("app.game.code.length"), &code_length_);
        bind_i32_scalar(name_hash("app.game.code.max_length"), &code_max_);
    }
    // The bindings point into this fixture, so they must be dropped before it is destroyed.
    void TearDown() override { registry_reset(); }

    uint8_t code_[16] = {};
    int32_t code_length_ = 0;
    int32_t code_max_ = 16;
};

TEST_F(StorageServices, SaveFromTextSlotAndLoadBack) {
    const char* text = "TR1-ABC+/9";
    // The terminator is not copied; code_length_ alone says where the text ends.
    for (int i = 0; i < 10; ++i) code_[i] = static_cast<uint8_t>(text[i]);
    code_length_ = 10;
    EXPECT_EQ(storage_save_service(name_hash("tobrel_tower"), name_hash("tower"), name_hash("app.game.code"), 10), 1);
    EXPECT_EQ(get("tower"), "TR1-ABC+/9");
    EXPECT_EQ(storage_save_service(name_hash("tobrel_tower"), name_hash("tower"), name_hash("app.game.code"), 4), 1);
    EXPECT_EQ(get("tower"), "TR1-") << "only the first length bytes are stored";

    // The slot is wiped first, so the bytes checked below can have come only from the file.
    for (uint8_t& b : code_) b = 0;
    EXPECT_EQ(storage_load_service(name_hash("tobrel_tower"), name_hash("tower"), name_hash("app.game.code"), 16), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(code_), 4), "TR1-");
    EXPECT_EQ(code_[4], 0) << "nothing beyond the loaded count is written";
}

TEST_F(StorageServices, RefusalsLeaveStoredFileAndSlotAlone) {
    put("tower", "KEEP");
    // The text is 3 bytes in a slot of 16, so a save of 4 is refused because of the text's length
    // and not the slot's size.
    code_length_ = 3;
    code_[0] = 'a';
    code_[1] = 'b';
    code_[2] = 'c';
    const uint32_t folder = name_hash("tobrel_tower"), key = name_hash("tower"), code = name_hash("app.game.code");
    EXPECT_EQ(storage_save_service(folder, key, code, 4), 0) << "longer than the text";
    EXPECT_EQ(storage_save_service(folder, key, code, -1), 0);
    EXPECT_EQ(storage_save_service(folder, name_hash("bad key"), code, 3), 0);
    EXPECT_EQ(storage_save_service(folder, name_hash("unregistered"), code, 3), 0);
    EXPECT_EQ(get("tower"), "KEEP");

    // "KEEP" has 4 bytes and the capacity is 3. The load is refused as a whole; a cut-off load
    // would leave "KEE" in the slot, which the last check would catch.
    EXPECT_EQ(storage_load_service(folder, key, code, 3), -1) << "stored text longer than capacity";
    EXPECT_EQ(storage_load_service(folder, key, code, 0), -1);
    EXPECT_EQ(storage_load_service(folder, name_hash("unregistered"), code, 16), -1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(code_), 3), "abc");
}

}  // namespace
