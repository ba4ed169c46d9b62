// The platform layer as every platform must give it: stored texts written
// through a temporary file and an atomic replace, devices and links refused,
// drive-letter and backslash paths resolved or refused under a configured
// asset root, and the console minimise choice. Built for Linux and, with
// mingw-w64, for Windows (run under Wine by windows_build_and_replay).
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "asset_paths.h"
#include "console_window.h"
#include "file_system.h"
#include "windows_device_names.h"
#include "checked_paths.h"
#include "storage.h"
#include "window.h"

namespace {

// A folder of the preference directory of its own, emptied before and after
// each test and removed after it (on Windows the preference directory is the
// user's AppData and cannot be moved by the environment, so the tests use a
// folder no game uses). The folder is named by the process, so that tests
// running side by side never share it.
const char* test_folder() {
    static char name[64];
    if (name[0] == '\0') std::snprintf(name, sizeof name, "kelvra_platform_test_%ld", static_cast<long>(getpid()));
    return name;
}

std::string folder_path() {
    char* pref = SDL_GetPrefPath("KelvraLang", test_folder());
    std::string path = pref != nullptr ? pref : "";
    SDL_free(pref);
    return path;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int count_entries(const std::string& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        (void)e;
        ++n;
    }
    return n;
}

class PlatformStorage : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = folder_path();
        ASSERT_FALSE(folder_.empty());
        clear();
    }
    void TearDown() override {
        clear();
        std::error_code ec;
        std::filesystem::remove(folder_, ec);
    }
    void clear() {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder_, ec)) std::filesystem::remove_all(e.path(), ec);
    }
    std::string stored(const char* key) { return folder_ + key + ".ascii"; }
    std::string folder_;
};

}  // namespace

