// kelvra_bot: a player bot that plays the game headless and unpaced through
// the same runtime as the game, and records its session.
//
//   kelvra_bot play --out FILE [--seed N] [--max-ticks N] [--stall-ticks N]
//                   [--wander] [--play-on N] [--state-out FILE]
//       Starts a new game in a temporary home and plays it with pointer 0
//       only, reading the state by name after every tick, until every goal
//       is done (then it quits like a player would). Prints the tick of each
//       goal and the hearts earned and spent. Exit 0 when all ten goals fell;
//       1 on a stall (no goal for --stall-ticks ticks, default 36000) or when
//       --max-ticks (default 200000) ran out, after printing where it stood
//       and writing the state snapshot to --state-out (default
//       FILE.stall.state), readable with `kelvra_state dump`. --wander makes
//       its choices of what to look at more random, and --play-on keeps
//       playing N ticks after the last goal (both for long seeded soaks).
//
//   kelvra_bot verify FILE
//       Verifies a replay file as `tobrel_raroz --replay FILE` does, unpaced
//       and without drawing the frames; exits with the same codes.
//
// Frames are validated but not drawn: the software renderer would spend most
// of the run filling pixels nobody looks at.
#include <unistd.h>

#define SDL_MAIN_HANDLED
#include <SDL3/SDL_main.h>
#include <SDL3/SDL_timer.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bot/bot_player.h"
#include "bot/bot_view.h"
#include "checked_paths.h"
#include "file_system.h"
#include "frame_record.h"
#include "gfx_submit.h"
#include "host_entry.h"
#include "session_recording.h"

