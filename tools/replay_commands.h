// The subcommands of kelvra_replay, with their usage lines, and which of
// them this build can run: record and run are scripted sessions played by
// kelvra_replay_session, which only the Linux build has (it needs the
// windowed runtime that records on Linux); the Windows kelvra_replay
// verifies replays and checks packages.
#pragma once

#include <string>

struct ReplayCommand {
    const char* name;
    const char* usage;  // the arguments after the name
    bool needs_session_program;
};

// Whether this build has kelvra_replay_session beside kelvra_replay.
bool replay_sessions_available();

// The command called NAME, or nullptr for one kelvra_replay does not know.
const ReplayCommand* replay_command_find(const char* name);

// Whether a build with or without the session program offers COMMAND.
bool replay_command_offered(const ReplayCommand& command, bool sessions_available);

// The usage text, one line per offered command.
std::string replay_usage_text(bool sessions_available);

// Why COMMAND cannot run in a build without the session program, and what
// to do instead.
std::string replay_command_unavailable_text(const ReplayCommand& command);

// Writes this build's usage text to standard error; returns the exit code 2.
int replay_tool_usage();
