/*
 * Checks what is logged about a package's manifest when it is absent, well formed, too large,
 * holds a NUL or cannot be read. The fixture redirects SDL's log into g_lines, so a test prepares
 * the manifest, calls the report and compares the captured lines. That list is shared by the whole
 * process: SetUp empties it, and a test that reports repeatedly clears it in between.
 */
#include "provenance.h"

#include <SDL3/SDL_log.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../temp_dir.h"

namespace {

std::vector<std::string> g_lines;

void SDLCALL capture(void*, int, SDL_LogPriority, const char* message) { g_lines.emplace_back(message); }

class Provenance : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        SDL_SetLogOutputFunction(capture, nullptr);
        root_dir_ = std::make_unique<TempDir>("kelvra_provenance");
        root_ = root_dir_->path();
        path_ = root_ + "/kelvra_provenance.json";
    }
    // Restores SDL's default output so that later tests in the process do not log into g_lines.
    void TearDown() override {
        std::remove(path_.c_str());
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
    }
    // Binary mode and an explicit size keep newlines and NUL bytes exactly as given.
    void write(const std::string& content) {
        FILE* f = std::fopen(path_.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    std::unique_ptr<TempDir> root_dir_;  // removed with the fixture
    std::string root_, path_;
};

TEST_F(Provenance, MissingManifestLogsNothing) {
    provenance_report_at(root_.c_str());
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(Provenance, ManifestIsLoggedUnchanged) {
    write("{\"release\": \"r1\",\n \"files\": 3}");
    // A trailing slash on the root must not show up as a doubled slash in the logged path.
    for (const std::string& root : {root_, root_ + "/"}) {
        g_lines.clear();
        provenance_report_at(root.c_str());
        ASSERT_EQ(g_lines.size(), 1u);
        EXPECT_EQ(g_lines[0], "Kelvra package provenance: path=" + path_ + " manifest={\"release\": \"r1\",\n \"files\": 3}");
    }
}

TEST_F(Provenance, SizeBoundAndEmbeddedNul) {
    // The limit is inclusive: 1048576 bytes are logged in full, one more is refused.
    write(std::string(1048576, 'a'));
    provenance_report_at(root_.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].size(), std::string("Kelvra package provenance: path=" + path_ + " manifest=").size() + 1048576);

    g_lines.clear();
    write(std::string(1048577, 'a'));
    provenance_report_at(root_.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "Kelvra package provenance is invalid: manifest exceeds 1048576 bytes path=" + path_);

    g_lines.clear();
    // The explicit length of 7 keeps the NUL and the brace after it; without it the string would
    // end after 5 characters.
    write(std::string("{\"a\":\0}", 7));
    provenance_report_at(root_.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "Kelvra package provenance is invalid: manifest contains an embedded NUL path=" + path_);
}

TEST_F(Provenance, UnreadableManifestIsReported) {
    // A directory under the manifest's name opens but cannot be read.
    ASSERT_EQ(mkdir(path_.c_str(), 0755), 0);
    provenance_report_at(root_.c_str());
    // Removed before the assertions, because a failing ASSERT leaves the test at once.
    rmdir(path_.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "Kelvra package provenance is invalid: manifest read failed path=" + path_);
}

}  // namespace
