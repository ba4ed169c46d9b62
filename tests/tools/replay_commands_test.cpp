// kelvra_replay's subcommands: a build without kelvra_replay_session (the
// Windows build) neither offers nor runs record and run, and says why; a
// build with it offers all four. Built into the Windows tests too, where
// the build itself must be one without the session program.
#include <gtest/gtest.h>

#include <string>

#include "replay_commands.h"

namespace {

struct Case {
    bool sessions_available;
    const char* command;
    bool offered;
};

constexpr Case kCases[] = {
    {true, "record", true},         {true, "run", true},           {true, "verify", true},
    {true, "check-package", true},  {false, "record", false},      {false, "run", false},
    {false, "verify", true},        {false, "check-package", true},
};

TEST(ReplayCommands, OfferedWhereTheyCanRun) {
    for (const Case& c : kCases) {
        const ReplayCommand* command = replay_command_find(c.command);
        ASSERT_NE(command, nullptr) << c.command;
        EXPECT_EQ(replay_command_offered(*command, c.sessions_available), c.offered)
            << c.command << " with sessions " << c.sessions_available;
        const std::string usage = replay_usage_text(c.sessions_available);
        const std::string line = std::string("kelvra_replay ") + c.command + " ";
        EXPECT_EQ(usage.find(line) != std::string::npos, c.offered) << usage;
    }
}

TEST(ReplayCommands, UsageStartsOnceAndEndsEachLine) {
    for (bool sessions : {true, false}) {
        const std::string usage = replay_usage_text(sessions);
        ASSERT_FALSE(usage.empty());
        EXPECT_EQ(usage.rfind("usage: kelvra_replay ", 0), 0u) << usage;
        EXPECT_EQ(usage.find("usage:", 1), std::string::npos) << usage;
        EXPECT_EQ(usage.back(), '\n');
        size_t lines = 0;
        for (char ch : usage) lines += ch == '\n';
        EXPECT_EQ(lines, sessions ? 4u : 2u) << usage;
    }
}

TEST(ReplayCommands, UnknownNamesAreNotCommands) {
    for (const char* name : {"", "recor", "records", "Verify", "help", "--help"}) {
        EXPECT_EQ(replay_command_find(name), nullptr) << name;
    }
}

TEST(ReplayCommands, UnavailableCommandSaysWhatToDoInstead) {
    const std::string text = replay_command_unavailable_text(*replay_command_find("record"));
    EXPECT_EQ(text.rfind("kelvra_replay: record ", 0), 0u) << text;
    EXPECT_NE(text.find("kelvra_replay_session"), std::string::npos) << text;
    EXPECT_NE(text.find("Linux"), std::string::npos) << text;
    EXPECT_NE(text.find("kelvra_replay verify FILE"), std::string::npos) << text;
}

// This build: the Windows build has no session program, every other build
// does.
TEST(ReplayCommands, ThisBuildOffersWhatItHas) {
#ifdef _WIN32
    const bool expected = false;
#else
    const bool expected = true;
#endif
    EXPECT_EQ(replay_sessions_available(), expected);
    EXPECT_EQ(replay_command_offered(*replay_command_find("record"), replay_sessions_available()), expected);
    EXPECT_EQ(replay_command_offered(*replay_command_find("verify"), replay_sessions_available()), true);
}

}  // namespace
