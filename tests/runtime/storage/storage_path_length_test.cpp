// A stored text's whole path must fit in 1023 characters: with a deep data
// home the key decides whether it does.
#include <sys/stat.h>

#include <SDL3/SDL_stdinc.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "storage.h"
#include "../../temp_data_home.h"

namespace {

// Points XDG_DATA_HOME at a directory below `home` whose name makes the
// game's preference directory exactly `length` characters long
// ("<data home>/KelvraLang/tobrel_tower/").
std::string deep_data_home(const std::string& home, size_t length) {
    const size_t suffix = std::strlen("/KelvraLang/tobrel_tower/");
    std::string dir = home;
    while (dir.size() + suffix < length) {
        const size_t room = length - suffix - dir.size() - 1;  // after the next "/"
        dir += "/" + std::string(room < 200 ? room : 200, 'd');
        mkdir(dir.c_str(), 0700);
    }
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "XDG_DATA_HOME", dir.c_str(), true);
    return dir;
}

TEST(StoragePathLength, The1023rdCharacterIsTheLastThatFits) {
    const TempDataHome data_home("kelvra_long_path");
    const std::string& home = data_home.path();
    ASSERT_FALSE(home.empty());
    deep_data_home(home, 1000);
    const std::string pref = game_preference_dir();
    ASSERT_EQ(pref.size(), 1000u) << pref;
    ASSERT_EQ(pref.rfind(home, 0), 0u) << "below the temporary home";

    // 1000 + 17 + ".ascii" = 1023 characters: stored and read back.
    const std::string fits(17, 'k');
    ASSERT_EQ(storage_write("tobrel_tower", fits.c_str(), "abc", 3), 1);
    struct stat info;
    EXPECT_EQ(stat((pref + fits + ".ascii").c_str(), &info), 0);
    char buffer[8] = {};
    EXPECT_EQ(storage_read("tobrel_tower", fits.c_str(), buffer, 8), 3);
    EXPECT_STREQ(buffer, "abc");

    // One more character: 1024, refused both ways, nothing written.
    const std::string too_long(18, 'k');
    char path[1100];
    EXPECT_FALSE(storage_path("tobrel_tower", too_long.c_str(), path, sizeof path));
    EXPECT_EQ(storage_write("tobrel_tower", too_long.c_str(), "abc", 3), 0);
    EXPECT_NE(stat((pref + too_long + ".ascii").c_str(), &info), 0);
    EXPECT_NE(stat((pref + too_long + ".ascii.tmp").c_str(), &info), 0);
    EXPECT_EQ(storage_read("tobrel_tower", too_long.c_str(), buffer, 8), -1);
}

}  // namespace
