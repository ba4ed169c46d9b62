/*
 * Runs the state tool through the shell and checks its exit code and printed lines. For the dump,
 * the test sets the state slots linked into its own program, writes them out as a snapshot and
 * compares the tool's listing of that file with the values it set. Test and tool must therefore
 * agree on one layout of 18556 bytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "state_slots.h"

namespace {

struct ToolRun {
    int status;
    std::string out;
};

// The arguments go into the shell command unquoted, so paths must hold no spaces. Error output
// joins the same text, and a failed popen or a shell that did not exit normally gives status -1.
ToolRun run_tool(const std::string& args) {
    const std::string command = std::string(KELVRA_STATE_TOOL) + " " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    if (p == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) run.out.append(buffer, n);
    const int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Matches whole lines: "app.sim.cx[3] = 0" is not found in "app.sim.cx[3] = 0.5". The second
// condition covers the first line, which has no newline before it.
bool has_line(const std::string& text, const std::string& line) {
    return text.find("\n" + line + "\n") != std::string::npos || text.rfind(line + "\n", 0) == 0;
}

std::string temp_path(const char* name) { return ::testing::TempDir() + name; }

// ASSERT needs a void function and returns from this helper alone; the calling test goes on.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

TEST(StateTool, LayoutPrintsTheDescriptorAsATable) {
    const ToolRun run = run_tool("layout");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has_line(run.out, "index\tkind\tpath\tfield\ttype\toffset\tcount\twidth"));
    EXPECT_TRUE(has_line(run.out, "0\tscalar\tapp.cfg.accel\t\tf32\t0\t1\t4"));
    EXPECT_TRUE(has_line(run.out, "453\tcollection\tapp.frame.pointers\tis_down\tbool\t3908\t8\t1"));
    // This last collection ends exactly at the snapshot's size: 18428 + 32 * 4 = 18556.
    EXPECT_TRUE(has_line(run.out, "619\tcollection\tui_scroll_used\t\ti32\t18428\t32\t4"));
}

TEST(StateTool, DumpNamesEveryElement) {
    std::vector<uint8_t> zeros(18556, 0);
    // The slots are global, so they are zeroed first; elements not set below, such as cx[3], then
    // print as 0.
    ASSERT_EQ(kelvra_replay_state_snapshot_restore(zeros.data(), zeros.size()), 18556);
    app::sim::cx[2] = 1300.5f;
    app::cfg::accel = 0.18f;
    app::cfg::adopt_cost = -20;
    app::frame::pointers::is_down[1] = 1;
    app::game::code[0] = '1';
    // Copying the bits keeps the NaN's payload, which the dump must show.
    uint32_t nan_bits = 0x7FC00123u;
    std::memcpy(&app::sim::cy[0], &nan_bits, 4);
    std::vector<uint8_t> bytes(18556);
    ASSERT_EQ(kelvra_replay_state_snapshot_write(bytes.data(), bytes.size()), 18556);
    const std::string path = temp_path("state_tool_dump.bin");
    write_file(path, bytes);

    const ToolRun run = run_tool("dump " + path);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has_line(run.out, "app.sim.cx[2] = 1300.5"));
    EXPECT_TRUE(has_line(run.out, "app.sim.cx[3] = 0"));
    EXPECT_TRUE(has_line(run.out, "app.cfg.accel = 0.18"));
    EXPECT_TRUE(has_line(run.out, "app.cfg.adopt_cost = -20"));
    EXPECT_TRUE(has_line(run.out, "app.frame.pointers.is_down[1] = 1"));
    EXPECT_TRUE(has_line(run.out, "app.game.code[0] = 49"));
    EXPECT_TRUE(has_line(run.out, "app.sim.cy[0] = nan(0x7fc00123)"));
    // One line per element: 429 scalars plus every element of every collection.
    size_t lines = 0;
    for (char c : run.out) lines += c == '\n';
    size_t elements = 0;
    for (uint64_t i = 0; i < kelvra_state_layout.entry_count; ++i) elements += kelvra_state_layout.entries[i].count;
    EXPECT_EQ(lines, elements);
}

TEST(StateTool, DumpRefusesFilesOfTheWrongSizeAndBadUsage) {
    const std::string path = temp_path("state_tool_short.bin");
    write_file(path, std::vector<uint8_t>(100, 0));
    ToolRun run = run_tool("dump " + path);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("holds 100 bytes, a snapshot of this build holds 18556"), std::string::npos) << run.out;
    run = run_tool("dump /nonexistent/file.bin");
    EXPECT_EQ(run.status, 1);
    // An unknown command gives 2, while a file that cannot be used gives 1.
    run = run_tool("frobnicate");
    EXPECT_EQ(run.status, 2);
}
