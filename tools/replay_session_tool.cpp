// kelvra_replay_session: the scripted sessions of kelvra_replay (which runs
// this program beside it for `record` and `run`), on the windowed runtime
// with a hidden window on the offscreen video driver: the frame record, the
// guest's window requests and its stored texts are the game's own.
//
//   kelvra_replay record --ticks N --out FILE [--script FILE] [--code SAVE_CODE] [--state-out FILE]
//                        [--sidecar PATH]
//       Runs the game for N ticks, as fast as it can, with input from a small
//       script instead of a mouse and keyboard, and writes the session as a
//       replay file. The game keeps its stored texts in a temporary home
//       (below TMPDIR, else /tmp; removed at the end), so the player's own
//       saved game is never read or written; --code starts from that save
//       code instead of a new game. FILE must be a new or regular file in an
//       existing, writable folder; anything else (a directory, a FIFO, a
//       link, a device, a name too long for the file system) is refused with exit code 2
//       before the session runs. An existing file is replaced in one step
//       once the recording is complete, and never removed otherwise.
//       --state-out writes the state snapshot after the last tick, for
//       `kelvra_state dump FILE`. --state-out and --sidecar are checked like
//       FILE, and --script must be a regular file (a link to one is
//       followed): anything else is refused with exit code 2 before the
//       session runs, with a line naming the path and the reason. --sidecar also writes the state snapshot of
//       every checkpoint and of the last tick to PATH (a state sidecar,
//       runtime/replay/state_sidecar.h; about 64 bytes per tick), so that a
//       verifier that finds a divergence names the slots that differ; name
//       it FILE.snapshots and verify finds it by itself.
//
//   kelvra_replay run --ticks N [--script FILE] [--code SAVE_CODE] [--state-out FILE]
//       The same session without recording it: plain ticking, for comparing
//       the cost of recording or verifying, or for seeing what a scripted
//       session did to the state.
//
// Script lines (one event each; "#" starts a comment):
//   TICK move X Y          pointer 0 moves to the logical position (X, Y)
//   TICK press             pointer 0 goes down where it is
//   TICK release           pointer 0 goes up
//   TICK key SCANCODE down|up
//   TICK wheel DX DY       the wheel turns DX notches right and DY up (away from
//                          the user) in this tick; fractions are trackpad moves
// A pointer event may name another pointer, 0..7, as touch fingers are
// numbered in the frame record (a pinch is pointers 0 and 1 down at once):
//   TICK pointer P move X Y | TICK pointer P press | TICK pointer P release
// Events apply to the lanes of tick TICK (the first tick is 1). Pointers
// 1..7 count towards the pointer count while they are down and on the tick
// they go down or up, as a finger does.
#include <sys/stat.h>
#include <unistd.h>

#define SDL_MAIN_HANDLED
#include <SDL3/SDL_main.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "checked_paths.h"
#include "gfx_submit.h"
#include "host_entry.h"
#include "replay_commands.h"
#include "session_recording.h"
#include "state_snapshot_file.h"
#include "state_slots.h"