namespace {

constexpr int32_t kGoals = 10;
constexpr int32_t kQuitAfterLastGoal = 120;

const char* const kGoalTexts[kGoals] = {
    "Tap a heart bubble",        "Collect 25 hearts",    "Build a new floor", "Unlock a new toy",
    "Adopt a gerbil",            "Follow a gerbil up a tube", "Grow the tower to 6 floors", "Unlock every toy",
    "Build all 8 floors",        "Adopt 6 gerbils",
};

struct Session {
    BotPlayer* player;
    uint64_t tick;
    int32_t goal_seen;
    uint64_t last_goal_tick;
    uint64_t stall_ticks;
    uint64_t goal_ticks[kGoals];
    int64_t quit_countdown;
    int64_t play_on;
    uint64_t chunk_start;
    double slowest_chunk_ms, fastest_chunk_ms;
    bool stalled;
    bool finished;
    bool quit;
    BotView view;
};

int usage() {
    std::fprintf(stderr,
                 "usage: kelvra_bot play --out FILE [--seed N] [--max-ticks N] [--stall-ticks N] [--wander] "
                 "[--play-on N] [--state-out FILE]\n"
                 "       kelvra_bot verify FILE\n");
    return 2;
}

void print_view(const BotView& v, const BotStats& s) {
    int32_t live = 0, unlocked = 0, empty = 0;
    for (const BotBubble& b : v.bubbles) live += b.active != 0 && b.fly == 0 ? 1 : 0;
    for (int32_t k = 0; k < kBotKinds; ++k) unlocked += v.unlocked[k] != 0 ? 1 : 0;
    for (int32_t t = 0; t < v.toy_count && t < kBotMaxToys; ++t) {
        empty += (v.toys[t].kind == 6 || v.toys[t].kind == 2) && v.toys[t].state > 2 ? 1 : 0;
    }
    std::printf("kelvra_bot: state: goal %d, hearts %d (earned %d), floors %d, gerbils %d, unlocked kinds %d, "
                "live bubbles %d, empty toys %d, sheet %d, speed %d, selected %d, follow %d, climbs followed %d, "
                "camera (%.1f, %.1f) zoom %.3f, canvas %.0f x %.0f, simulation step %d\n",
                v.goal, v.hearts, v.hearts_total, v.floors, v.gerbils, unlocked, live, empty, v.sheet, v.speed,
                v.selected, v.follow, v.climbs_followed, v.cam_x, v.cam_y, v.zoom, v.w, v.h, v.sim_tick);
    std::printf("kelvra_bot: rooms:");
    for (int32_t r = 0; r < v.floors && r < kBotMaxFloors; ++r) std::printf(" %d", v.section_kind[r]);
    std::printf("; gerbil modes:");
    for (int32_t g = 0; g < v.gerbils && g < kBotMaxGerbils; ++g) std::printf(" %d", v.mode[g]);
    std::printf("\nkelvra_bot: clicks %d (missed %d), bubbles tapped %d, refills %d, floors built %d, adoptions %d, "
                "unlocks %d, toys set %d, follows %d, drags %d, zooms %d, hearts spent %d\n",
                s.clicks, s.misses, s.bubbles_tapped, s.refills, s.floors_built, s.adoptions, s.unlocks, s.toys_set,
                s.follows, s.drags, s.zooms, s.spent);
}

// The frame source: the bot reads the state left by the last tick and puts
// its pointer into this tick's record.
void bot_lanes(int32_t* i32, float* f32, void* context) {
    Session& s = *static_cast<Session*>(context);
    s.tick += 1;
    bot_view_read(&s.view);
    const BotView& v = s.view;
    // The bot looks first (and counts what the last tick bought), then the goals are reported.
    BotPointer p = bot_player_step(s.player, v);
    while (s.goal_seen < v.goal && s.goal_seen < kGoals) {
        s.goal_ticks[s.goal_seen] = s.tick - 1;
        std::printf("kelvra_bot: goal %d \"%s\" at tick %llu (simulation step %d): hearts %d, earned %d, spent %d\n",
                    s.goal_seen, kGoalTexts[s.goal_seen], static_cast<unsigned long long>(s.tick - 1), v.sim_tick,
                    v.hearts, v.hearts_total, bot_player_stats(s.player).spent);
        s.goal_seen += 1;
        s.last_goal_tick = s.tick;
    }
    if (v.goal >= kGoals && !s.finished) {
        s.finished = true;
        s.quit_countdown = kQuitAfterLastGoal + s.play_on;
    }
    if (!s.finished && !s.stalled && s.tick - s.last_goal_tick > s.stall_ticks) {
        s.stalled = true;
        std::printf("kelvra_bot: stalled: no goal for %llu ticks (tick %llu)\n",
                    static_cast<unsigned long long>(s.stall_ticks), static_cast<unsigned long long>(s.tick));
        print_view(v, bot_player_stats(s.player));
        s.quit = true;
    }
    if (s.finished && --s.quit_countdown <= 0) s.quit = true;

    if (s.quit) p = BotPointer{p.x, p.y, false, false, p.down};
    if (s.tick % 10000 == 0) {
        const uint64_t now = SDL_GetTicksNS();
        if (s.chunk_start != 0) {
            const double ms = static_cast<double>(now - s.chunk_start) / 1e6;
            if (ms > s.slowest_chunk_ms) s.slowest_chunk_ms = ms;
            if (s.fastest_chunk_ms == 0 || ms < s.fastest_chunk_ms) s.fastest_chunk_ms = ms;
        }
        s.chunk_start = now;
    }
    const uint64_t us = s.tick * 1000000ull / 60ull;
    i32[kLaneTimeMs] = static_cast<int32_t>(static_cast<uint32_t>(us / 1000ull));
    i32[kLaneTimeUs] = static_cast<int32_t>(static_cast<uint32_t>(us));
    i32[kLaneQuit] = s.quit ? 1 : 0;
    i32[kLanePointerCount] = 1;
    for (int32_t k = 0; k < 512; ++k) i32[kLaneKeys + k] = 0;
    const float width = f32[kLaneLogicalWidth], height = f32[kLaneLogicalHeight];
    const float x = p.x < 0 ? 0 : (p.x > width ? width : p.x);
    const float y = p.y < 0 ? 0 : (p.y > height ? height : p.y);
    static float previous_x = 0, previous_y = 0;
    for (int32_t n = 0; n < 8; ++n) {
        int32_t* lane = i32 + kLanePointers + 4 * n;
        float* f = f32 + kLanePointerFloats + 6 * n;
        lane[0] = n;
        lane[1] = n == 0 && p.down ? 1 : 0;
        lane[2] = n == 0 && p.went_down ? 1 : 0;
        lane[3] = n == 0 && p.went_up ? 1 : 0;
        if (n != 0) {
            for (int32_t j = 0; j < 6; ++j) f[j] = 0;
            continue;
        }
        const float sw = f32[kLaneSafeWidth], sh = f32[kLaneSafeHeight];
        f[0] = x;
        f[1] = y;
        f[2] = x - previous_x;
        f[3] = y - previous_y;
        f[4] = sw > 0 && sh > 0 ? std::min(1.0f, std::max(0.0f, (x - f32[kLaneSafeX]) / sw)) : 0.0f;
        f[5] = sw > 0 && sh > 0 ? std::min(1.0f, std::max(0.0f, (y - f32[kLaneSafeY]) / sh)) : 0.0f;
    }
    previous_x = x;
    previous_y = y;
}

bool write_state_snapshot(const std::string& path) {
    const int32_t size = kelvra_replay_state_snapshot_size();
    std::vector<uint8_t> bytes(static_cast<size_t>(size > 0 ? size : 0));
    if (size <= 0 || kelvra_replay_state_snapshot_write(bytes.data(), bytes.size()) != size) return false;
    std::string why;
    return checked_write_file(path.c_str(), bytes.data(), bytes.size(), &why);
}

int play(int argc, char** argv) {
    const char* out = nullptr;
    std::string state_out;
    unsigned long seed = 2026;
    unsigned long long max_ticks = 200000, stall_ticks = 36000;
    bool wander = false;
    long long play_on = 0;
    for (int i = 2; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--out") == 0 && has_value) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--seed") == 0 && has_value) {
            seed = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--max-ticks") == 0 && has_value) {
            max_ticks = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--stall-ticks") == 0 && has_value) {
            stall_ticks = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--state-out") == 0 && has_value) {
            state_out = argv[++i];
        } else if (std::strcmp(argv[i], "--play-on") == 0 && has_value) {
            play_on = std::strtoll(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--wander") == 0) {
            wander = true;
        } else {
            return usage();
        }
    }
    if (out == nullptr || out[0] == '\0' || max_ticks < 1 || stall_ticks < 1 || play_on < 0) return usage();
    if (state_out.empty()) state_out = std::string(out) + ".stall.state";

