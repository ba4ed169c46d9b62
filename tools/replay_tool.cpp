// kelvra_replay: records and verifies replay files without a window.
//
//   kelvra_replay record --ticks N --out FILE [--script FILE] [--code SAVE_CODE]
//       Runs the game for N ticks, as fast as it can, with input from a small
//       script instead of a mouse and keyboard, and writes the session as a
//       replay file. The game keeps its stored texts in a temporary home
//       (below TMPDIR, else /tmp; removed at the end), so the player's own
//       saved game is never read or written; --code starts from that save
//       code instead of a new game. FILE must be a new or regular file in an
//       existing, writable folder; anything else (a directory, a FIFO, a
//       name too long for the file system) is refused with exit code 2
//       before the session runs. An existing file is replaced in one step
//       once the recording is complete, and never removed otherwise.
//
//   kelvra_replay run --ticks N [--script FILE] [--code SAVE_CODE]
//       The same session without recording it: plain ticking, for comparing
//       the cost of recording or verifying.
//
//   kelvra_replay verify FILE
//       Verifies a replay file exactly as `tobrel_raroz --replay FILE` does,
//       unpaced, and exits with the same code: 0 verified, -5 diverged,
//       -1 rejected or failed, -6 incomplete.
//
// Script lines (one event each; "#" starts a comment):
//   TICK move X Y          pointer 0 moves to the logical position (X, Y)
//   TICK press             pointer 0 goes down where it is
//   TICK release           pointer 0 goes up
//   TICK key SCANCODE down|up
// Events apply to the lanes of tick TICK (the first tick is 1).
#include <sys/stat.h>
#include <unistd.h>

#define SDL_MAIN_HANDLED
#include <SDL3/SDL_main.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host_entry.h"
#include "session_recording.h"
#include "state_slots.h"

namespace {

// The runtime records to paths of fewer than 1024 characters, through a
// temporary file named "<path>.tmp.XXXXXX".
constexpr size_t kRecordPathMax = 1024;
constexpr const char* kRecordTempSuffix = ".tmp.XXXXXX";

struct ScriptEvent {
    uint64_t tick;
    enum Kind { Move, Press, Release, KeyDown, KeyUp } kind;
    float x, y;
    int32_t key;
};

struct ScriptState {
    std::vector<ScriptEvent> events;
    size_t next;
    uint64_t tick;
    float x, y, previous_x, previous_y;
    bool down;
    uint8_t keys[512];
};

int usage() {
    std::fprintf(stderr,
                 "usage: kelvra_replay record --ticks N --out FILE [--script FILE] [--code SAVE_CODE]\n"
                 "       kelvra_replay run --ticks N [--script FILE] [--code SAVE_CODE]\n"
                 "       kelvra_replay verify FILE\n");
    return 2;
}

bool parse_script(const char* path, std::vector<ScriptEvent>* events) {
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) {
        std::fprintf(stderr, "kelvra_replay: cannot open script %s: %s\n", path, std::strerror(errno));
        return false;
    }
    char line[512];
    int number = 0;
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, f) != nullptr) {
        ++number;
        if (char* hash = std::strchr(line, '#')) *hash = '\0';
        char action[32] = "", state[32] = "";
        unsigned long long tick = 0;
        double a = 0, b = 0;
        const int fields = std::sscanf(line, "%llu %31s %lf %lf", &tick, action, &a, &b);
        if (fields <= 0) continue;  // blank or comment
        ScriptEvent e{tick, ScriptEvent::Move, 0, 0, 0};
        if (fields >= 2 && std::strcmp(action, "move") == 0 && fields == 4) {
            e.x = static_cast<float>(a);
            e.y = static_cast<float>(b);
        } else if (fields == 2 && std::strcmp(action, "press") == 0) {
            e.kind = ScriptEvent::Press;
        } else if (fields == 2 && std::strcmp(action, "release") == 0) {
            e.kind = ScriptEvent::Release;
        } else if (std::strcmp(action, "key") == 0 &&
                   std::sscanf(line, "%llu %31s %lf %31s", &tick, action, &a, state) == 4 && a >= 0 && a < 512 &&
                   (std::strcmp(state, "down") == 0 || std::strcmp(state, "up") == 0)) {
            e.kind = std::strcmp(state, "down") == 0 ? ScriptEvent::KeyDown : ScriptEvent::KeyUp;
            e.key = static_cast<int32_t>(a);
        } else {
            ok = false;
        }
        if (ok && (tick < 1 || (!events->empty() && tick < events->back().tick))) ok = false;
        if (!ok) {
            std::fprintf(stderr, "kelvra_replay: %s:%d: expected \"TICK move X Y\", \"TICK press\", \"TICK release\" "
                                 "or \"TICK key SCANCODE down|up\" with ticks from 1 in order\n",
                         path, number);
        } else {
            events->push_back(e);
        }
    }
    std::fclose(f);
    return ok;
}

