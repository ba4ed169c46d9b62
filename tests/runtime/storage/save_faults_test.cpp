// The save against faults where the system answers the game: each case a
// real start of the probe build of the game (the real host entry and guest)
// with a preloaded library that makes chosen calls on tower.ascii fail
// (fault_preload.c). A passing read error never starts a new game, a save
// that could not be kept aside is never written over, and the save before
// the last stands in for a current one that cannot be used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../../save_code_check.h"
#include "save_session.h"

namespace {

const std::string kCode = "100CB01H^01S4021K346034";  // hearts 4043, 4 floors

struct Faults {
    std::string open, read, move;  // "ERRNO:COUNT" or ""
    std::string answers;           // KELVRA_UNREADABLE_SAVE_ANSWERS
};

// The probe with the faults on tower.ascii, stopped once it has logged
// `saves` saves (0: once main has loaded the game; -1: not stopped).
ProcessSpec faulty_probe(const DataHome& h, const Faults& f, int every, int saves) {
    ProcessSpec spec = h.probe(every, saves > 0 ? saves : 1);
    if (saves == 0) spec.stop_after = "Kelvra probe main:";
    if (saves < 0) spec.stop_after.clear();
    // Beside whatever the test run preloads already (the sanitizer build's
    // library keeper).
    const char* preloaded = std::getenv("LD_PRELOAD");
    const std::string preload =
        std::string(KELVRA_FAULT_PRELOAD) + (preloaded != nullptr && preloaded[0] != '\0' ? std::string(":") + preloaded : "");
    spec.env.push_back({"LD_PRELOAD", preload});
    spec.env.push_back({"KELVRA_FAULT_NAME", "tower.ascii"});
    if (!f.open.empty()) spec.env.push_back({"KELVRA_FAULT_OPEN", f.open});
    if (!f.read.empty()) spec.env.push_back({"KELVRA_FAULT_READ", f.read});
    if (!f.move.empty()) spec.env.push_back({"KELVRA_FAULT_MOVE", f.move});
    if (!f.answers.empty()) spec.env.push_back({"KELVRA_UNREADABLE_SAVE_ANSWERS", f.answers});
    spec.limit_seconds = 40;
    return spec;
}

// The hearts the probe loaded ("Kelvra probe main: code_length=N hearts=H"), -1 for none.
int loaded_hearts(const std::string& output, int* code_length) {
    const size_t at = output.find("Kelvra probe main: code_length=");
    if (at == std::string::npos) return -1;
    int length = -1, hearts = -1;
    if (std::sscanf(output.c_str() + at, "Kelvra probe main: code_length=%d hearts=%d", &length, &hearts) != 2) return -1;
    *code_length = length;
    return hearts;
}

std::vector<std::string> set_aside_in(const DataHome& h) {
    std::vector<std::string> found;
    for (const std::string& name : folder_names(h.dir)) {
        if (name.find(".unreadable-") != std::string::npos || name.find(".rejected-") != std::string::npos) {
            found.push_back(name);
        }
    }
    return found;
}

int64_t hearts_of(const std::string& code) {
    SaveCodeFields fields{};
    return read_save_code(code, &fields) ? fields.hearts : -1;
}

// A read that fails for a moment is tried again: the tower comes back and
// nothing is set aside, whether the open or the read failed.
TEST(SaveFaults, AFailureThatPassesRestoresTheTower) {
    const struct {
        const char* what;
        Faults faults;
        int asked;  // times the player is asked
    } cases[] = {
        {"one failed open", {"EIO:1", "", "", ""}, 0},
        {"reads failing for a while", {"", "EINTR:3", "", ""}, 0},
        {"every try of a first round failing, then try again", {"EMFILE:5", "", "", "retry"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DataHome h;
        ASSERT_TRUE(write_all(h.save(), kCode));
        const ProcessOutcome o = run_process(faulty_probe(h, c.faults, 1000, 0));
        ASSERT_FALSE(o.timed_out) << o.output;
        EXPECT_NE(o.output.find("fault: "), std::string::npos) << "the fault was injected\n" << o.output;
        int length = 0;
        EXPECT_EQ(loaded_hearts(o.output, &length), hearts_of(kCode)) << o.output;
        EXPECT_EQ(length, static_cast<int>(kCode.size()));
        EXPECT_EQ(count_of(o.output, "Kelvra storage: asking the player"), static_cast<size_t>(c.asked)) << o.output;
        EXPECT_TRUE(set_aside_in(h).empty()) << o.output;
    }
}

// A save that cannot be read however often it is tried stays as it is
// while the player is asked; each answer does what it says.
TEST(SaveFaults, AnUnreadableSaveIsLeftAloneAndThePlayerAsked) {
    const struct {
        const char* answers;
        size_t asked;
        bool set_aside;   // "start without it": the file is kept under another name
        bool quits;       // the game ends by itself
    } cases[] = {
        {"quit", 1, false, true},
        {"retry,retry,quit", 3, false, true},
        {"new", 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        const DataHome h;
        ASSERT_TRUE(write_all(h.save(), kCode));
        const ProcessOutcome o = run_process(faulty_probe(h, {"", "EIO:-1", "", c.answers}, 1, c.quits ? -1 : 3));
        ASSERT_FALSE(o.timed_out) << o.output;
        EXPECT_EQ(count_of(o.output, "Kelvra storage: asking the player"), c.asked) << o.output;
        int length = -1;
        loaded_hearts(o.output, &length);
        EXPECT_EQ(length, 0) << "the unreadable save was not taken for a tower";
        const std::vector<std::string> aside = set_aside_in(h);
        if (c.set_aside) {
            ASSERT_EQ(aside.size(), 1u) << o.output;
            EXPECT_EQ(aside[0].rfind("tower.unreadable-", 0), 0u) << aside[0];
            EXPECT_EQ(read_all(h.dir + aside[0]), kCode) << "kept byte for byte";
            EXPECT_EQ(hearts_of(read_all(h.save())) >= 10, true) << "the new game saves: " << read_all(h.save());
        } else {
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(read_all(h.save()), kCode) << "the save is byte-identical\n" << o.output;
            EXPECT_EQ(o.exit_code, 0) << o.output;
            EXPECT_NE(o.output.find("Kelvra quit requested"), std::string::npos) << o.output;
        }
    }
}

// A save that cannot be used and cannot be moved aside is not written over
// by a whole session of saves; the player is told once.
TEST(SaveFaults, ASaveThatCannotBeMovedAsideIsNeverWrittenOver) {
    const std::string cases[] = {"not a save code", std::string("bad\x01\x02", 5)};
    for (const std::string& planted : cases) {
        SCOPED_TRACE(planted);
        const DataHome h;
        ASSERT_TRUE(write_all(h.save(), planted));
        const ProcessOutcome o = run_process(faulty_probe(h, {"", "", "EACCES:-1", ""}, 1, 6));
        ASSERT_FALSE(o.timed_out) << o.output;
        EXPECT_GE(count_of(o.output, "Kelvra probe saved: code="), 6u) << "several saves were due";
        EXPECT_EQ(read_all(h.save()), planted) << "byte-identical after the session\n" << o.output;
        EXPECT_EQ(count_of(o.output, "Kelvra storage: not saving over what could not be kept"), 1u) << o.output;
        EXPECT_EQ(count_of(o.output, "Kelvra storage notice: Your saved game could not be used and could not be "
                                     "moved aside"),
                  1u)
            << o.output;
        EXPECT_EQ(folder_names(h.dir), std::vector<std::string>{"tower.ascii"}) << "nothing beside it";
    }
}

// After a good session the save before the last is there; when the last one
// is spoiled, that one is restored and the spoiled one set aside; when both
// are spoiled, a new game starts with both kept.
TEST(SaveFaults, ThePreviousSaveStandsInForAnUnusableOne) {
    const DataHome h;
    const ProcessOutcome good = run_process(faulty_probe(h, {}, 1, 5));
    ASSERT_FALSE(good.timed_out) << good.output;
    const std::string last = read_all(h.save());
    const std::string before = read_all(h.dir + "tower.previous.ascii");
    ASSERT_GE(hearts_of(last), 0) << last;
    ASSERT_GE(hearts_of(before), 0) << before;
    EXPECT_LT(hearts_of(before), hearts_of(last)) << "the previous save is older";

    ASSERT_TRUE(write_all(h.save(), "spoiled by a bug"));
    const ProcessOutcome restored = run_process(faulty_probe(h, {}, 1000, 0));
    ASSERT_FALSE(restored.timed_out) << restored.output;
    int length = 0;
    EXPECT_EQ(loaded_hearts(restored.output, &length), hearts_of(before)) << restored.output;
    EXPECT_NE(restored.output.find("older. The old one is kept in the save folder as tower.rejected-"),
              std::string::npos)
        << restored.output;
    std::vector<std::string> aside = set_aside_in(h);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_all(h.dir + aside[0]), "spoiled by a bug");

    ASSERT_TRUE(write_all(h.save(), "spoiled again"));
    ASSERT_TRUE(write_all(h.dir + "tower.previous.ascii", "and this one"));
    const ProcessOutcome fresh = run_process(faulty_probe(h, {}, 1000, 0));
    ASSERT_FALSE(fresh.timed_out) << fresh.output;
    length = -1;
    loaded_hearts(fresh.output, &length);
    EXPECT_EQ(length, 0) << "a new game\n" << fresh.output;
    EXPECT_EQ(set_aside_in(h).size(), 3u) << "both spoiled saves kept beside the first";
}

}  // namespace
