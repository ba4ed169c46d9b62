// The replay tool run as a user would, with paths that are not what it
// expects: a FIFO or a directory to verify, and output paths it must refuse
// before recording.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../process_run.h"
#include "../temp_dir.h"

namespace {

ProcessSpec tool(std::vector<std::string> args) {
    ProcessSpec spec;
    spec.exe = KELVRA_REPLAY_TOOL;
    spec.args = std::move(args);
    spec.limit_seconds = 20;
    return spec;
}

constexpr int kExitMinusOne = 255;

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

std::string read_all(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "<missing>";
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
}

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
    FILE* f = std::fopen((full + "/keep.txt").c_str(), "wb");
    std::fputs("KEEP", f);
    std::fclose(f);
    const std::string empty = dir + "/empty";
    ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
    const std::string fifo = dir + "/fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const long name_max = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(name_max, 0);
    const std::string too_long = dir + "/" + std::string(static_cast<size_t>(name_max) + 1, 'r') + ".json";
    // A name the file system takes, but not with the temporary file's ending.
    const std::string no_room = dir + "/" + std::string(static_cast<size_t>(name_max), 'r');

    struct Case {
        std::string out;
        std::string reason;
    };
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
        EXPECT_EQ(o.output, "kelvra_replay: cannot record to " + c.out + ": " + c.reason + "\n") << c.out;
        EXPECT_EQ(entries_in(tmp), 0u) << c.out << ": the temporary home is left behind";
    }
    struct stat info;
    EXPECT_EQ(read_all(full + "/keep.txt"), "KEEP");
    EXPECT_EQ(stat(empty.c_str(), &info), 0) << "an empty directory given as --out is still there";
    EXPECT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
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
    EXPECT_EQ(read_all(out).rfind("{\"schema_version\":3,", 0), 0u) << read_all(out).substr(0, 80);
    EXPECT_EQ(entries_in(tmp), 0u) << "the temporary home is removed";
    EXPECT_EQ(entries_in(dir), 2u) << "no temporary file is left beside the recording";
    const ProcessOutcome v = run_process(tool({"verify", out}));
    EXPECT_EQ(v.exit_code, 0) << v.output;
}

}  // namespace
