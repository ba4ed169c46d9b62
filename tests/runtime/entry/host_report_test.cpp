// The host's one error vocabulary: how a replay's receipt and an orderly stop
// become the ending lines and status, how stop reasons are written and
// recorded, and which status a failed replay ends the loop with.
#include "host_context.h"
#include "host_report.h"

#include <SDL3/SDL_log.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "replay_receipt.h"

namespace {

// Holds the captured log lines in order of arrival. It is shared by the whole file, so SetUp
// empties it, and a test that checks several batches empties it again between them.
std::vector<std::string> g_lines;

// Installed as SDL's log output, so its signature and SDLCALL must match what SDL expects.
// Building a std::string copies the text, so the entry does not depend on the message pointer
// after the callback returns.
void SDLCALL keep_line(void*, int, SDL_LogPriority, const char* message) { g_lines.emplace_back(message); }

ReplayReceipt receipt(int32_t status, uint64_t tick, uint8_t verified, uint8_t completed, const char* code,
                      const char* diagnostic) {
    // Value-initialised, so fields that are not set below are zero rather than leftover stack
    // bytes.
    ReplayReceipt r{};
    r.status = status;
    r.tick = tick;
    r.verified = verified;
    r.completed = completed;
    // The array's own size bounds the write: a longer text would be cut, and the result is always
    // terminated.
    std::snprintf(r.code, sizeof r.code, "%s", code);
    std::snprintf(r.diagnostic, sizeof r.diagnostic, "%s", diagnostic);
    return r;
}

class HostReport : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        // The clear comes before this line, so the test starts with an empty list and the capture
        // already in place.
        SDL_SetLogOutputFunction(keep_line, nullptr);
    }
    // Puts back SDL's default output, not whatever was installed before SetUp, so later tests do
    // not log into g_lines.
    void TearDown() override { SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr); }
};

// Rows two and three share one receipt, which ended at tick 40 without completing. With entry code
// 0 the status 1 becomes -6, but with entry code 7 it stays 1, although the replay_incomplete line
// is written both times.
TEST_F(HostReport, ReplayEndingLinesAndStatus) {
    struct Case {
        const char* name;
        ReplayReceipt receipt;
        int32_t status, entry_code;
        int32_t expected_status;
        const char* outcome;  // the second line, or null when there is none
    };
    const Case cases[] = {
        {"verified to the end", receipt(1, 300, 1, 1, "replay_complete", ""), 1, 0, 1, nullptr},
        {"quit before the end", receipt(0, 40, 1, 0, "", ""), 1, 0, -6,
         "Kelvra replay replay_incomplete at tick 40: recording ended before final-state verification"},
        {"an entry asked to stop", receipt(0, 40, 1, 0, "", ""), 1, 7, 1,
         "Kelvra replay replay_incomplete at tick 40: recording ended before final-state verification"},
        {"diverged", receipt(-9, 256, 0, 0, "replay_diverged", "replay diverged within ticks 1..=256"), -5, 0, -5,
         "Kelvra replay replay_diverged at tick 256: replay diverged within ticks 1..=256"},
        {"rejected while parsing", receipt(-2, 0, 0, 0, "invalid_json", "replay JSON could not be parsed"), -1, 0, -1,
         "Kelvra replay invalid_json at tick 0: replay JSON could not be parsed"},
    };
    for (const Case& c : cases) {
        g_lines.clear();
        EXPECT_EQ(host_log_replay_end(c.receipt, c.status, c.entry_code), c.expected_status) << c.name;
        // This has to be an ASSERT, because g_lines[0] and g_lines[1] are read below and a short
        // list would be indexed past its end.
        ASSERT_EQ(g_lines.size(), c.outcome != nullptr ? 2u : 1u) << c.name;
        // rfind with position 0 can only match at the start, so this is a prefix test. The tick
        // value and what follows it are left open.
        EXPECT_EQ(g_lines[0].rfind("Kelvra replay receipt: code=" + std::string(c.receipt.code) + " tick=", 0), 0u)
            << c.name << ": " << g_lines[0];
        if (c.outcome != nullptr) {
            EXPECT_EQ(g_lines[1], c.outcome) << c.name;
        }
    }
}

// Three calls give five lines: the second has entry code 0 and so adds no entry line. Stage 9
// matches no known stage and is written as "unknown".
TEST_F(HostReport, LoopEndLinesNameTheStageOfAnEntryCode) {
    host_log_loop_end(1, 7, kStageRender);
    host_log_loop_end(-5, 0, kStageTick);
    host_log_loop_end(1, 3, 9);
    const std::vector<std::string> expected = {
        "Kelvra mobile loop stopped with status 1", "Kelvra render entry failed with code 7",
        "Kelvra mobile loop stopped with status -5", "Kelvra mobile loop stopped with status 1",
        "Kelvra unknown entry failed with code 3"};
    EXPECT_EQ(g_lines, expected);
    g_lines.clear();
    // Statuses 0 and 1 write nothing here, even with entry code 5. Only the negative status leaves
    // a line.
    host_log_init_status(0, 0);
    host_log_init_status(1, 5);
    host_log_init_status(-4, 0);
    EXPECT_EQ(g_lines, std::vector<std::string>{"Kelvra mobile initialization stopped with status -4"});
}

TEST_F(HostReport, StopReasonGoesToStandardErrorAndIsRecorded) {
    // Capture has to start before host_stop, which writes the reason while it runs. The expected
    // text gains a newline that the recorded reason does not have.
    testing::internal::CaptureStderr();
    const int32_t status = host_stop(kStatusFailed, "Kelvra mobile runtime could not bind all guest globals");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Kelvra mobile runtime could not bind all guest globals\n");
    EXPECT_EQ(status, -1);
    EXPECT_EQ(host_last_failure_status(), -1);
    EXPECT_STREQ(host_last_failure(), "Kelvra mobile runtime could not bind all guest globals");
    EXPECT_TRUE(g_lines.empty()) << "a stop reason is not a log line";
}

// Divergence, -9, is the one replay status in -10..-1 with a loop status of its own, -5. The other
// nine become -1.
TEST(HostStatus, AFailedReplayEndsTheLoopWithItsClass) {
    EXPECT_EQ(host_status_of_replay(-9), -5);
    for (int32_t replay_status = -10; replay_status <= -1; ++replay_status) {
        if (replay_status != -9) {
            EXPECT_EQ(host_status_of_replay(replay_status), -1) << replay_status;
        }
    }
}

// With status 1 the entry's code becomes the exit code, so 0 gives 0 and 7 gives 7. The negative
// statuses pass through unchanged.
TEST(HostStatus, ExitCodes) {
    EXPECT_EQ(host_exit_code(1, 0), 0);
    EXPECT_EQ(host_exit_code(1, 7), 7);
    EXPECT_EQ(host_exit_code(-5, 0), -5);
    EXPECT_EQ(host_exit_code(-4, 0), -4);
}

}  // namespace