    char home_pattern[] = "/tmp/kelvra_bot_home_XXXXXX";
    const char* home = mkdtemp(home_pattern);
    if (home == nullptr) {
        std::fprintf(stderr, "kelvra_bot: cannot make a temporary home: %s\n", std::strerror(errno));
        return 1;
    }
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", home, 1);
    std::filesystem::remove(out);
    setenv("KELVRA_RECORD_REPLAY", out, 1);
    host_entry_headless_environment();

    static Session session{};
    session.player = bot_player_create(static_cast<uint32_t>(seed), wander);
    session.stall_ticks = stall_ticks;
    session.play_on = play_on;
    static bool checked = false;
    // The names are checked on the first pass, once the guest registered them.
    runtime_set_frame_source(
        [](int32_t* i32, float* f32, void* context) {
            if (!checked) {
                checked = true;
                if (!bot_view_names_present()) std::exit(1);
            }
            bot_lanes(i32, f32, context);
        },
        &session);
    char name[] = "kelvra_bot";
    char* run_argv[] = {name, nullptr};
    const int status = host_entry_run(1, run_argv, &kelvra_guest_entries, HostRunOptions{false, max_ticks, false});
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);

    const BotStats& stats = bot_player_stats(session.player);
    std::printf("kelvra_bot: played %llu ticks (seed %lu): goals %d of %d, hearts earned %d, spent %d, left %d\n",
                static_cast<unsigned long long>(session.tick), seed, session.goal_seen, kGoals,
                session.view.hearts_total, stats.spent, session.view.hearts);
    print_view(session.view, stats);
    if (session.slowest_chunk_ms > 0) {
        std::printf("kelvra_bot: wall time per 10000 ticks: fastest %.0f ms, slowest %.0f ms\n",
                    session.fastest_chunk_ms, session.slowest_chunk_ms);
    }
    bot_player_destroy(session.player);
    const bool recorded = fs_kind(out, true, nullptr) == FsKind::kRegular;
    if (!recorded) std::fprintf(stderr, "kelvra_bot: no recording was written to %s\n", out);
    if (!session.finished) {
        if (!session.stalled) std::printf("kelvra_bot: ran out of ticks before the last goal\n");
        if (write_state_snapshot(state_out)) std::printf("kelvra_bot: state snapshot written to %s\n", state_out.c_str());
        return 1;
    }
    // The bot quits through the frame record's quit lane, on which the guest
    // saves and its tick returns 1: that is the orderly end here.
    if ((status != 0 && status != 1) || !recorded) return 1;
    return 0;
}

int verify(int argc, char** argv) {
    if (argc != 3) return usage();
    host_entry_headless_environment();
    char name[] = "kelvra_bot";
    char flag[] = "--replay";
    char* run_argv[] = {name, flag, argv[2], nullptr};
    return host_entry_run(3, run_argv, &kelvra_guest_entries, HostRunOptions{false, 0, false});
}

}  // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    if (argc >= 2 && std::strcmp(argv[1], "play") == 0) return play(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "verify") == 0) return verify(argc, argv);
    return usage();
}
