// Saves survive being killed at any moment. A session of the probe build of
// the game (the real host entry and guest) saves on every tick, each save a
// new code with one heart more; it is killed with SIGKILL at a random moment
// of its start or its saving, again and again. The host's save worker
// writes each save a moment after the game made it (a newer one made
// meanwhile replaces it), and the probe reports both. After every kill the
// stored save must be a whole, valid code: the last one the worker reported
// stored, or a newer one whose write finished just before the kill (at most
// the one after the last the session reported making), and never an older
// one; the save before it, when there is one, is whole too. At the end the
// game restores the last save.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "../../save_code_check.h"
#include "save_session.h"

namespace {

constexpr int kKills = 120;
constexpr int kLatestKillMs = 700;

// The hearts of the last save the session reported whole after `marker`,
// -1 without one, -2 when a reported code is not valid. (A line the kill cut
// short is left out: the save it began to report is the one after.)
int64_t last_reported_hearts(const std::string& output, const std::string& marker) {
    int64_t hearts = -1;
    for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1)) {
        const size_t end = output.find('\n', at);
        if (end == std::string::npos) break;
        SaveCodeFields fields{};
        if (!read_save_code(output.substr(at + marker.size(), end - at - marker.size()), &fields)) return -2;
        hearts = fields.hearts;
    }
    return hearts;
}

TEST(SaveKillLoop, EverySaveIsWholeAfterSigkillAtRandomMoments) {
    const DataHome h;
    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(1, kLatestKillMs);
    SCOPED_TRACE("random seed " + std::to_string(seed));

    int64_t stored = -1;  // hearts in the save, -1 before the first
    int killed = 0, killed_while_saving = 0;
    for (int round = 0; round < kKills; ++round) {
        ProcessSpec spec = h.probe(1, 1);
        spec.stop_after.clear();
        spec.kill_after_ms = delay(random);
        const ProcessOutcome o = run_process(spec);
        ASSERT_FALSE(o.timed_out) << o.output;
        if (o.signal == SIGKILL) ++killed;
        const int64_t reported = last_reported_hearts(o.output, "Kelvra probe saved: code=");
        const int64_t written = last_reported_hearts(o.output, "Kelvra probe written: key=tower text=");
        ASSERT_NE(reported, -2) << "the probe reported a code that is not valid:\n" << o.output;
        ASSERT_NE(written, -2) << "the worker stored a code that is not valid:\n" << o.output;
        if (reported >= 0) ++killed_while_saving;

        struct stat info;
        if (lstat(h.save().c_str(), &info) != 0) {
            ASSERT_EQ(stored, -1) << "round " << round << ": the save is gone";
            ASSERT_EQ(written, -1) << "round " << round << ": a save reported stored is missing";
            continue;
        }
        ASSERT_TRUE(S_ISREG(info.st_mode)) << "round " << round;
        const std::string code = read_all(h.save());
        SaveCodeFields fields{};
        ASSERT_TRUE(read_save_code(code, &fields)) << "round " << round << ": a cut or broken save: \"" << code << "\"";
        // Old or new: never older than the last save reported stored (or,
        // with none, the save from before this round), never newer than the
        // one after the last the game reported making.
        const int64_t oldest = written >= 0 ? written : stored;
        if (oldest >= 0) {
            EXPECT_GE(fields.hearts, oldest) << "round " << round << ": an older save came back";
        }
        const int64_t newest = reported >= 0 ? reported : stored;
        if (newest >= 0) {
            EXPECT_LE(fields.hearts, newest + 1) << "round " << round;
        }
        stored = fields.hearts;
        // The save before it, kept by the same checked write: whole too, and
        // never newer (the same when the kill came between keeping it and
        // writing the new one).
        const std::string previous_path = h.dir + "tower.previous.ascii";
        if (lstat(previous_path.c_str(), &info) == 0) {
            const std::string previous = read_all(previous_path);
            SaveCodeFields before{};
            ASSERT_TRUE(read_save_code(previous, &before)) << "round " << round << ": a broken previous save: \""
                                                           << previous << "\"";
            EXPECT_LE(before.hearts, fields.hearts) << "round " << round;
        }
    }
    EXPECT_GE(killed, 100) << "runs that a SIGKILL ended";
    EXPECT_GE(killed_while_saving, 50) << "runs killed after they had begun saving";
    std::printf("kill loop: %d SIGKILLs, %d of them while saving; last save %lld hearts (seed %u)\n", killed,
                killed_while_saving, static_cast<long long>(stored), seed);

    // The game itself takes the last save.
    ASSERT_GE(stored, 0);
    const std::string code = read_all(h.save());
    const ProcessOutcome o = run_process(h.probe(1, 1));
    EXPECT_EQ(o.exit_code, 0) << o.output;
    EXPECT_NE(o.output.find("Kelvra probe main: code_length=" + std::to_string(code.size()) +
                            " hearts=" + std::to_string(stored) + "\n"),
              std::string::npos)
        << o.output;
}

}  // namespace
