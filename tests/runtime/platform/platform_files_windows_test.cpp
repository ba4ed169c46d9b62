// Windows only: the stored text is replaced although another program had it
// open, and a program that keeps it open keeps the old text whole; full
// paths take the working directory's drive.
#include <windows.h>

#include <gtest/gtest.h>

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "file_system.h"
#include "storage.h"

namespace {

constexpr const char* kFolder = "kelvra_platform_test_windows";

std::string stored(const char* key) {
    char* pref = SDL_GetPrefPath("KelvraLang", kFolder);
    std::string path = pref != nullptr ? std::string(pref) + key + ".ascii" : "";
    SDL_free(pref);
    return path;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(WindowsStorage, AtomicReplaceSurvivesAReaderThatHasTheTargetOpen) {
    const std::string path = stored("tower");
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(storage_write(kFolder, "tower", "before", 6), 1);
    // Another program (a virus scanner, an indexer, an editor reading the
    // file) has the stored text open, sharing only reading, and lets it go
    // a moment later: the save waits for it instead of failing.
    const HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    std::thread closer([reader] {
        Sleep(60);
        char seen[16] = {};
        DWORD got = 0;
        ReadFile(reader, seen, sizeof seen, &got, nullptr);
        CloseHandle(reader);
    });
    const int32_t written = storage_write(kFolder, "tower", "after", 5);
    closer.join();
    EXPECT_EQ(written, 1);
    EXPECT_EQ(slurp(path), "after");
    char buffer[16];
    EXPECT_EQ(storage_read(kFolder, "tower", buffer, sizeof buffer), 5);
    WIN32_FIND_DATAA found{};
    const HANDLE h = FindFirstFileA((path + ".tmp*").c_str(), &found);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "a temporary file was left: " << found.cFileName;
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
    DeleteFileA(path.c_str());
}

TEST(WindowsStorage, AReaderThatHoldsOnKeepsTheOldTextWhole) {
    const std::string path = stored("held");
    ASSERT_EQ(storage_write(kFolder, "held", "kept", 4), 1);
    const HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(storage_write(kFolder, "held", "lost", 4), 0);  // the replace cannot happen now
    CloseHandle(reader);
    EXPECT_EQ(slurp(path), "kept");
    WIN32_FIND_DATAA found{};
    const HANDLE h = FindFirstFileA((path + ".tmp*").c_str(), &found);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "a temporary file was left: " << found.cFileName;
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
    EXPECT_EQ(storage_write(kFolder, "held", "next", 4), 1);
    EXPECT_EQ(slurp(path), "next");
    DeleteFileA(path.c_str());
}

TEST(WindowsStorage, FullPathsUseTheDriveOfTheWorkingDirectory) {
    char out[1024];
    ASSERT_TRUE(fs_full_path("\\x\\..\\y.ascii", out, sizeof out));
    const std::string full = out;
    ASSERT_GE(full.size(), 3u);
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(full[0])) && full[1] == ':' && full[2] == '\\') << full;
    EXPECT_TRUE(full.ends_with("\\y.ascii")) << full;
}
