#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../../no_free_descriptors.h"
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#endif
#include "game_fixture.h"
#include "game/game_loop.h"

using game_test::Game;

namespace {

class SaveCode : public Game {
protected:
    void SetUp() override {
        Game::SetUp();
        start_new_game();
    }
};

// Runs the guest's own main as the host would, after a fresh registration.
void run_guest_main() {
    registry_reset();
    kelvra_guest_entries.register_state();
    game_test::zero_guest_state();
    ASSERT_EQ(kelvra_guest_entries.main(), 0);
}

}  // namespace

TEST_F(SaveCode, FreshGame) {
    code_write();
    EXPECT_EQ(code(), "1000:00000000001923603");
    EXPECT_EQ(app::game::code[22], 0);  // a zero byte follows the last character
}

TEST_F(SaveCode, WorkedExample) {
    app::game::hearts = 1234;
    app::game::hearts_total = 5678;
    app::game::taps = 99;
    app::game::goal = 4;
    app::game::climbs_followed = 2;
    const int32_t unlocked[8] = {1, 1, 0, 1, 1, 0, 1, 0};
    for (int32_t k = 0; k < 8; ++k) app::game::unlocked[k] = unlocked[k];
    app::sim::count = 3;
    app::tower::section_count = 4;
    const int32_t kinds[4] = {6, 0, 3, 4};
    for (int32_t i = 0; i < 4; ++i) app::tower::section_kind[i] = kinds[i];
    code_write();
    EXPECT_EQ(code(), "100CB01H^01S4021K346034");
}

TEST_F(SaveCode, ValuesAreClampedToTheirFields) {
    app::game::hearts = 20000000;
    app::game::taps = 300000;
    app::game::climbs_followed = 5000;
    code_write();
    // 16000000 = 61·64³ + 2·64² + 16·64 + 0; 250000 = 61·64² + 2·64 + 16; 4000 = 62·64 + 32
    EXPECT_EQ(code().substr(1, 4), "m2@0");
    EXPECT_EQ(code().substr(9, 3), "m2@");
    EXPECT_EQ(code().substr(13, 2), "nP");
}

TEST_F(SaveCode, RestoreInstallsTheCodeAndStartsTheColonyAfresh) {
    set_code("100CB01H^01S4021K346034");
    ASSERT_EQ(code_restore(2026), 1);
    EXPECT_EQ(app::game::hearts, 1234);
    EXPECT_EQ(app::game::hearts_total, 5678);
    EXPECT_EQ(app::game::taps, 99);
    EXPECT_EQ(app::game::goal, 4);
    EXPECT_EQ(app::game::climbs_followed, 2);
    EXPECT_EQ(app::sim::count, 3);
    EXPECT_EQ(app::tower::section_count, 4);
    EXPECT_EQ(app::tower::section_kind[3], 4);
    EXPECT_EQ(app::toys::count, 4);
    EXPECT_EQ(app::game::unlocked[4], 1);
    EXPECT_EQ(app::game::unlocked[7], 0);
    EXPECT_EQ(app::game::dirty, 0);
    EXPECT_EQ(app::sim::tick, 0);
}

TEST_F(SaveCode, BadCodesChangeNothing) {
    const char* bad[] = {
        "2000:00000000001923603",   // version 2
        "1000:00000000001923603x",  // trailing character
        "1000:0000000000192360",    // one short
        "1000:0000000b001923603",   // goal "b" = 50
        "1000:00000000001903603",   // no gerbils
        "1000:00000000001923609",   // a room kind of 9
        "1000:00000000001929603",   // nine floors
        "1000:00000000001923 03",   // a character outside the alphabet
        "",
    };
    for (const char* text : bad) {
        app::game::hearts = 77;
        set_code(text);
        EXPECT_EQ(code_restore(2026), 0) << text;
        EXPECT_EQ(app::game::hearts, 77) << text;
        EXPECT_EQ(app::tower::section_count, 3) << text;
        EXPECT_EQ(app::game::ok, 0) << text;
    }
}

TEST_F(SaveCode, AutosaveComesThreeHundredTicksAfterTheFirstChange) {
    app::ui::sheet = 3;  // no simulation: only the countdown runs
    app::game::dirty = 1;
    for (int i = 0; i < 200; ++i) game_tick();
    app::game::hearts = 15;  // a second change
    app::game::dirty = 1;
    for (int i = 0; i < 99; ++i) game_tick();
    EXPECT_EQ(stored(), "<missing>");
    game_tick();
    EXPECT_EQ(stored(), "1000?00000000001923603");
    EXPECT_EQ(app::game::dirty, 0);
    EXPECT_EQ(app::game::autosave_t, 0);
    for (int i = 0; i < 400; ++i) game_tick();
    EXPECT_EQ(app::game::autosave_t, 0);  // nothing changed since
}

