// The replay tool run as a user would, with paths that are not what it
// expects: a FIFO or a directory to verify, and output paths it must refuse
// before recording.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../process_run.h"
#include "../temp_dir.h"

namespace {

// Each run gets a 20 second limit, so a tool that waits on a FIFO comes back as timed_out instead
// of hanging the test program.
ProcessSpec tool(std::vector<std::string> args) {
    ProcessSpec spec;
    spec.exe = KELVRA_REPLAY_TOOL;
    spec.args = std::move(args);
    spec.limit_seconds = 20;
    return spec;
}

// An exit status keeps just the low eight bits, so a main that returns -1 is seen as 255 (-1 &
// 0xFF).
constexpr int kExitMinusOne = 255;

// The FIFO has no writer, so a plain blocking open for reading would wait until the time limit;
// the refusal has to come from the file's type. Comparing with a one-element list also catches a
// second message.
TEST(ReplayTool, VerifyRefusesWhatIsNotARegularFile) {
    const TempDir temp("kelvra_tool");
    const std::string& dir = temp.path();
    const std::string fifo = dir + "/fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, dir}) {
        const ProcessOutcome o = run_process(tool({"verify", path}));
        ASSERT_FALSE(o.timed_out) << path << ": the tool blocked";
        EXPECT_EQ(o.exit_code, kExitMinusOne) << path << "\n" << o.output;
        EXPECT_EQ(lines_starting(o.output, "Kelvra"),
                  std::vector<std::string>{"Kelvra could not open the packaged replay file: not a regular file"})
            << o.output;
    }
}

// A file that cannot be opened reads as "<missing>", so a comparison with the expected text fails
// and shows why, and fgetc is not given a null FILE.
std::string read_all(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "<missing>";
    std::string s;
    // This is an int because fgetc returns byte 0xFF as 255, which must stay distinct from EOF, a
    // negative value.
    int c;
    while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
}

// Counts the names directly in the directory, without going into subdirectories. A directory that
// cannot be opened also counts as 0.
size_t entries_in(const std::string& dir) {
    size_t n = 0;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return 0;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
    }
    closedir(d);
    return n;
}

// Paths that cannot take a recording are refused with exit code 2 before the
// session runs; nothing the user named is removed, and the tool's temporary
// home (below TMPDIR) is gone afterwards.
TEST(ReplayTool, RecordRefusesOutputPathsThatCannotTakeIt) {
    const TempDir temp("kelvra_tool");
    const std::string& dir = temp.path();
    const std::string tmp = dir + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    const std::string full = dir + "/full";
    ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
    // keep.txt shows whether the contents of a refused directory survive, and it serves below as a
    // path component that is not a directory.
    FILE* f = std::fopen((full + "/keep.txt").c_str(), "wb");
    std::fputs("KEEP", f);
    std::fclose(f);
    const std::string empty = dir + "/empty";
    ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
    const std::string fifo = dir + "/fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The limit is asked of the file system that holds the directory, so the long names fit it.
    // pathconf returns -1 on failure or when there is no limit, which must be caught before the
    // cast to size_t.
    const long name_max = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(name_max, 0);
    // With a limit of 255 this name has 256 + 5 = 261 characters, while no_room has exactly 255.
    const std::string too_long = dir + "/" + std::string(static_cast<size_t>(name_max) + 1, 'r') + ".json";
    // A name the file system takes, but not with the temporary file's ending.
    const std::string no_room = dir + "/" + std::string(static_cast<size_t>(name_max), 'r');

    struct Case {
        std::string out;
        std::string reason;
    };
    // The cases share one set of directories, so a run that removed or made something would also
    // disturb the cases after it and the checks at the end.
    const Case cases[] = {
        {full, "Is a directory"},
        {empty, "Is a directory"},
        {full + "/", "Is a directory"},
        {fifo, "Is a FIFO"},
        {too_long, "File name too long"},
        {no_room, "File name too long"},
        {dir + "/missing/r.json", "No such file or directory"},
        {full + "/keep.txt/r.json", "Not a directory"},
        {dir + "/" + std::string(1100, 'a'), "File name too long"},
    };
    for (const Case& c : cases) {
        ProcessSpec spec = tool({"record", "--ticks", "5", "--out", c.out});
        spec.env = {{"TMPDIR", tmp}};
        const ProcessOutcome o = run_process(spec);
        ASSERT_FALSE(o.timed_out) << c.out;
        EXPECT_EQ(o.signal, 0) << c.out << "\n" << o.output;
        EXPECT_EQ(o.exit_code, 2) << c.out << "\n" << o.output;
        // The whole output is compared, so a line printed by anything else that ran fails the test
        // too.
        EXPECT_EQ(o.output, "kelvra_replay: cannot record to " + c.out + ": " + c.reason + "\n") << c.out;
        EXPECT_EQ(entries_in(tmp), 0u) << c.out << ": the temporary home is left behind";
    }
    struct stat info;
    EXPECT_EQ(read_all(full + "/keep.txt"), "KEEP");
    EXPECT_EQ(stat(empty.c_str(), &info), 0) << "an empty directory given as --out is still there";
    EXPECT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // The four are tmp, full, empty and fifo.json.
    EXPECT_EQ(entries_in(dir), 4u) << "nothing was made beside the refused paths";
}