// Replaces the live pointer, key and clock lanes with the script's, so that a
// recorded session is the same on every machine.
void script_lanes(int32_t* i32, float* f32, void* context) {
    ScriptState& s = *static_cast<ScriptState*>(context);
    s.tick += 1;
    bool went_down = false, went_up = false;
    s.previous_x = s.x;
    s.previous_y = s.y;
    for (; s.next < s.events.size() && s.events[s.next].tick <= s.tick; ++s.next) {
        const ScriptEvent& e = s.events[s.next];
        if (e.tick < s.tick) continue;
        switch (e.kind) {
            case ScriptEvent::Move:
                s.x = e.x;
                s.y = e.y;
                break;
            case ScriptEvent::Press:
                s.down = true;
                went_down = true;
                break;
            case ScriptEvent::Release:
                s.down = false;
                went_up = true;
                break;
            case ScriptEvent::KeyDown:
                s.keys[e.key] = 1;
                break;
            case ScriptEvent::KeyUp:
                s.keys[e.key] = 0;
                break;
        }
    }
    const uint64_t us = s.tick * 1000000ull / 60ull;
    i32[0] = static_cast<int32_t>(static_cast<uint32_t>(us / 1000ull));
    i32[19] = static_cast<int32_t>(static_cast<uint32_t>(us));
    i32[7] = 1;
    for (int k = 0; k < 512; ++k) i32[32 + k] = s.keys[k];
    i32[544] = 0;
    i32[545] = s.down ? 1 : 0;
    i32[546] = went_down ? 1 : 0;
    i32[547] = went_up ? 1 : 0;
    const float width = f32[50], height = f32[51];
    const float x = s.x < 0 ? 0 : (s.x > width ? width : s.x);
    const float y = s.y < 0 ? 0 : (s.y > height ? height : s.y);
    f32[0] = x;
    f32[1] = y;
    f32[2] = s.x - s.previous_x;
    f32[3] = s.y - s.previous_y;
    const float safe_w = f32[54], safe_h = f32[55];
    auto unit = [](float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); };
    f32[4] = safe_w > 0 && safe_h > 0 ? unit((x - f32[52]) / safe_w) : 0.0f;
    f32[5] = safe_w > 0 && safe_h > 0 ? unit((y - f32[53]) / safe_h) : 0.0f;
}

