// The stored save code under unusual and hostile files, as the running game
// meets them: the probe build of the game (the real host entry and guest)
// saves often into a temporary data home in which a test has planted links,
// FIFOs or a read-only folder.
#include <dirent.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../save_code_check.h"
#include "save_session.h"

namespace {

TEST(StorageProcess, TheSaveCodeReaderKnowsTheFormat) {
    SaveCodeFields f{};
    ASSERT_TRUE(read_save_code("1000:00000000001923603", &f));
    EXPECT_EQ(f.hearts, 10);
    EXPECT_EQ(f.floors, 3);
    ASSERT_TRUE(read_save_code("100CB01H^01S4021K346034", &f));
    EXPECT_EQ(f.hearts, 1234);
    EXPECT_EQ(f.taps, 99);
    for (const char* bad : {"", "2000:00000000001923603", "1000:00000000001923603x", "1000:0000000000192360",
                            "1000:0000000b001923603", "1000:00000000001903603", "1000:00000000001993603"}) {
        EXPECT_FALSE(read_save_code(bad, nullptr)) << bad;
    }
}

// A link planted at the temporary file's name, pointing at another file of
// the user's, must neither be written through nor end up as the save.
TEST(StorageProcess, PlantedLinkAtTheTemporaryFileIsNotFollowed) {
    const DataHome h;
    const std::string victim = h.home + "/victim.txt";
    ASSERT_TRUE(write_all(victim, "VICTIM"));
    ASSERT_EQ(symlink(victim.c_str(), h.temp().c_str()), 0);

    const ProcessOutcome o = run_process(h.probe(1, 3));
    ASSERT_FALSE(o.timed_out) << o.output;
    EXPECT_EQ(o.exit_code, 0) << o.output;
    EXPECT_EQ(read_all(victim), "VICTIM") << "the file the link pointed at is untouched";

    struct stat info;
    ASSERT_EQ(lstat(h.save().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "the save is a plain file, not the planted link";
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "only the player may read the save";
    EXPECT_TRUE(read_save_code(read_all(h.save()), nullptr)) << read_all(h.save());
    EXPECT_NE(lstat(h.temp().c_str(), &info), 0) << "no temporary file or link remains";
}

// A FIFO in the save's place is refused at once and moved aside as any
// stored text that is no save; a new game starts, and the save made when it
// quits is a plain file.
TEST(StorageProcess, FifoInPlaceOfTheSaveStartsANewGame) {
    const DataHome h;
    ASSERT_EQ(mkfifo(h.save().c_str(), 0600), 0);
    const std::string refused = "Kelvra storage: set aside folder=tobrel_tower key=tower reason=unreadable path=" +
                                h.dir + "tower.unreadable-";

    ProcessSpec game;
    game.exe = KELVRA_GAME_EXE;
    game.env = {{"HOME", h.home}, {"XDG_DATA_HOME", h.home}};
    game.stop_after = "Kelvra window presentation";
    game.limit_seconds = 15;
    const ProcessOutcome o = run_process(game);
    ASSERT_FALSE(o.timed_out) << "the game blocked at its start:\n" << o.output;
    EXPECT_EQ(o.exit_code, 0) << o.output;
    EXPECT_EQ(count_of(o.output, refused), 1u) << o.output;

    // Quitting saved the new game, replacing the FIFO with a plain file.
    struct stat info;
    ASSERT_EQ(lstat(h.save().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    SaveCodeFields fields{};
    ASSERT_TRUE(read_save_code(read_all(h.save()), &fields)) << read_all(h.save());
    EXPECT_EQ(fields.hearts, 10) << "a new game (10 hearts) started";
    EXPECT_EQ(fields.floors, 3);
}

// Quitting saves at once: a new game quit right after its first frame, long
// before the first autosave (300 ticks after a change), is on disk as a new
// game's code. The same whichever way the quit came: the window manager's
// SIGTERM, Ctrl+C in the terminal, or the terminal closing (SIGHUP), which
// would otherwise end the game unsaved.
TEST(StorageProcess, QuittingSavesWhatTheAutosaveHasNotYet) {
    const struct {
        int signal;
        const char* quit_line;
    } cases[] = {
        {SIGTERM, "Kelvra quit requested: SDL_EVENT_QUIT"},
        {SIGINT, "Kelvra quit requested: SDL_EVENT_QUIT"},
        {SIGHUP, "Kelvra quit requested: the console is closing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        const DataHome h;
        ProcessSpec game;
        game.exe = KELVRA_GAME_EXE;
        game.env = {{"HOME", h.home}, {"XDG_DATA_HOME", h.home}};
        game.stop_after = "Kelvra render contract";
        game.stop_signal = c.signal;
        game.limit_seconds = 20;
        const ProcessOutcome o = run_process(game);
        ASSERT_FALSE(o.timed_out) << o.output;
        EXPECT_EQ(o.signal, 0) << "ended by the signal itself";
        EXPECT_EQ(o.exit_code, 0) << o.output;
        EXPECT_NE(o.output.find(c.quit_line), std::string::npos) << o.output;
        EXPECT_NE(o.output.find("Kelvra mobile loop stopped with status 1"), std::string::npos) << o.output;
        SaveCodeFields fields{};
        ASSERT_TRUE(read_save_code(read_all(h.save()), &fields)) << read_all(h.save()) << "\n" << o.output;
        EXPECT_EQ(fields.hearts, 10) << "a new game's hearts";
        EXPECT_EQ(fields.floors, 3) << "a new game's floors";
    }
}

// Changes the owner of the data home and everything in it.
void give_to(const std::string& home, const std::string& dir, uid_t uid, gid_t gid) {
    for (const std::string& path : {home, home + "/KelvraLang", dir}) ASSERT_EQ(chown(path.c_str(), uid, gid), 0);
}

int note_library(dl_phdr_info* info, size_t, void* out) {
    const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
    if (path.rfind("/", 0) == 0 && path.rfind("/lib", 0) != 0 && path.rfind("/usr/", 0) != 0) {
        static_cast<std::vector<std::string>*>(out)->push_back(path);
    }
    return 0;
}

// Shared libraries from outside the system's folders (SDL built for this
// checkout, say) may lie where only their owner can enter: they are copied
// into `lib_dir`, to be found there through LD_LIBRARY_PATH. This test links
// the same libraries as the probe.
void copy_private_libraries(const std::string& lib_dir) {
    std::vector<std::string> libraries;
    dl_iterate_phdr(note_library, &libraries);
    ASSERT_EQ(mkdir(lib_dir.c_str(), 0755), 0);
    for (const std::string& from : libraries) {
        const std::string to = lib_dir + from.substr(from.rfind('/'));
        ASSERT_TRUE(write_all(to, read_all(from))) << to;
        chmod(to.c_str(), 0755);
    }
}

// With a read-only save folder every save fails. The failure is logged once,
// not once a save, and when the folder can be written again the next save
// says so, once.
TEST(StorageProcess, ReadOnlyFolderIsLoggedOnceAndItsRecoveryToo) {
    const DataHome h;
    ProcessSpec spec = h.probe(1, 1);
    if (getuid() == 0) {
        // Root writes into read-only folders: the game runs as an ordinary user.
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr) GTEST_SKIP() << "running as root without a user 'nobody' to switch to";
        spec.uid = nobody->pw_uid;
        spec.gid = nobody->pw_gid;
        give_to(h.home, h.dir, spec.uid, spec.gid);
        copy_private_libraries(h.home + "/lib");
        spec.env.emplace_back("LD_LIBRARY_PATH", h.home + "/lib");
    }
    ASSERT_EQ(chmod(h.dir.c_str(), 0500), 0);
    const std::string failed =
        "Kelvra storage: write failed folder=tobrel_tower key=tower operation=open error=Permission denied\n";
    const std::string works = "Kelvra storage: saving works again folder=tobrel_tower key=tower\n";
    bool writable = false;
    spec.on_output = [&](const std::string& output) {
        const size_t at = output.find(failed);
        if (!writable && at != std::string::npos && count_of(output.substr(at), "Kelvra probe saved") >= 5) {
            writable = chmod(h.dir.c_str(), 0700) == 0;
        }
    };
    spec.stop_after = works;
    spec.limit_seconds = 20;
    const ProcessOutcome o = run_process(spec);
    if (o.exit_code == kRunCannotSwitchUser || o.exit_code == kRunCannotExec) {
        GTEST_SKIP() << "the probe cannot run as user " << spec.uid << " (exit " << o.exit_code << ")";
    }
    ASSERT_FALSE(o.timed_out) << o.output;
    EXPECT_EQ(o.exit_code, 0) << o.output;
    EXPECT_TRUE(writable);
    EXPECT_EQ(count_of(o.output, failed), 1u) << o.output;
    EXPECT_EQ(count_of(o.output, works), 1u) << o.output;
    EXPECT_LT(o.output.find(failed), o.output.find(works));
    EXPECT_EQ(count_of(o.output, "Kelvra storage:"), 2u) << "nothing else of storage is logged:\n" << o.output;
    EXPECT_TRUE(read_save_code(read_all(h.save()), nullptr)) << read_all(h.save());
}


// The names in the save folder, sorted.

// What a player's editor leaves after the code (a line end, CR LF, spaces)
// does not stop the game from loading it (and the first save keeps it as the
// previous one); a save that is no text or that the game rejects is moved
// aside byte for byte before the new game's first save, which goes beside
// it, and the log says where it went. A save the player's account cannot
// read is left as it is: the player is asked (here, with no window, the
// answer is to quit) and nothing is saved over it.
TEST(StorageProcess, UsableSavesLoadAndUnusableOnesAreKeptAside) {
    const std::string code = "100CB01H^01S4021K346034";  // 1234 hearts
    struct Case {
        const char* what;
        std::string bytes;
        const char* kept_as;  // nullptr: the save loads
        bool unreadable_mode;  // mode 000, run as a user other than root
    };
    const Case cases[] = {
        {"line feed", code + "\n", nullptr, false},
        {"CR LF", code + "\r\n", nullptr, false},
        {"padded with spaces", code + "      ", nullptr, false},
        {"version 2", "2" + code.substr(1), "rejected", false},
        {"a character too many", code + "x", "rejected", false},
        {"cut short", code.substr(0, 22), "rejected", false},
        {"empty", "", "rejected", false},
        {"a tab after it", code + "\t", "unreadable", false},
        {"a byte above 126", code + "\xC3\xA9", "unreadable", false},
        {"unreadable to the player", code, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DataHome h;
        ASSERT_TRUE(write_all(h.save(), c.bytes));
        ProcessSpec spec = h.probe(1, 1);
        if (c.unreadable_mode) {
            // The game quits by itself (the probe still logs the refused
            // save): no stop signal that could reach it while it ends.
            spec.stop_after.clear();
            ASSERT_EQ(chmod(h.save().c_str(), 0), 0);
            if (getuid() == 0) {
                const passwd* nobody = getpwnam("nobody");
                if (nobody == nullptr) continue;
                spec.uid = nobody->pw_uid;
                spec.gid = nobody->pw_gid;
                give_to(h.home, h.dir, spec.uid, spec.gid);
                ASSERT_EQ(chown(h.save().c_str(), spec.uid, spec.gid), 0);
                copy_private_libraries(h.home + "/lib");
                spec.env.emplace_back("LD_LIBRARY_PATH", h.home + "/lib");
            }
        }
        spec.limit_seconds = 20;
        const ProcessOutcome o = run_process(spec);
        if (o.exit_code == kRunCannotSwitchUser || o.exit_code == kRunCannotExec) continue;
        ASSERT_FALSE(o.timed_out) << o.output;
        EXPECT_EQ(o.exit_code, 0) << o.output;
        chmod(h.home.c_str(), 0700);
        const std::vector<std::string> names = folder_names(h.dir);
        if (c.unreadable_mode) {
            EXPECT_EQ(count_of(o.output, "Kelvra storage: asking the player"), 1u) << o.output;
            EXPECT_NE(o.output.find("Kelvra storage: the player chose to quit"), std::string::npos) << o.output;
            EXPECT_EQ(names, std::vector<std::string>{"tower.ascii"});
            chmod(h.save().c_str(), 0600);
            EXPECT_EQ(read_all(h.save()), c.bytes) << "left as it was";
            continue;
        }
        SaveCodeFields fields{};
        ASSERT_TRUE(read_save_code(read_all(h.save()), &fields)) << read_all(h.save()) << "\n" << o.output;
        if (c.kept_as == nullptr) {
            EXPECT_NE(o.output.find("Kelvra probe main: code_length=23 hearts=1234\n"), std::string::npos) << o.output;
            EXPECT_EQ(names, (std::vector<std::string>{"tower.ascii", "tower.previous.ascii"}));
            // The save before the last: the loaded one as it was, or the
            // session's first save when the quit saved once more.
            const std::string previous = read_all(h.dir + "tower.previous.ascii");
            SaveCodeFields before{};
            if (previous != c.bytes) {
                ASSERT_TRUE(read_save_code(previous, &before)) << previous;
                EXPECT_GT(before.hearts, 1234);
                EXPECT_LT(before.hearts, fields.hearts);
            }
            EXPECT_GT(fields.hearts, 1234) << "the loaded game saved on";
            continue;
        }
        EXPECT_EQ(fields.floors, 3) << "a new game's save";
        EXPECT_LT(fields.hearts, 1234);
        std::vector<std::string> kept_names = names;  // beside the new game's save before its last
        kept_names.erase(std::remove(kept_names.begin(), kept_names.end(), "tower.previous.ascii"), kept_names.end());
        const std::vector<std::string>& names_ = kept_names;
        ASSERT_EQ(names_.size(), 2u) << o.output;
        EXPECT_EQ(names_[0], "tower.ascii");
        const std::string kept = names_[1];
        EXPECT_EQ(kept.rfind(std::string("tower.") + c.kept_as + "-", 0), 0u) << kept;
        if (c.unreadable_mode) chmod((h.dir + kept).c_str(), 0600);
        EXPECT_EQ(read_all(h.dir + kept), c.bytes) << "kept byte for byte";
        const std::string line = std::string("Kelvra storage: set aside folder=tobrel_tower key=tower reason=") +
                                 c.kept_as + " path=" + h.dir + kept + "\n";
        EXPECT_EQ(count_of(o.output, line), 1u) << o.output;
        EXPECT_LT(o.output.find(line), o.output.find("Kelvra probe saved")) << "moved before the first save";
    }
}

}  // namespace
