// The real executable (and the probe build of it) run as processes: the
// exact failure lines and exit codes of the entry, live runs on the dummy
// video driver stopped by SIGTERM (which SDL turns into a quit event), and
// the asset root.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../../temp_dir.h"
#include "build_commit.h"

namespace {

// The start line names the commit the build was made from.
const std::string kProvenanceLine = std::string("Kelvra provenance: production-monolith tag=direct-bound commit=") +
                                    KELVRA_BUILD_COMMIT + " renderer=gfx_cmd schema=7";

struct Outcome {
    // Holds -1 when the set-up failed before the fork or the process did not exit by itself, so
    // such a run can't be mistaken for one that returned 255.
    int exit_code;  // as the shell sees it: 0..255
    std::string output;
};

// An empty cwd keeps the test's own directory. An empty stop_after sends no signal, so the program
// must then end by itself within the time limit of run().
struct ProcessRun {
    std::string exe = KELVRA_GAME_EXE;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::string cwd;
    std::string stop_after;  // send SIGTERM once this text has appeared
};

// Runs the program with a clean set of KELVRA_ switches; standard output
// and error are collected together.
Outcome run(const ProcessRun& r) {
    // Each run stores its texts (the game saves when it quits) in a data home
    // of its own, never in the developer's, and apart from runs in parallel.
    const TempDir home_dir("kelvra_host_process");
    const std::string& home = home_dir.path();
    if (home.empty()) return {-1, "mkdtemp failed"};
    int fds[2];
    if (pipe(fds) != 0) return {-1, "pipe failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        // Both streams go to the same pipe, so their texts arrive as one output. The original
        // descriptors are closed afterwards, leaving 1 and 2 as the child's only hold on the pipe,
        // and the parent sees the end of the output once those are closed.
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        // Switches inherited from the caller's shell would change the result. They must be removed
        // before r.env is applied below, or the values a test asks for would be lost too.
        for (const char* name : {"KELVRA_REPLAY_IMPORT_ERROR", "KELVRA_REPLAY_PATH", "KELVRA_ASSET_VERIFICATION_ERROR",
                                 "KELVRA_ASSET_ROOT", "KELVRA_RECORDING_PRESENTATION", "KELVRA_PROBE_STAGE"}) {
            unsetenv(name);
        }
        setenv("SDL_VIDEO_DRIVER", "dummy", 1);
        setenv("KELVRA_WINDOW_HIDDEN", "1", 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        // Applied after the defaults and with overwriting on, so a test can replace the video
        // driver or the home directory as well.
        for (const auto& [name, value] : r.env) setenv(name.c_str(), value.c_str(), 1);
        // The directory changes before execv, so a relative r.exe would be looked up from r.cwd.
        // Codes 120 and 121 tell a failed chdir from a failed execv, and _exit keeps the forked
        // copy from running the test program's exit handlers or flushing its buffers a second
        // time.
        if (!r.cwd.empty() && chdir(r.cwd.c_str()) != 0) _exit(120);
        // execv wants writable char pointers and a null pointer at the end. The strings are copied
        // into locals that stay unchanged after their addresses are taken, so the pointers hold
        // until the call.
        std::vector<char*> argv;
        std::string exe = r.exe;
        argv.push_back(exe.data());
        std::vector<std::string> args = r.args;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(121);
    }
    // The parent has to give up its write end. While it stayed open, read would not report the end
    // of the output and the loop would run into the time limit.
    close(fds[1]);
    std::string out;
    bool stopped = false;
    // A safety limit only: a run that hangs is ended and fails its checks.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // The 100 ms timeout makes the loop come round even when the program prints nothing, so
        // the time limit below is still checked.
        const int ready = poll(&p, 1, 100);
        if (ready > 0) {
            char buffer[4096];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            // Zero means that the last writer has closed the pipe. poll also reports that hang-up
            // as ready, so this read is reached even with no data left.
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        // The whole output so far is searched, not just the last piece, because the text may be
        // split between two reads. The flag keeps the signal to one.
        if (!stopped && !r.stop_after.empty() && out.find(r.stop_after) != std::string::npos) {
            kill(pid, SIGTERM);
            stopped = true;
        }
        if (std::chrono::steady_clock::now() > limit) {
            // A killed process has no exit code of its own, so the result below becomes -1 and the
            // note in the output tells why.
            kill(pid, SIGKILL);
            out += "\n<killed after the safety limit>";
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    // Collects the child so that it does not stay behind as a zombie, and yields the status from
    // which the exit code is taken.
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The lines that begin with "Kelvra", in order.
std::vector<std::string> kelvra_lines(const std::string& output) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        // A last line without a newline still counts: in "a\nKelvra b" the second search finds
        // nothing, end becomes 10, "Kelvra b" is kept, and start = 11 ends the loop.
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not search the rest of the line.
        if (line.rfind("Kelvra", 0) == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Returns the path so that a call can stand inside an argument list, as in the replay cases below.
std::string write_file(const std::string& path, const std::string& content) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
}

// An exit status keeps only the low eight bits, so -1 reaches the parent as 255.
constexpr int kExitMinusOne = 255;

TEST(HostProcess, ReplayArgumentFailures) {
    const TempDir temp("kelvra_process");
    const std::string& dir = temp.path();
    const std::string file = write_file(dir + "/r.json", "{}");
    // The option without a value, with an empty value in both spellings, and given twice in either
    // order. The file exists, so the complaint is about the arguments alone.
    const std::vector<std::vector<std::string>> cases = {
        {"--replay"}, {"--replay", ""}, {"--replay="}, {"--replay", file, "--replay=" + file},
        {"--replay=" + file, "--replay", file},
    };
    for (const auto& args : cases) {
        ProcessRun r;
        r.args = args;
        const Outcome o = run(r);
        EXPECT_EQ(o.exit_code, kExitMinusOne);
        EXPECT_EQ(kelvra_lines(o.output),
                  std::vector<std::string>{"Kelvra packaged --replay requires exactly one file path"})
            << o.output;
    }
}

TEST(HostProcess, ReplayFileFailures) {
    const TempDir temp("kelvra_process");
    const std::string& dir = temp.path();
    // Neither a FIFO (which would block the opening for ever) nor a
    // directory is a replay file.
    const std::string fifo = dir + "/fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string not_regular = "Kelvra could not open the packaged replay file: not a regular file";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        std::string line;
    };
    // The two KELVRA_REPLAY_IMPORT_ERROR rows show that this text comes before the argument check,
    // since a bare --replay would otherwise give its own message, and that it stops the program
    // even when no replay was asked for.
    const Case cases[] = {
        {{"--replay", dir + "/missing.json"}, {}, "Kelvra could not open the packaged replay file: No such file or directory"},
        {{"--replay=" + write_file(dir + "/empty.json", "")}, {}, "Kelvra packaged replay file is empty"},
        {{}, {{"KELVRA_REPLAY_PATH", dir + "/missing.json"}}, "Kelvra could not open the packaged replay file: No such file or directory"},
        {{"--replay"}, {{"KELVRA_REPLAY_IMPORT_ERROR", "outside import failure"}}, "outside import failure"},
        {{}, {{"KELVRA_REPLAY_IMPORT_ERROR", "no replay asked for"}}, "no replay asked for"},
        {{"--replay", fifo}, {}, not_regular},
        {{"--replay=" + fifo}, {}, not_regular},
        {{}, {{"KELVRA_REPLAY_PATH", fifo}}, not_regular},
        {{"--replay", dir}, {}, not_regular},
        {{"--replay", "/dev/null"}, {}, not_regular},
    };
    for (const Case& c : cases) {
        ProcessRun r;
        r.args = c.args;
        r.env = c.env;
        const Outcome o = run(r);
        EXPECT_EQ(o.exit_code, kExitMinusOne) << c.line;
        // The full output is compared because the import error texts do not begin with "Kelvra"
        // and kelvra_lines would drop them. It also proves that nothing else was printed, not even
        // the provenance line.
        EXPECT_EQ(o.output, c.line + "\n") << "the failure text alone, unchanged";
    }
}

TEST(HostProcess, AssetVerificationSwitch) {
    ProcessRun r;
    r.env = {{"KELVRA_ASSET_VERIFICATION_ERROR", "digest mismatch"}};
    const Outcome o = run(r);
    EXPECT_EQ(o.exit_code, kExitMinusOne);
    // Here the switch's text is put behind a fixed prefix, unlike the replay import error, which
    // is printed as it is.
    EXPECT_EQ(kelvra_lines(o.output),
              std::vector<std::string>{"Kelvra IT-022 asset verification rejected package: digest mismatch"});
}

TEST(HostProcess, ReplayRejectedWhileParsing) {
    const TempDir temp("kelvra_process");
    const std::string& dir = temp.path();
    ProcessRun r;
    // The file is regular and not empty, so it passes the earlier file checks and fails only when
    // parsed. That is why the provenance line is expected first this time.
    r.args = {"--replay", write_file(dir + "/r.json", "{\"schema\": ")};
    const Outcome o = run(r);
    EXPECT_EQ(o.exit_code, kExitMinusOne);
    const std::vector<std::string> lines = kelvra_lines(o.output);
    // ASSERT rather than EXPECT, since the lines are indexed below and a shorter list would be
    // read past its end.
    ASSERT_EQ(lines.size(), 5u) << o.output;
    EXPECT_EQ(lines[0], kProvenanceLine);
    EXPECT_EQ(lines[1], "Kelvra mobile initialization stopped with status -1");
    EXPECT_EQ(lines[2], "Kelvra mobile loop stopped with status -1");
    // Only the start is compared, which leaves the wording of the diagnostic free to change.
    EXPECT_EQ(lines[3].rfind("Kelvra replay receipt: code=invalid_json tick=0 interval_start=0 verified=0 completed=0 "
                             "diagnostic=",
                             0),
              0u)
        << lines[3];
    EXPECT_EQ(lines[4].rfind("Kelvra replay invalid_json at tick 0: ", 0), 0u) << lines[4];
}

TEST(HostProcess, LiveRunStartsAndStopsInOrder) {
    ProcessRun r;
    r.stop_after = "Kelvra display metrics";
    const Outcome o = run(r);
    EXPECT_EQ(o.exit_code, 0) << o.output;
    const std::vector<std::string> lines = kelvra_lines(o.output);
    ASSERT_GE(lines.size(), 6u) << o.output;
    EXPECT_EQ(lines[0], kProvenanceLine);
    EXPECT_EQ(lines[1].rfind("Kelvra graphics initialized (SDL renderer): 1280x720 name=", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "Kelvra display metrics: logical=1280x720 native=1280x720 drawable=1280x720 scale=1.000 "
                        "display_scale=1.000 display_generation=1 density_generation=1");
    EXPECT_NE(o.output.find("Kelvra window presentation: mode=windowed logical=2000x900 "), std::string::npos)
        << "the guest's main asks for 2000 x 900";
    // The closing lines are counted from the end, because the number of lines printed between the
    // start and the quit is not fixed here.
    const size_t n = lines.size();
    EXPECT_EQ(lines[n - 4], "Kelvra quit requested: SDL_EVENT_QUIT");
    EXPECT_EQ(lines[n - 3], "Kelvra mobile runtime received a quit event before the frame");
    // The loop's status 1 is not the exit code: a quit ends the program with 0, and the entry
    // failures tested next show the same status with exit code 7.
    EXPECT_EQ(lines[n - 2], "Kelvra mobile loop stopped with status 1");
    EXPECT_EQ(lines[n - 1], "Kelvra graphics shutdown");
}

TEST(HostProcess, EntryCodeBecomesTheExitCode) {
    for (const char* stage : {"main", "tick", "render"}) {
        ProcessRun r;
        // The probe build is needed because it can make one chosen entry return 7. No stop text is
        // set, so the program has to end through that code by itself.
        r.exe = KELVRA_PROBE_EXE;
        r.env = {{"KELVRA_PROBE_STAGE", stage}};
        const Outcome o = run(r);
        EXPECT_EQ(o.exit_code, 7) << stage << "\n" << o.output;
        const std::vector<std::string> lines = kelvra_lines(o.output);
        ASSERT_GE(lines.size(), 4u) << o.output;
        const size_t n = lines.size();
        EXPECT_EQ(lines[n - 4], std::string("Kelvra mobile ") + stage + " entry requested stop with code 7");
        EXPECT_EQ(lines[n - 3], "Kelvra mobile loop stopped with status 1");
        EXPECT_EQ(lines[n - 2], std::string("Kelvra ") + stage + " entry failed with code 7");
        EXPECT_EQ(lines[n - 1], "Kelvra graphics shutdown");
        // A code from main must not take the path of the rejected replay above, which does report
        // a stopped initialization.
        EXPECT_EQ(o.output.find("initialization stopped"), std::string::npos) << "an entry code is no init failure";
    }
}

// A copy of the executable in a fresh directory, optionally with an "app"
// directory beside it holding a provenance manifest.
TempDir packaged_copy(bool with_app) {
    TempDir copy("kelvra_process");
    const std::string& dir = copy.path();
    const std::string exe = dir + "/tobrel_raroz";
    FILE* in = std::fopen(KELVRA_GAME_EXE, "rb");
    FILE* out = std::fopen(exe.c_str(), "wb");
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) std::fwrite(buffer, 1, n, out);
    std::fclose(in);
    // Must be closed before the copy is run: buffered bytes could still be missing, and Linux
    // refuses to execute a file that is open for writing.
    std::fclose(out);
    // fopen creates the file without execute permission, and execv would fail without it.
    chmod(exe.c_str(), 0755);
    if (with_app) {
        mkdir((dir + "/app").c_str(), 0755);
        write_file(dir + "/app/kelvra_provenance.json", "{\"package\":\"beside\"}");
    }
    return copy;
}

TEST(HostProcess, AssetRootBesideTheExecutableWinsOverTheCallersValue) {
    const TempDir copy = packaged_copy(true);
    const std::string& dir = copy.path();
    ProcessRun r;
    r.exe = dir + "/tobrel_raroz";
    // Deliberately a wrong place: if this value were used, the manifest beside the executable
    // would not be the one reported.
    r.env = {{"KELVRA_ASSET_ROOT", "/somewhere/else"}};
    r.stop_after = "Kelvra display metrics";
    const Outcome o = run(r);
    EXPECT_EQ(o.exit_code, 0) << o.output;
    EXPECT_NE(o.output.find("Kelvra package provenance: path=" + dir + "/app/kelvra_provenance.json "
                            "manifest={\"package\":\"beside\"}"),
              std::string::npos)
        << o.output;
}

TEST(HostProcess, WithoutAnAppDirectoryTheWorkingDirectoryIsTheRoot) {
    const TempDir copy = packaged_copy(false);
    const std::string& dir = copy.path();
    const TempDir work_dir("kelvra_process");
    const std::string& work = work_dir.path();
    write_file(work + "/kelvra_provenance.json", "{\"package\":\"cwd\"}");
    ProcessRun r;
    r.exe = dir + "/tobrel_raroz";
    // The work directory is separate from the executable's, so the "./" path and the "cwd"
    // manifest can only come from the working directory. The caller's asset root is again passed
    // over.
    r.cwd = work;
    r.env = {{"KELVRA_ASSET_ROOT", "/somewhere/else"}};
    r.stop_after = "Kelvra display metrics";
    const Outcome o = run(r);
    EXPECT_EQ(o.exit_code, 0) << o.output;
    EXPECT_NE(o.output.find("Kelvra package provenance: path=./kelvra_provenance.json manifest={\"package\":\"cwd\"}"),
              std::string::npos)
        << o.output;
}

TEST(HostProcess, RecordingPresentationSwitches) {
    struct Case {
        const char* on;
        const char* w;
        const char* h;
        const char* fps;
        bool expected;
    };
    // Each failing row spoils one switch. "360x" and "+640" would get through a lenient parser
    // such as atoi, so they check that a size is accepted only as plain digits.
    const Case cases[] = {
        {"1", "640", "360", "30", true}, {"0", "640", "360", "30", false}, {"1", "640", "360x", "30", false},
        {"1", "640", "360", "0", false}, {"1", "", "360", "30", false},    {"1", "+640", "360", "30", false},
    };
    for (const Case& c : cases) {
        ProcessRun r;
        r.env = {{"KELVRA_RECORDING_PRESENTATION", c.on},
                 {"KELVRA_RECORDING_WIDTH", c.w},
                 {"KELVRA_RECORDING_HEIGHT", c.h},
                 {"KELVRA_RECORDING_FPS", c.fps}};
        r.stop_after = "Kelvra display metrics";
        const Outcome o = run(r);
        // A rejected set of switches is no failure: the program still starts, reaches its display
        // metrics and quits with 0, only without the recording line.
        EXPECT_EQ(o.exit_code, 0) << o.output;
        const bool on = o.output.find("Kelvra recording presentation: hidden=1 logical=640x360 physical=640x360 fps=30") !=
                        std::string::npos;
        EXPECT_EQ(on, c.expected) << c.on << " " << c.w << " " << c.h << " " << c.fps;
        if (c.expected) {
            // The accepted sizes must also reach the window itself, replacing the 1280x720 of an
            // ordinary start.
            EXPECT_NE(o.output.find("Kelvra display metrics: logical=640x360 native=640x360"), std::string::npos)
                << o.output;
        }
    }
}

}  // namespace