void headless_environment() {
    unsetenv("KELVRA_REPLAY_PATH");
    unsetenv("KELVRA_REPLAY_IMPORT_ERROR");
    setenv("SDL_VIDEO_DRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
}

bool store_save_code(const std::string& home, const char* code) {
    for (const char* c = code; *c; ++c) {
        if (*c < 32 || *c > 126) {
            std::fprintf(stderr, "kelvra_replay: a save code is printable ASCII\n");
            return false;
        }
    }
    std::error_code error;
    const std::filesystem::path dir = std::filesystem::path(home) / "KelvraLang" / "tobrel_tower";
    std::filesystem::create_directories(dir, error);
    FILE* f = std::fopen((dir / "tower.ascii").c_str(), "wb");
    if (f == nullptr) return false;
    const size_t length = std::strlen(code);
    const bool ok = std::fwrite(code, 1, length, f) == length;
    return std::fclose(f) == 0 && ok;
}

// Whether a recording can be written to `out`, checked before the session
// runs: a missing or regular file in an existing, writable folder, with a
// name short enough for the file system and for its temporary file beside
// it. The reason goes to `why` otherwise.
bool output_path_usable(const char* out, std::string* why) {
    struct stat info;
    if (lstat(out, &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            *why = std::strerror(EISDIR);
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            *why = "not a regular file";
            return false;
        }
    } else if (errno != ENOENT) {
        *why = std::strerror(errno);
        return false;
    }
    if (std::strlen(out) >= kRecordPathMax) {
        *why = "the path is longer than " + std::to_string(kRecordPathMax - 1) + " characters";
        return false;
    }
    const std::string path = out;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (stat(folder.c_str(), &info) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *why = std::strerror(ENOTDIR);
        return false;
    }
    const long name_max = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (name.empty()) {
        *why = "the path names no file";
        return false;
    }
    if (name_max > 0 && name.size() + std::strlen(kRecordTempSuffix) > static_cast<size_t>(name_max)) {
        *why = std::strerror(ENAMETOOLONG);
        return false;
    }
    if (access(folder.c_str(), W_OK) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

// A directory of the tool's own, removed with everything in it on every way
// out of the session.
struct TemporaryHome {
    std::string path;
    ~TemporaryHome() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// Runs a scripted session; records it when `recording` is set.
int scripted_session(int argc, char** argv, bool recording) {
    unsigned long long ticks = 0;
    const char* out = nullptr;
    const char* script_path = nullptr;
    const char* code = nullptr;
    for (int i = 2; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--ticks") == 0 && has_value) {
            ticks = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--out") == 0 && has_value) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--script") == 0 && has_value) {
            script_path = argv[++i];
        } else if (std::strcmp(argv[i], "--code") == 0 && has_value) {
            code = argv[++i];
        } else {
            return usage();
        }
    }
    if (ticks < 1 || ticks > 1000000) return usage();
    if (recording != (out != nullptr) || (out != nullptr && out[0] == '\0')) return usage();
    // Whatever the user named is never removed: a path that cannot take the
    // recording is refused before the session runs, and an existing file is
    // replaced in one step only once the recording is complete.
    std::string why;
    if (recording && !output_path_usable(out, &why)) {
        std::fprintf(stderr, "kelvra_replay: cannot record to %s: %s\n", out, why.c_str());
        return 2;
    }

    static ScriptState script{};
    if (script_path != nullptr && !parse_script(script_path, &script.events)) return 2;

    const char* tmpdir = std::getenv("TMPDIR");
    TemporaryHome home;
    home.path = std::string(tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/tmp") + "/kelvra_replay_home_XXXXXX";
    if (mkdtemp(home.path.data()) == nullptr) {
        std::fprintf(stderr, "kelvra_replay: cannot make a temporary home: %s\n", std::strerror(errno));
        home.path.clear();
        return 1;
    }
    setenv("HOME", home.path.c_str(), 1);
    setenv("XDG_DATA_HOME", home.path.c_str(), 1);
    if (code != nullptr && !store_save_code(home.path, code)) return 1;
    if (recording) {
        setenv("KELVRA_RECORD_REPLAY", out, 1);
    } else {
        unsetenv("KELVRA_RECORD_REPLAY");
    }
    headless_environment();

    runtime_set_frame_source(script_lanes, &script);
    char name[] = "kelvra_replay";
    char* run_argv[] = {name, nullptr};
    const int status = host_entry_run(1, run_argv, &kelvra_guest_entries, HostRunOptions{false, ticks});
    if (recording && status == 0 && !session_recording_written()) return 1;
    // The guest's globals outlive the runtime: say how far the colony ran.
    if (recording) {
        std::printf("kelvra_replay: recorded %llu ticks to %s; simulation steps: %d\n", ticks, out,
                    static_cast<int>(app::sim::tick));
    } else {
        std::printf("kelvra_replay: ran %llu ticks; simulation steps: %d\n", ticks, static_cast<int>(app::sim::tick));
    }
    return status;
}

int verify(int argc, char** argv) {
    if (argc != 3) return usage();
    headless_environment();
    char name[] = "kelvra_replay";
    char flag[] = "--replay";
    char* run_argv[] = {name, flag, argv[2], nullptr};
    return host_entry_run(3, run_argv, &kelvra_guest_entries, HostRunOptions{false, 0});
}

}  // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    if (argc >= 2 && std::strcmp(argv[1], "record") == 0) return scripted_session(argc, argv, true);
    if (argc >= 2 && std::strcmp(argv[1], "run") == 0) return scripted_session(argc, argv, false);
    if (argc >= 2 && std::strcmp(argv[1], "verify") == 0) return verify(argc, argv);
    return usage();
}
