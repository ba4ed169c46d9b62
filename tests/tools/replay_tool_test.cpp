// The replay tool run as a user would, with paths that are not what it
// expects: a FIFO or a directory to verify, and output paths it must refuse
// before recording.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "../process_run.h"

namespace {

std::string temp_dir() {
    char pattern[] = "/tmp/kelvra_tool_XXXXXX";
    return mkdtemp(pattern);
}

ProcessSpec tool(std::vector<std::string> args) {
    ProcessSpec spec;
    spec.exe = KELVRA_REPLAY_TOOL;
    spec.args = std::move(args);
    spec.limit_seconds = 20;
    return spec;
}

constexpr int kExitMinusOne = 255;

TEST(ReplayTool, VerifyRefusesWhatIsNotARegularFile) {
    const std::string dir = temp_dir();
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

}  // namespace
