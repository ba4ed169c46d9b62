// Runs a program of this build as a user would: its own process, a clean set
// of KELVRA_ switches, the dummy video driver and a hidden window, standard
// output and error collected together. A run can be stopped by a signal once
// a text has appeared, and a run that hangs is ended after a time limit and
// reported as such.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

struct ProcessSpec {
    std::string exe;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> unset;  // names taken out of the environment
    std::string cwd;
    std::string stop_after;         // send stop_signal once this text has appeared...
    int stop_count = 1;             // ...this many times
    int stop_signal = SIGTERM;      // SDL turns SIGTERM into a quit event
    int limit_seconds = 30;         // a run still going then is killed
    int kill_after_ms = 0;          // when nonzero, SIGKILL this long after the start
    rlim_t address_space = 0;       // RLIMIT_AS for the program when nonzero
    uid_t uid = 0;                  // when nonzero, the program runs as this user...
    gid_t gid = 0;                  // ...and group, without supplementary groups
    // Called with the output so far whenever more has arrived.
    std::function<void(const std::string& output)> on_output;
};

// Exit codes of the child when it could not become the program.
inline constexpr int kRunCannotChdir = 120;
inline constexpr int kRunCannotExec = 121;
inline constexpr int kRunCannotLimit = 122;
inline constexpr int kRunCannotSwitchUser = 123;

struct ProcessOutcome {
    int exit_code = -1;  // as the shell sees it (0..255), -1 when ended by a signal
    int signal = 0;      // the signal that ended it, 0 when it exited
    bool timed_out = false;
    std::string output;
};

inline size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

inline ProcessOutcome run_process(const ProcessSpec& spec) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, 0, false, "pipe failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        for (const char* name : {"KELVRA_REPLAY_IMPORT_ERROR", "KELVRA_REPLAY_PATH", "KELVRA_ASSET_VERIFICATION_ERROR",
                                 "KELVRA_ASSET_ROOT", "KELVRA_RECORDING_PRESENTATION", "KELVRA_PROBE_STAGE",
                                 "KELVRA_PROBE_SAVE_EVERY", "KELVRA_RECORD_REPLAY"}) {
            unsetenv(name);
        }
        setenv("SDL_VIDEO_DRIVER", "dummy", 1);
        setenv("KELVRA_WINDOW_HIDDEN", "1", 1);
        for (const auto& [name, value] : spec.env) setenv(name.c_str(), value.c_str(), 1);
        for (const std::string& name : spec.unset) unsetenv(name.c_str());
        if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) _exit(kRunCannotChdir);
        if (spec.address_space != 0) {
            const rlimit limit{spec.address_space, spec.address_space};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(kRunCannotLimit);
        }
        if (spec.uid != 0 && (setgroups(0, nullptr) != 0 || setgid(spec.gid) != 0 || setuid(spec.uid) != 0)) {
            _exit(kRunCannotSwitchUser);
        }
        std::vector<std::string> args = spec.args;
        std::string exe = spec.exe;
        std::vector<char*> argv{exe.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(kRunCannotExec);
    }
    close(fds[1]);
    ProcessOutcome outcome;
    bool stopped = false, killed = false;
    const auto start = std::chrono::steady_clock::now();
    const auto limit = start + std::chrono::seconds(spec.limit_seconds);
    const auto kill_at = start + std::chrono::milliseconds(spec.kill_after_ms);
    for (;;) {
        using std::chrono::milliseconds;
        int wait_ms = 100;
        if (spec.kill_after_ms > 0 && !killed) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= kill_at) {
                kill(pid, SIGKILL);
                killed = true;
            } else {
                const auto left = std::chrono::duration_cast<milliseconds>(kill_at - now).count();
                wait_ms = left < wait_ms ? static_cast<int>(left) + 1 : wait_ms;
            }
        }
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, wait_ms) > 0) {
            char buffer[4096];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            outcome.output.append(buffer, static_cast<size_t>(n));
            if (spec.on_output) spec.on_output(outcome.output);
        }
        if (!stopped && !spec.stop_after.empty() &&
            count_of(outcome.output, spec.stop_after) >= static_cast<size_t>(spec.stop_count)) {
            kill(pid, spec.stop_signal);
            stopped = true;
        }
        if (std::chrono::steady_clock::now() > limit) {
            kill(pid, SIGKILL);
            outcome.timed_out = true;
            outcome.output += "\n<killed after the time limit>";
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

// The lines of the output that begin with `prefix`, in order.
inline std::vector<std::string> lines_starting(const std::string& output, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}
