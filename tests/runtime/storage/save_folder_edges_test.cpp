// The save folder at its edges, each case a real start of the probe build
// of the game (the real host entry and guest): a damaged settings file
// beside a good tower, a restart right after a kill, a second game that
// really runs, a data home that breaks the XDG rules, and a folder where
// files can be made but neither renamed nor removed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../../process_run.h"
#include "../../save_code_check.h"
#include "save_session.h"

namespace {

const std::string kCode = "100CB01H^01S4021K346034";  // a tower with 1234 hearts
const std::string kLoaded = "Kelvra probe main: code_length=23 hearts=1234\n";
const std::string kInUse = "Kelvra storage: save folder in use by another game";

// A probe started in the background with its output in `log`, for the cases
// that need two games at once; not waited for until `reap`.
struct Background {
    pid_t pid = -1;
    std::string log;
};

Background start_background(const ProcessSpec& spec, const std::string& log) {
    Background b{-1, log};
    b.pid = fork();
    if (b.pid == 0) {
        FILE* out = std::fopen(log.c_str(), "w");
        if (out == nullptr) _exit(kRunCannotExec);
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
        for (const char* name : {"KELVRA_REPLAY_PATH", "KELVRA_PROBE_STAGE", "KELVRA_RECORD_REPLAY"}) unsetenv(name);
        setenv("SDL_VIDEO_DRIVER", "dummy", 1);
        setenv("KELVRA_WINDOW_HIDDEN", "1", 1);
        for (const auto& [name, value] : spec.env) setenv(name.c_str(), value.c_str(), 1);
        execl(spec.exe.c_str(), spec.exe.c_str(), static_cast<char*>(nullptr));
        _exit(kRunCannotExec);
    }
    return b;
}

// Waits (up to 20 s) until the background probe's log holds `text`.
bool wait_for(const Background& b, const std::string& text) {
    for (int i = 0; i < 400; ++i) {
        if (read_all(b.log).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void reap(Background* b) {
    if (b->pid > 0) {
        kill(b->pid, SIGKILL);
        waitpid(b->pid, nullptr, 0);
    }
    b->pid = -1;
}

}  // namespace

TEST(SaveFolderEdges, ADamagedSettingsFileIsToldAsSettingsNotAsALostGame) {
    struct Case {
        const char* what;
        std::string sound;
    };
    const Case cases[] = {
        {"words", "hello world garbage"},
        {"binary", std::string("\x01\x02\xff\x00sound", 9)},
        {"long and sparse", std::string(4096, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DataHome h;
        ASSERT_TRUE(write_all(h.save(), kCode));
        ASSERT_TRUE(write_all(h.dir + "sound.ascii", c.sound));
        ProcessSpec spec = h.probe(1, 1);
        spec.limit_seconds = 20;
        const ProcessOutcome o = run_process(spec);
        ASSERT_FALSE(o.timed_out) << o.output;
        EXPECT_NE(o.output.find(kLoaded), std::string::npos) << "the tower is restored\n" << o.output;
        EXPECT_NE(o.output.find("Kelvra storage notice: Sound settings were reset. The old settings are kept in the "
                                "save folder as sound."),
                  std::string::npos)
            << o.output;
        EXPECT_EQ(o.output.find("new game has started"), std::string::npos) << "no game was lost\n" << o.output;
        SaveCodeFields fields{};
        ASSERT_TRUE(read_save_code(read_all(h.save()), &fields));
        EXPECT_GT(fields.hearts, 1234);
    }
}

TEST(SaveFolderEdges, ARestartRightAfterAKillStartsAndASecondGameIsRefused) {
    const DataHome h;
    ASSERT_TRUE(write_all(h.save(), kCode));
    // Ten rounds: a game killed while it saves, and a new one started at
    // once, before the killed one is even waited for.
    // The killed one is the whole game, whose teardown (its threads, its
    // renderer, a few hundred megabytes) takes the system a while.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ProcessSpec first = h.probe(1, 1000000);
        first.exe = KELVRA_GAME_EXE;
        first.env.emplace_back("SDL_RENDER_DRIVER", "software");
        Background b = start_background(first, h.home + "/first.log");
        ASSERT_TRUE(wait_for(b, "Kelvra render contract")) << read_all(b.log);
        kill(b.pid, SIGKILL);
        ProcessSpec next = h.probe(1, 1);
        next.limit_seconds = 20;
        const ProcessOutcome o = run_process(next);
        reap(&b);
        ASSERT_FALSE(o.timed_out) << o.output;
        EXPECT_EQ(o.output.find(kInUse), std::string::npos) << o.output;
        EXPECT_NE(o.output.find("Kelvra probe saved: code="), std::string::npos) << o.output;
    }
    // The same race made certain: the folder's lock is held by a process
    // that lets go 0.05 to 0.75 s after the new game starts, as long as the
    // system took to release a killed game's lock when it was measured.
    for (const char* hold : {"0.05", "0.2", "0.45", "0.75"}) {
        SCOPED_TRACE(std::string("lock released after ") + hold + " s");
        Background holder{-1, h.home + "/holder.log"};
        holder.pid = fork();
        if (holder.pid == 0) {
            execlp("flock", "flock", "-x", (h.dir + "game.lock").c_str(), "sleep", hold, static_cast<char*>(nullptr));
            _exit(kRunCannotExec);
        }
        const std::string busy = "flock -n -x '" + h.dir + "game.lock' true";
        int waited = 0;
        while (std::system(busy.c_str()) == 0 && waited++ < 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ProcessSpec next = h.probe(1, 1);
        next.limit_seconds = 20;
        const ProcessOutcome o = run_process(next);
        waitpid(holder.pid, nullptr, 0);
        ASSERT_FALSE(o.timed_out) << o.output;
        EXPECT_EQ(o.output.find(kInUse), std::string::npos) << o.output;
        EXPECT_NE(o.output.find("Kelvra storage: save folder freed after "), std::string::npos) << o.output;
        EXPECT_NE(o.output.find("Kelvra probe saved: code="), std::string::npos) << o.output;
    }
    // A game that really runs keeps its folder: the second is refused.
    Background running = start_background(h.probe(1000000, 1), h.home + "/running.log");
    ASSERT_TRUE(wait_for(running, "Kelvra probe main:")) << read_all(running.log);
    ProcessSpec second = h.probe(1, 1);
    second.limit_seconds = 20;
    const ProcessOutcome refused = run_process(second);
    reap(&running);
    EXPECT_FALSE(refused.timed_out) << refused.output;
    EXPECT_EQ(refused.exit_code, 0) << refused.output;
    EXPECT_NE(refused.output.find(kInUse), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("Kelvra probe main:"), std::string::npos) << "the second never played\n"
                                                                            << refused.output;
}

TEST(SaveFolderEdges, ADataHomeThatBreaksTheXdgRulesIsIgnored) {
    struct Case {
        const char* what;
        const char* value;  // nullptr: unset
        const char* logged;
    };
    const Case cases[] = {
        {"empty", "", "Kelvra storage: XDG_DATA_HOME ignored value=\"\" reason=empty"},
        {"relative", "data/here", "Kelvra storage: XDG_DATA_HOME ignored value=\"data/here\" reason=not an absolute path"},
        {"unset", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir home{"kelvra_xdg"};
        const TempDir work{"kelvra_xdg_cwd"};
        ProcessSpec spec;
        spec.exe = KELVRA_PROBE_EXE;
        spec.env = {{"HOME", home.path()}, {"KELVRA_PROBE_SAVE_EVERY", "1"}};
        if (c.value != nullptr) {
            spec.env.emplace_back("XDG_DATA_HOME", c.value);
        } else {
            spec.unset.push_back("XDG_DATA_HOME");
        }
        spec.cwd = work.path();
        spec.stop_after = "Kelvra probe saved: code=";
        spec.limit_seconds = 20;
        const ProcessOutcome o = run_process(spec);
        ASSERT_FALSE(o.timed_out) << o.output;
        if (c.logged != nullptr) EXPECT_EQ(count_of(o.output, std::string(c.logged) + "\n"), 1u) << o.output;
        struct stat info;
        EXPECT_EQ(stat((home.path() + "/.local/share/KelvraLang/tobrel_tower/tower.ascii").c_str(), &info), 0)
            << "the save lands in $HOME/.local/share\n" << o.output;
        EXPECT_NE(stat((work.path() + "/data").c_str(), &info), 0) << "nothing below the working directory";
        EXPECT_NE(stat((work.path() + "/KelvraLang").c_str(), &info), 0) << "nothing below the working directory";
    }
}

TEST(SaveFolderEdges, WithoutAnyHomeTheGamePlaysAndSaysOnceThatItCannotSave) {
    const TempDir work{"kelvra_no_home"};
    ProcessSpec spec;
    spec.exe = KELVRA_PROBE_EXE;
    spec.env = {{"HOME", "relative/home"}, {"KELVRA_PROBE_SAVE_EVERY", "1"}};
    spec.unset = {"XDG_DATA_HOME"};
    spec.cwd = work.path();
    spec.stop_after = "Kelvra probe saved: code=";
    spec.stop_count = 3;
    spec.limit_seconds = 20;
    const ProcessOutcome o = run_process(spec);
    ASSERT_FALSE(o.timed_out) << o.output;
    EXPECT_EQ(count_of(o.output, "Kelvra storage: HOME ignored value=\"relative/home\" reason=not an absolute path\n"), 1u)
        << o.output;
    EXPECT_EQ(count_of(o.output, "Kelvra storage notice: There is no folder to save in (no home folder is set), so "
                                 "this game will not be saved.\n"),
              1u)
        << o.output;
    EXPECT_GE(count_of(o.output, "Kelvra probe saved: code="), 3u) << "the game plays on\n" << o.output;
    EXPECT_EQ(count_of(o.output, "Kelvra storage notice: Saving failed"), 0u) << "told once, at the start\n" << o.output;
    struct stat info;
    EXPECT_NE(stat((work.path() + "/relative").c_str(), &info), 0) << "nothing below the working directory";
}

TEST(SaveFolderEdges, AFolderThatKeepsEveryFileGetsNoPileOfTemporaries) {
    const DataHome h;
    ASSERT_TRUE(write_all(h.save(), kCode));
    // Append-only: files can be made, but neither renamed nor removed.
    const std::string chattr = "chattr +a '" + h.dir + "' 2>/dev/null";
    if (std::system(chattr.c_str()) != 0) {
        GTEST_SKIP() << "chattr +a is not possible here (needs root and a file system with attributes)";
    }
    ProcessSpec spec = h.probe(1, 5);
    spec.limit_seconds = 30;
    const ProcessOutcome o = run_process(spec);
    std::system(("chattr -a '" + h.dir + "' 2>/dev/null").c_str());
    ASSERT_FALSE(o.timed_out) << o.output;
    size_t temporaries = 0;
    for (const std::string& name : folder_names(h.dir)) temporaries += name.find(".tmp") != std::string::npos;
    EXPECT_LE(temporaries, 1u) << o.output;
    EXPECT_EQ(count_of(o.output, "Kelvra storage: unfinished saves cannot be removed"), 1u) << o.output;
    EXPECT_EQ(read_all(h.save()), kCode) << "the tower was never replaced";
}