TEST(WindowsDeviceNames, ReservedNamesInAnyFolderCaseAndExtension) {
    struct Case {
        const char* path;
        bool device;
    };
    const Case cases[] = {
        {"CON", true},
        {"con", true},
        {"NUL.ascii", true},
        {"C:\\Users\\me\\AppData\\Roaming\\KelvraLang\\tobrel_tower\\CON.ascii", true},
        {"C:/data/aux.txt", true},
        {"prn", true},
        {"COM1", true},
        {"com9.json", true},
        {"LPT3.ascii", true},
        {"dir/CONOUT$", true},
        {"CONIN$", true},
        {"NUL .txt", true},  // spaces before the extension do not count
        {"C:NUL", true},
        {"COM0", false},  // only COM1..COM9
        {"COM10", false},
        {"CONSOLE", false},
        {"NULL.ascii", false},
        {"tower.ascii", false},
        {"con/tower.ascii", false},  // a folder named con is not the device
        {"LPT", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(fs_windows_device_name(c.path), c.device) << c.path;
    EXPECT_FALSE(fs_windows_device_name(nullptr));
}

TEST(ConsoleMinimise, ChoiceFollowsTheSwitchTheWindowAndTheTerminal) {
    struct Case {
        const char* switch_value;
        bool visible_window;
        bool terminal;
        ConsoleMinimise expected;
    };
    const Case cases[] = {
        {nullptr, true, true, ConsoleMinimise::kMinimiseWindow},  // unset: on
        {"1", true, false, ConsoleMinimise::kMinimiseWindow},
        {"yes", false, true, ConsoleMinimise::kTerminalRequest},
        {"", false, true, ConsoleMinimise::kTerminalRequest},  // set but not "0": on
        {nullptr, false, false, ConsoleMinimise::kNothing},    // nothing to minimise
        {"0", true, true, ConsoleMinimise::kNothing},          // switched off
        {"0", false, true, ConsoleMinimise::kNothing},
    };
    for (const Case& c : cases) {
        const bool wanted = console_minimise_wanted(c.switch_value);
        EXPECT_EQ(console_minimise_choice(wanted, c.visible_window, c.terminal), c.expected)
            << (c.switch_value != nullptr ? c.switch_value : "(unset)") << " " << c.visible_window << " "
            << c.terminal;
    }
}

TEST(AssetPathsOnThePlatform, DriveLettersAndBackslashesUnderAConfiguredRoot) {
    char out[1024];
    // Refused under a configured root, whichever separator follows the drive.
    for (const char* path : {"C:/x.png", "C:\\x.png", "d:\\assets\\ui\\roof.svg", "\\assets\\a.png", "/etc/passwd"}) {
        EXPECT_FALSE(asset_resolve_in("C:/Games/Tobrel Raroz/app", true, path, out, sizeof out)) << path;
    }
    // A backslash relative path is folded under the root with forward slashes.
    ASSERT_TRUE(asset_resolve_in("C:/Games/Tobrel Raroz/app", true, "assets\\ui\\..\\fonts\\a.ttf", out, sizeof out));
    const std::string resolved = out;
    EXPECT_NE(resolved.find("/assets/fonts/a.ttf"), std::string::npos) << resolved;
    EXPECT_EQ(resolved.find('\\'), std::string::npos) << resolved;
    EXPECT_EQ(resolved.find(".."), std::string::npos) << resolved;
}

TEST(AssetPathsOnThePlatform, FullPathOfARelativeRootStartsAtTheWorkingDirectory) {
    char cwd[1024];
    ASSERT_TRUE(fs_current_directory(cwd, sizeof cwd));
    std::string expected = std::string(cwd) + "/assets/a.png";
    for (char& c : expected) {
        if (c == '\\') c = '/';
    }
    char out[2048];
    ASSERT_TRUE(asset_resolve_in(".", true, "assets/a.png", out, sizeof out));
    EXPECT_EQ(std::string(out), expected);
}

TEST_F(PlatformStorage, RoundTripLeavesOnlyTheStoredFileAndTheOneBefore) {
    ASSERT_EQ(storage_write(test_folder(), "tower", "100CB01H^01S4021K346034", 23), 1);
    EXPECT_EQ(slurp(stored("tower")), "100CB01H^01S4021K346034");
    char buffer[64];
    EXPECT_EQ(storage_read(test_folder(), "tower", buffer, sizeof buffer), 23);
    EXPECT_EQ(std::string(buffer, 23), "100CB01H^01S4021K346034");
    ASSERT_EQ(storage_write(test_folder(), "tower", "1000:00000000001923603", 22), 1);
    EXPECT_EQ(slurp(stored("tower")), "1000:00000000001923603");
    EXPECT_EQ(slurp(stored("tower.previous")), "100CB01H^01S4021K346034");
    EXPECT_EQ(count_entries(folder_), 2);  // no temporary file left behind
}

TEST_F(PlatformStorage, ATabIsRefusedAndTheStoredTextStays) {
    ASSERT_EQ(storage_write(test_folder(), "tower", "old", 3), 1);
    EXPECT_EQ(storage_write(test_folder(), "tower", "a\tb", 3), 0);
    EXPECT_EQ(slurp(stored("tower")), "old");
    EXPECT_EQ(count_entries(folder_), 1);
}

TEST_F(PlatformStorage, ReplaceWhileAReaderHasTheStoredFileOpen) {
    ASSERT_EQ(storage_write(test_folder(), "tower", "first", 5), 1);
    // A reader that has the file open, as the game's own reading opens it.
    FsFile file;
    ASSERT_TRUE(fs_open_for_reading(stored("tower").c_str(), &file).ok());
    const int32_t written = storage_write(test_folder(), "tower", "second", 6);
    char seen[16] = {};
    // The reader keeps what it opened, whether or not the platform let the
    // replace happen while it was open (Windows does not when the reader
    // does not share deletion); either way no half-written text and no
    // temporary file are left.
    size_t count = 0;
    EXPECT_TRUE(fs_read_at(file, 0, seen, sizeof seen, &count).ok());
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(std::string(seen), "first");
    EXPECT_TRUE(fs_close(&file).ok());
    EXPECT_FALSE(fs_is_open(file));
    const std::string now = slurp(stored("tower"));
    EXPECT_EQ(now, written == 1 ? "second" : "first");
    // The stored text and the one kept from before the save: no temporary.
    EXPECT_EQ(count_entries(folder_), 2);
    EXPECT_EQ(slurp(stored("tower.previous")), "first");
    // Once the reader is gone the replace goes through.
    ASSERT_EQ(storage_write(test_folder(), "tower", "third", 5), 1);
    EXPECT_EQ(slurp(stored("tower")), "third");
}

TEST_F(PlatformStorage, ADeviceNameKeyIsNeverWrittenNorRead) {
    // On Windows CON, NUL and COM1 name devices in every folder; elsewhere
    // they are ordinary names. Either way nothing reaches a device.
    for (const char* key : {"CON", "NUL", "COM1", "aux"}) {
        const std::string path = stored(key);
        if (fs_kind(path.c_str(), false, nullptr) != FsKind::kDevice) continue;  // not a device here
        EXPECT_EQ(storage_write(test_folder(), key, "x", 1), 0) << key;
        char buffer[8];
        EXPECT_EQ(storage_read(test_folder(), key, buffer, sizeof buffer), -1) << key;
        FsFile file;
        EXPECT_FALSE(fs_open_for_reading(path.c_str(), &file).ok()) << key;
        EXPECT_FALSE(fs_is_open(file)) << key;
    }
    EXPECT_EQ(count_entries(folder_), 0);
}

TEST_F(PlatformStorage, KindsOfWhatLiesAtAPath) {
    ASSERT_EQ(storage_write(test_folder(), "tower", "x", 1), 1);
    EXPECT_EQ(fs_kind(stored("tower").c_str(), false, nullptr), FsKind::kRegular);
    EXPECT_EQ(fs_kind(folder_.c_str(), false, nullptr), FsKind::kDirectory);
    FsResult error;
    EXPECT_EQ(fs_kind(stored("missing").c_str(), false, &error), FsKind::kMissing);
    EXPECT_EQ(error.error, ENOENT);
    EXPECT_EQ(fs_kind((folder_ + "nowhere/x.ascii").c_str(), false, nullptr), FsKind::kMissing);
}

TEST_F(PlatformStorage, MoveWithoutReplaceKeepsAnExistingTarget) {
    ASSERT_EQ(storage_write(test_folder(), "a", "aaa", 3), 1);
    ASSERT_EQ(storage_write(test_folder(), "b", "bbb", 3), 1);
    EXPECT_EQ(fs_move_no_replace(stored("a").c_str(), stored("b").c_str()).error, EEXIST);
    EXPECT_EQ(slurp(stored("b")), "bbb");
    EXPECT_TRUE(fs_move_no_replace(stored("a").c_str(), stored("c").c_str()).ok());
    EXPECT_EQ(slurp(stored("c")), "aaa");
    EXPECT_EQ(fs_kind(stored("a").c_str(), false, nullptr), FsKind::kMissing);
}

TEST_F(PlatformStorage, WholeFileReadsKeepToTheirLimitAndToRegularFiles) {
    ASSERT_EQ(storage_write(test_folder(), "tower", "0123456789", 10), 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fs_read_file(stored("tower").c_str(), 10, &bytes).ok());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
    // One byte over the limit is refused as too big, and nothing is kept.
    EXPECT_EQ(fs_read_file(stored("tower").c_str(), 9, &bytes).error, EFBIG);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(fs_read_file(stored("missing").c_str(), 100, &bytes).error, ENOENT);
    EXPECT_EQ(fs_read_file(folder_.c_str(), 100, &bytes).error, EISDIR);
    // An empty file is read as no bytes, not as a failure.
    ASSERT_EQ(storage_write(test_folder(), "empty", "", 0), 1);
    EXPECT_TRUE(fs_read_file(stored("empty").c_str(), 100, &bytes).ok());
    EXPECT_TRUE(bytes.empty());
}

TEST_F(PlatformStorage, NamesOutsideAsciiReachTheFileSystemAsTheyAre) {
    // Paths are UTF-8 everywhere: a folder named with letters of a user's
    // name (German, Cyrillic, CJK) is made, written, read, listed and
    // renamed through the same calls as any other.
    const std::string folder = folder_ + "Zo\xC3\xAB \xC3\x9Cn\xC3\xAF" "code \xD0\x96 \xE6\x9D\xB1/";
    const std::string file = folder + "tower.ascii";
    const std::string moved = folder + "\xD0\xB1\xD0\xB0\xD1\x88\xD0\xBD\xD1\x8F.ascii";
    // Process ids repeat under Wine: a folder left by a run that stopped
    // midway may be there already, and is emptied first.
    const FsResult made = fs_make_folder(folder.c_str());
    ASSERT_TRUE(made.ok() || made.error == EEXIST) << fs_error_text(made);
    fs_for_each_name(
        folder.c_str(), [](const char* in, const char* name, void*) { fs_remove((std::string(in) + name).c_str()); },
        nullptr);
    EXPECT_EQ(fs_make_folder(folder.c_str()).error, EEXIST);
    EXPECT_EQ(fs_kind(folder.c_str(), true, nullptr), FsKind::kDirectory);
    std::string why;
    ASSERT_TRUE(checked_write_file(file.c_str(), "tower", 5, &why)) << why;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fs_read_file(file.c_str(), 100, &bytes).ok());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "tower");
    FsInfo info;
    ASSERT_TRUE(fs_info(file.c_str(), &info));
    EXPECT_EQ(info.kind, FsKind::kRegular);
    EXPECT_EQ(info.size, 5u);
    ASSERT_TRUE(fs_move_no_replace(file.c_str(), moved.c_str()).ok());
    std::vector<std::string> names;
    ASSERT_TRUE(fs_for_each_name(
        folder.c_str(),
        [](const char*, const char* name, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(name); },
        &names));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], moved.substr(folder.size()));
    EXPECT_TRUE(fs_remove(moved.c_str()).ok());
    EXPECT_EQ(fs_kind(moved.c_str(), false, nullptr), FsKind::kMissing);
}