// An existing regular file is replaced by the recording, which verifies.
TEST(ReplayTool, RecordReplacesAnExistingFile) {
    const TempDir temp("kelvra_tool");
    const std::string& dir = temp.path();
    const std::string tmp = dir + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    const std::string out = dir + "/r.json";
    FILE* f = std::fopen(out.c_str(), "wb");
    std::fputs("an older recording", f);
    std::fclose(f);
    ProcessSpec spec = tool({"record", "--ticks", "5", "--out", out});
    spec.env = {{"TMPDIR", tmp}};
    const ProcessOutcome o = run_process(spec);
    EXPECT_EQ(o.exit_code, 0) << o.output;
    // rfind with start position 0 can match just at the beginning, so this is a prefix test; the
    // older text starts differently and would fail it.
    EXPECT_EQ(read_all(out).rfind("{\"schema_version\":3,", 0), 0u) << read_all(out).substr(0, 80);
    EXPECT_EQ(entries_in(tmp), 0u) << "the temporary home is removed";
    EXPECT_EQ(entries_in(dir), 2u) << "no temporary file is left beside the recording";
    const ProcessOutcome v = run_process(tool({"verify", out}));
    EXPECT_EQ(v.exit_code, 0) << v.output;
}


// Every path the tool writes or reads on request goes through the same
// checks: a directory, a FIFO (which must not hold the tool: the run has a
// time limit), a dangling and a live link, and a device are refused with
// exit code 2 and a line naming the path and the reason, before anything
// runs, and are left as they were. A link to a script is read, as reading
// through a link writes nothing.
TEST(ReplayTool, EveryPathOptionRefusesWhatItCannotUse) {
    const TempDir temp("kelvra_tool");
    const std::string& dir = temp.path();
    const std::string tmp = dir + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    const std::string replay = dir + "/r.json";
    // The verify cases need a real recording; without one, their refusal could come from the input
    // and not from the target.
    ProcessSpec record = tool({"record", "--ticks", "5", "--out", replay});
    record.env = {{"TMPDIR", tmp}};
    ASSERT_EQ(run_process(record).exit_code, 0);
    const std::string script = dir + "/ok.script";
    FILE* f = std::fopen(script.c_str(), "wb");
    std::fputs("1 move 100 100\n2 press\n3 release\n", f);
    std::fclose(f);
    const std::string victim = dir + "/victim";
    f = std::fopen(victim.c_str(), "wb");
    std::fputs("VICTIM", f);
    std::fclose(f);

    // The targets have a directory of their own, so recordings that the cases write to dir, such
    // as c.json, do not change the count at the end.
    const std::string t = dir + "/targets";
    ASSERT_EQ(mkdir(t.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((t + "/dir").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((t + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink(victim.c_str(), (t + "/live-link").c_str()), 0);
    ASSERT_EQ(symlink(script.c_str(), (t + "/script-link").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/nothing").c_str(), (t + "/dangling-link").c_str()), 0);
    const bool device = mknod((t + "/device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    if (!device) std::printf("no device node could be made here (not root): the device cases are left out\n");

    struct Target {
        std::string name;
        std::string write_reason;  // as an output path
        std::string read_reason;   // as the script; "" when it is read
    };
    std::vector<Target> targets = {
        {"dir", "Is a directory", "Is a directory"},
        {"fifo", "Is a FIFO", "Is a FIFO"},
        {"live-link", "Is a symbolic link", ""},
        {"dangling-link", "Is a symbolic link", "No such file or directory"},
    };
    if (device) targets.push_back({"device", "Is a device", "Is a device"});

    struct Option {
        const char* what;
        std::vector<std::string> args;  // the target is appended
        std::string message;            // followed by the target, ": " and the reason
        bool reads;
    };
    // The args of each entry end with the flag under test, so the appended path becomes its value.
    // What stands before it is usable, so the target alone should cause the refusal. Seven options
    // with four targets make 28 runs, or 35 with the device.
    const Option options[] = {
        {"verify --state-out", {"verify", replay, "--state-out"}, "kelvra_replay: cannot write the state to ", false},
        {"run --state-out", {"run", "--ticks", "5", "--state-out"}, "kelvra_replay: cannot write the state to ", false},
        {"record --state-out", {"record", "--ticks", "5", "--out", dir + "/a.json", "--state-out"},
         "kelvra_replay: cannot write the state to ", false},
        {"record --out", {"record", "--ticks", "5", "--out"}, "kelvra_replay: cannot record to ", false},
        {"record --sidecar", {"record", "--ticks", "5", "--out", dir + "/b.json", "--sidecar"},
         "kelvra_replay: cannot write the sidecar to ", false},
        {"run --script", {"run", "--ticks", "5", "--script"}, "kelvra_replay: cannot open script ", true},
        {"record --script", {"record", "--ticks", "5", "--out", dir + "/c.json", "--script"},
         "kelvra_replay: cannot open script ", true},
    };
    for (const Option& option : options) {
        for (const Target& target : targets) {
            // The victim holds no script, so the reading options get script-link in place of
            // live-link. The expected result still comes from the live-link entry, whose empty
            // read_reason means exit code 0.
            const std::string path = t + "/" + (option.reads && target.name == "live-link" ? "script-link" : target.name);
            SCOPED_TRACE(std::string(option.what) + " " + path);
            struct stat before{}, after{};
            // lstat looks at the link itself; stat would follow it, and would fail for the
            // dangling one.
            ASSERT_EQ(lstat(path.c_str(), &before), 0);
            std::vector<std::string> args = option.args;
            args.push_back(path);
            ProcessSpec spec = tool(args);
            spec.env = {{"TMPDIR", tmp}};
            const ProcessOutcome o = run_process(spec);
            ASSERT_FALSE(o.timed_out) << "the tool blocked:\n" << o.output;
            // For dangling-link, an output option expects "Is a symbolic link", as the link itself
            // is refused, while a script option expects "No such file or directory", as the link
            // is followed.
            const std::string reason = option.reads ? target.read_reason : target.write_reason;
            if (reason.empty()) {
                EXPECT_EQ(o.exit_code, 0) << o.output;
            } else {
                EXPECT_EQ(o.exit_code, 2) << o.output;
                // Unlike the whole-output comparison for refused recordings above, this allows
                // other output, but the refusal line must occur exactly once.
                EXPECT_EQ(count_of(o.output, option.message + path + ": " + reason + "\n"), 1u) << o.output;
            }
            ASSERT_EQ(lstat(path.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "the target was replaced";
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(read_all(victim), "VICTIM") << "written through a link";
            EXPECT_EQ(entries_in(tmp), 0u) << "the temporary home is left behind";
        }
    }
    // The five are dir, fifo, live-link, script-link and dangling-link.
    EXPECT_EQ(entries_in(t), device ? 6u : 5u) << "nothing was made beside the targets";
    struct stat info;
    EXPECT_NE(stat((dir + "/nothing").c_str(), &info), 0) << "nothing was made where the dangling link points";
}

}  // namespace
