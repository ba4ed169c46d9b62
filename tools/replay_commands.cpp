// The subcommand table of kelvra_replay (tools/replay_commands.h).
#include "replay_commands.h"

#include <cstdio>
#include <cstring>

namespace {

// Lookup and usage text both walk this table, so row order is the order of the usage lines. A new
// row with false also needs its own branch in main of kelvra_replay, or it ends in the usage text.
constexpr ReplayCommand kCommands[] = {
    {"record", "--ticks N --out FILE [--script FILE] [--code SAVE_CODE] [--state-out FILE] [--sidecar PATH]", true},
    {"run", "--ticks N [--script FILE] [--code SAVE_CODE] [--state-out FILE]", true},
    {"verify", "FILE [--state-out FILE] [--sidecar PATH]", false},
    {"check-package", "[MANIFEST]", false},
};

}  // namespace

bool replay_sessions_available() {
#ifdef _WIN32
    return false;
#else
    return true;
#endif
}

// The match is exact and case-sensitive, and name must not be null. The result points into the
// static table, so it stays valid and is not freed.
const ReplayCommand* replay_command_find(const char* name) {
    for (const ReplayCommand& command : kCommands) {
        if (std::strcmp(command.name, name) == 0) return &command;
    }
    return nullptr;
}

bool replay_command_offered(const ReplayCommand& command, bool sessions_available) {
    return sessions_available || !command.needs_session_program;
}

std::string replay_usage_text(bool sessions_available) {
    std::string text;
    for (const ReplayCommand& command : kCommands) {
        if (!replay_command_offered(command, sessions_available)) continue;
        // Testing the text, not the row index, gives the prefix to the first offered row: without
        // sessions, record and run are skipped and verify gets it. Seven spaces align the rest.
        text += text.empty() ? "usage: " : "       ";
        text += std::string("kelvra_replay ") + command.name + " " + command.usage + "\n";
    }
    return text;
}

std::string replay_command_unavailable_text(const ReplayCommand& command) {
    return std::string("kelvra_replay: ") + command.name +
           " is not part of this build: scripted sessions are played by kelvra_replay_session, which only the "
           "Linux build has. Record sessions on Linux; this program verifies them (kelvra_replay verify FILE) "
           "and checks the package (kelvra_replay check-package).\n";
}

int replay_tool_usage() {
    std::fputs(replay_usage_text(replay_sessions_available()).c_str(), stderr);
    return 2;
}