TEST_F(SaveCode, AQuittingTickSavesAndRunsNothingElse) {
    const int32_t tick = app::sim::tick;
    host_i32[9] = 1;  // quit requested, as a replay can carry it
    EXPECT_EQ(kelvra_guest_entries.tick(), 1);
    EXPECT_EQ(stored(), "1000:00000000001923603");
    EXPECT_EQ(app::sim::tick, tick);
    host_i32[9] = 0;
}

TEST_F(SaveCode, ARestartRestoresTheSavedGame) {
    app::game::hearts = 500;
    ASSERT_EQ(build_floor(new_floor_toy()), 1);
    ASSERT_EQ(unlock_toy(4), 1);
    ASSERT_EQ(set_room_toy(3, 4), 1);
    ASSERT_EQ(adopt_gerbil(), 1);
    bubble_spawn(300.0f, 300.0f, 2);
    ASSERT_EQ(game_save(), 1);
    const std::string saved = stored();
    const int32_t hearts = app::game::hearts;

    run_guest_main();
    EXPECT_EQ(app::game::hearts, hearts);
    EXPECT_EQ(app::tower::section_count, 4);
    EXPECT_EQ(app::tower::section_kind[3], 4);
    EXPECT_EQ(app::sim::count, 3);
    EXPECT_EQ(app::game::unlocked[4], 1);
    EXPECT_EQ(app::game::dirty, 0);
    EXPECT_EQ(app::ui::sheet, 0);  // a restored game is shown at once
    for (int32_t s = 0; s < 16; ++s) EXPECT_EQ(app::game::bubbles::active[s], 0);
    code_write();
    EXPECT_EQ(code(), saved);
}

// A stored text the game cannot use starts a new game and is kept: moved
// aside in the save folder, byte for byte, before anything is saved.
TEST_F(SaveCode, UnusableStoredTextsStartANewGameAndAreKeptAside) {
    const std::string folder = save_path_.substr(0, save_path_.find_last_of("/\\") + 1);
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {std::string(300, '0'), "unreadable"},          // longer than the code slot
        {"1000:00000000001923603\n\x01", "unreadable"},  // a byte that is not text
        {"1000:0000000b001923603", "rejected"},          // a goal out of range
        {"this is not a save code", "rejected"},
        {"", "rejected"},
    };
    for (const Case& c : cases) {
        store(c.text);
        run_guest_main();
        EXPECT_EQ(app::ui::sheet, 3) << c.text;  // new game, title sheet
        EXPECT_EQ(app::game::hearts, 10) << c.text;
        EXPECT_EQ(stored(), "<missing>") << "moved aside before any save";
        std::vector<std::string> kept;
        storage_save_queue_flush();
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(std::string("tower.") + c.reason + "-", 0) == 0) kept.push_back(entry.path().string());
        }
        ASSERT_EQ(kept.size(), 1u) << c.text;
        FILE* f = std::fopen(kept[0].c_str(), "rb");
        std::string bytes;
        for (int ch; (ch = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<char>(ch));
        std::fclose(f);
        EXPECT_EQ(bytes, c.text);
        std::filesystem::remove(kept[0]);
    }
}

// What an editor leaves after a code (a line end, CR LF, spaces) is not part
// of it: the game is restored.
TEST_F(SaveCode, TrailingBlanksAfterTheCodeAreIgnored) {
    for (const std::string tail : {"\n", "\r\n", "   ", " \r\n\n"}) {
        store("100CB01H^01S4021K346034" + tail);
        run_guest_main();
        EXPECT_EQ(app::game::hearts, 1234) << "tail of " << tail.size();
        EXPECT_EQ(app::ui::sheet, 0);
        EXPECT_EQ(stored(), "100CB01H^01S4021K346034" + tail) << "a save that loads stays as it is";
    }
}

namespace {

// Makes the next save fail. Where files are descriptors, none is left, so
// the temporary file cannot be made; Windows files are handles, so there the
// stored file is held open without sharing and cannot be replaced.
#ifdef _WIN32
class SaveBlocked {
public:
    explicit SaveBlocked(const std::string& path)
        : held_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~SaveBlocked() {
        if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
    }

private:
    HANDLE held_;
};
#else
class SaveBlocked {
public:
    explicit SaveBlocked(const std::string&) {}

private:
    NoFreeDescriptors none_;
};
#endif

}  // namespace

TEST_F(SaveCode, AFailedSaveLeavesThePreviousFile) {
    ASSERT_EQ(game_save(), 1);
    const std::string before = stored();
    app::game::hearts = 999;
    {
        // The save is taken and written by the worker, whose write fails
        // while the block stands.
        const SaveBlocked blocked(save_path_);
        EXPECT_EQ(game_save(), 1);
        storage_save_queue_flush();
    }
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(app::game::dirty, 0);
}