namespace {

// The runtime records to paths of fewer than 1024 characters.
constexpr size_t kRecordPathMax = 1024;

constexpr int32_t kScriptPointers = 8;
// A script is a few lines a tick at most; a bigger file is not one.
constexpr uint64_t kScriptMaxBytes = uint64_t{64} << 20;

struct ScriptEvent {
    uint64_t tick;
    enum Kind { Move, Press, Release, KeyDown, KeyUp, Wheel } kind;
    int32_t pointer;
    float x, y;
    int32_t key;
};

struct ScriptPointer {
    float x, y, previous_x, previous_y;
    bool down, went_down, went_up;
};

struct ScriptState {
    std::vector<ScriptEvent> events;
    size_t next;
    uint64_t tick;
    ScriptPointer pointers[kScriptPointers];
    uint8_t keys[512];
    float wheel_x, wheel_y;  // this tick's wheel movement, in notches
};

// The whitespace-separated words of a script line, comment removed.
std::vector<std::string> words_of(char* line) {
    if (char* hash = std::strchr(line, '#')) *hash = '\0';
    std::vector<std::string> words;
    for (char* w = std::strtok(line, " \t\r\n"); w != nullptr; w = std::strtok(nullptr, " \t\r\n")) words.emplace_back(w);
    return words;
}

bool whole_unsigned(const std::string& word, unsigned long long* out) {
    if (word.empty() || word[0] == '-' || word[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    *out = std::strtoull(word.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

bool whole_number(const std::string& word, double* out) {
    if (word.empty()) return false;
    char* end = nullptr;
    *out = std::strtod(word.c_str(), &end);
    return *end == '\0' && std::isfinite(*out);
}

// One event from the words of a line: TICK [pointer P] move X Y | press |
// release, TICK key SCANCODE down|up, or TICK wheel DX DY.
bool parse_event(const std::vector<std::string>& w, ScriptEvent* e) {
    unsigned long long tick = 0;
    if (w.size() < 2 || !whole_unsigned(w[0], &tick) || tick < 1) return false;
    *e = ScriptEvent{tick, ScriptEvent::Move, 0, 0, 0, 0};
    size_t at = 1;
    if (w[at] == "pointer") {
        unsigned long long p = 0;
        if (w.size() < 4 || !whole_unsigned(w[2], &p) || p >= kScriptPointers) return false;
        e->pointer = static_cast<int32_t>(p);
        at = 3;
    }
    const std::string& action = w[at];
    const size_t args = w.size() - at - 1;
    if (action == "move" && args == 2) {
        double x = 0, y = 0;
        if (!whole_number(w[at + 1], &x) || !whole_number(w[at + 2], &y)) return false;
        e->x = static_cast<float>(x);
        e->y = static_cast<float>(y);
        return true;
    }
    if (action == "press" && args == 0) {
        e->kind = ScriptEvent::Press;
        return true;
    }
    if (action == "release" && args == 0) {
        e->kind = ScriptEvent::Release;
        return true;
    }
    if (action == "wheel" && at == 1 && args == 2) {
        double x = 0, y = 0;
        if (!whole_number(w[2], &x) || !whole_number(w[3], &y)) return false;
        e->kind = ScriptEvent::Wheel;
        e->x = static_cast<float>(x);
        e->y = static_cast<float>(y);
        return true;
    }
    if (action == "key" && at == 1 && args == 2) {
        unsigned long long key = 0;
        if (!whole_unsigned(w[2], &key) || key >= 512) return false;
        if (w[3] != "down" && w[3] != "up") return false;
        e->kind = w[3] == "down" ? ScriptEvent::KeyDown : ScriptEvent::KeyUp;
        e->key = static_cast<int32_t>(key);
        return true;
    }
    return false;
}

bool parse_script(const char* path, std::vector<ScriptEvent>* events) {
    // Only a regular file: a FIFO would hold the tool for ever and a
    // directory would read as a script without events.
    std::string why;
    FsFile file;
    std::vector<uint8_t> bytes;
    bool opened = checked_open_for_reading(path, &file, &why);
    if (opened) {
        fs_close(&file);
        const FsResult read = fs_read_file(path, kScriptMaxBytes, &bytes);
        opened = read.ok();
        if (!opened) why = fs_error_text(read);
    }
    if (!opened) {
        std::fprintf(stderr, "kelvra_replay: cannot open script %s: %s\n", path, why.c_str());
        return false;
    }
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t at = 0;
    int number = 0;
    bool ok = true;
    while (ok && at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        std::string mutable_line = line;
        const std::vector<std::string> words = words_of(mutable_line.data());
        if (words.empty()) continue;  // blank or comment
        ScriptEvent e{};
        ok = parse_event(words, &e) && (events->empty() || e.tick >= events->back().tick);
        if (!ok) {
            std::fprintf(stderr,
                         "kelvra_replay: %s:%d: expected \"TICK move X Y\", \"TICK press\", \"TICK release\" "
                         "(each may name a pointer: \"TICK pointer P move X Y\", P 0..7) or "
                         "\"TICK key SCANCODE down|up\" or \"TICK wheel DX DY\" with ticks from 1 in order\n",
                         path, number);
        } else {
            events->push_back(e);
        }
    }
    return ok;
}

// Replaces the live pointer, key and clock lanes with the script's, so that a
// recorded session is the same on every machine. The pointers follow the
// host's rules: a press or release shows for one record, positions stay
// inside the logical canvas, and the pointer count covers the highest
// pointer that is down or changed this record (at least pointer 0).
void script_lanes(int32_t* i32, float* f32, void* context) {
    ScriptState& s = *static_cast<ScriptState*>(context);
    s.tick += 1;
    for (ScriptPointer& p : s.pointers) {
        p.previous_x = p.x;
        p.previous_y = p.y;
        p.went_down = p.went_up = false;
    }
    s.wheel_x = s.wheel_y = 0.0f;
    for (; s.next < s.events.size() && s.events[s.next].tick <= s.tick; ++s.next) {
        const ScriptEvent& e = s.events[s.next];
        if (e.tick < s.tick) continue;
        ScriptPointer& p = s.pointers[e.pointer];
        switch (e.kind) {
            case ScriptEvent::Move:
                p.x = e.x;
                p.y = e.y;
                break;
            case ScriptEvent::Press:
                p.down = true;
                p.went_down = true;
                break;
            case ScriptEvent::Release:
                p.down = false;
                p.went_up = true;
                break;
            case ScriptEvent::KeyDown:
                s.keys[e.key] = 1;
                break;
            case ScriptEvent::KeyUp:
                s.keys[e.key] = 0;
                break;
            case ScriptEvent::Wheel:
                s.wheel_x += e.x;
                s.wheel_y += e.y;
                break;
        }
    }
    const uint64_t us = s.tick * 1000000ull / 60ull;
    i32[0] = static_cast<int32_t>(static_cast<uint32_t>(us / 1000ull));
    i32[19] = static_cast<int32_t>(static_cast<uint32_t>(us));
    int32_t highest = 0;
    for (int32_t n = 1; n < kScriptPointers; ++n) {
        const ScriptPointer& p = s.pointers[n];
        if (p.down || p.went_down || p.went_up) highest = n;
    }
    i32[7] = highest + 1;
    for (int k = 0; k < 512; ++k) i32[32 + k] = s.keys[k];
    f32[58] = s.wheel_x;
    f32[59] = s.wheel_y;
    const float width = f32[50], height = f32[51];
    const float safe_w = f32[54], safe_h = f32[55];
    auto unit = [](float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); };
    for (int32_t n = 0; n < kScriptPointers; ++n) {
        const ScriptPointer& p = s.pointers[n];
        i32[544 + 4 * n] = n;
        i32[545 + 4 * n] = p.down ? 1 : 0;
        i32[546 + 4 * n] = p.went_down ? 1 : 0;
        i32[547 + 4 * n] = p.went_up ? 1 : 0;
        const float x = p.x < 0 ? 0 : (p.x > width ? width : p.x);
        const float y = p.y < 0 ? 0 : (p.y > height ? height : p.y);
        float* lane = f32 + 6 * n;
        lane[0] = x;
        lane[1] = y;
        lane[2] = p.x - p.previous_x;
        lane[3] = p.y - p.previous_y;
        lane[4] = safe_w > 0 && safe_h > 0 ? unit((x - f32[52]) / safe_w) : 0.0f;
        lane[5] = safe_w > 0 && safe_h > 0 ? unit((y - f32[53]) / safe_h) : 0.0f;
    }
}

// No window to look at: every tick still runs the guest's tick and render
// entries and the frame's validation (so the state, the digests and the
// receipt are those of the game), but the frames are not drawn or
// presented, which would cost most of the run on the software renderer.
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
    std::string why;
    return checked_write_file((dir / "tower.ascii").string().c_str(), code, std::strlen(code), &why);
}

// Whether a recording can be written to `out`, checked before the session
// runs: a missing or regular file in an existing, writable folder, with a
// name short enough for the file system and for its temporary file beside
// it. The reason goes to `why` otherwise.
bool output_path_usable(const char* out, std::string* why) {
    if (std::strlen(out) >= kRecordPathMax) {
        *why = std::strerror(ENAMETOOLONG);
        return false;
    }
    return checked_write_usable(out, why);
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
    const char* state_out = nullptr;
    const char* sidecar = nullptr;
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
        } else if (std::strcmp(argv[i], "--state-out") == 0 && has_value && argv[i + 1][0] != '\0') {
            state_out = argv[++i];
        } else if (std::strcmp(argv[i], "--sidecar") == 0 && has_value && recording && argv[i + 1][0] != '\0') {
            sidecar = argv[++i];
        } else {
            return replay_tool_usage();
        }
    }
    if (ticks < 1 || ticks > 1000000) return replay_tool_usage();
    if (recording != (out != nullptr) || (out != nullptr && out[0] == '\0')) return replay_tool_usage();
    // Whatever the user named is never removed: a path that cannot take the
    // recording is refused before the session runs, and an existing file is
    // replaced in one step only once the recording is complete.
    std::string why;
    if (recording && !output_path_usable(out, &why)) {
        std::fprintf(stderr, "kelvra_replay: cannot record to %s: %s\n", out, why.c_str());
        return 2;
    }
    if (sidecar != nullptr && (!output_path_usable(sidecar, &why) || std::strcmp(sidecar, out) == 0)) {
        if (std::strcmp(sidecar, out) == 0) why = "it is the recording's own path";
        std::fprintf(stderr, "kelvra_replay: cannot write the sidecar to %s: %s\n", sidecar, why.c_str());
        return 2;
    }

    if (state_out != nullptr && !state_snapshot_path_usable(state_out)) return 2;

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
    // The sidecar is the one named here, or none.
    unsetenv("KELVRA_RECORD_SNAPSHOTS");
    session_recording_set_sidecar(sidecar);
    host_entry_headless_environment();

    runtime_set_frame_source(script_lanes, &script);
    char name[] = "kelvra_replay";
    char* run_argv[] = {name, nullptr};
    const int status = host_entry_run(1, run_argv, &kelvra_guest_entries, HostRunOptions{false, ticks, false});
    if (recording && status == 0 && !session_recording_written()) return 1;
    if (sidecar != nullptr && status == 0 && !session_recording_sidecar_written()) return 1;
    // The guest's globals outlive the runtime: the state after the last tick.
    if (state_out != nullptr && !write_state_snapshot(state_out)) return 1;
    // Say how far the colony ran.
    if (recording) {
        std::printf("kelvra_replay: recorded %llu ticks to %s; simulation steps: %d\n", ticks, out,
                    static_cast<int>(app::sim::tick));
    } else {
        std::printf("kelvra_replay: ran %llu ticks; simulation steps: %d\n", ticks, static_cast<int>(app::sim::tick));
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    if (argc >= 2 && std::strcmp(argv[1], "record") == 0) return scripted_session(argc, argv, true);
    if (argc >= 2 && std::strcmp(argv[1], "run") == 0) return scripted_session(argc, argv, false);
    return replay_tool_usage();
}
