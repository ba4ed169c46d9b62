/*
 * Checks how asset paths are cleaned, joined to a root directory and used to look up a file's
 * modification time. Two helpers turn a false return into the text "<refused>", so the tables can
 * compare a single string for accepted and refused paths alike. The normalisation and resolution
 * tests pass everything in as arguments. The last test instead goes through the process-wide root,
 * which it sets up in the environment before its first call that needs it.
 */
#include "asset_paths.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <SDL3/SDL_stdinc.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../../temp_dir.h"

namespace {

// The capacity is what the callee is told, not the size of the buffer, so a test can claim less
// room than there is; it must not exceed 256.
std::string normalized(const char* path, size_t capacity = 256) {
    char out[256] = "untouched";
    if (!asset_normalize(path, out, capacity)) return "<refused>";
    return out;
}

// With `configured` true, a rooted path is accepted only under /assets; with it false, other
// rooted paths pass too. The capacity must not exceed 1024.
std::string resolved(const char* root, bool configured, const char* path, size_t capacity = 1024) {
    char out[1024];
    if (!asset_resolve_in(root, configured, path, out, capacity)) return "<refused>";
    return out;
}

TEST(AssetPaths, NormalisationTable) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // Dots are resolved before a rooted path is judged: "./assets/ui/../fonts/a.ttf" loses "ui" to
    // the "..", while "/assets/.." is left with nothing under assets. The match is on a whole
    // component, so "/assetsx" fails. A path that reduces to nothing is refused.
    const Case cases[] = {
        {"assets/ui/roof.svg", "assets/ui/roof.svg"},
        {"assets//./ui/roof.svg", "assets/ui/roof.svg"},
        {"assets\\ui\\roof.svg", "assets/ui/roof.svg"},
        {"./assets/ui/../fonts/a.ttf", "assets/fonts/a.ttf"},
        {"assets/../../x.png", "x.png"},  // ".." cannot climb above the start
        {"../../../x.png", "x.png"},
        {"/assets", "assets"},
        {"/assets/ui/roof.svg", "assets/ui/roof.svg"},
        {"/assets/../secret", "<refused>"},  // the rooted result leaves assets
        {"/assets/..", "<refused>"},
        {"/assetsx/a.png", "<refused>"},
        {"/etc/passwd", "<refused>"},
        {"\\assets\\a.png", "<refused>"},
        {"C:/assets/a.png", "<refused>"},
        {"c:a.png", "<refused>"},
        {"http://example/a.png", "<refused>"},
        {"assets/file://a.png", "<refused>"},
        {"", "<refused>"},
        {".", "<refused>"},
        {"assets/..", "<refused>"},
        {"//", "<refused>"},
    };
    for (const Case& c : cases) EXPECT_EQ(normalized(c.path), c.expected) << c.path;
    EXPECT_EQ(normalized(nullptr), "<refused>");
}

TEST(AssetPaths, NormalisationCapacity) {
    // "assets/a.png" is 12 characters: it needs 13 with its terminator.
    EXPECT_EQ(normalized("assets/a.png", 13), "assets/a.png");
    EXPECT_EQ(normalized("assets/a.png", 12), "<refused>");
    EXPECT_EQ(normalized("a", 2), "a");
    EXPECT_EQ(normalized("a", 1), "<refused>");
    char out[4];
    // A null output or a zero capacity is refused, so `out` can stay uninitialised: nothing reads
    // it.
    EXPECT_FALSE(asset_normalize("a", nullptr, 4));
    EXPECT_FALSE(asset_normalize("a", out, 0));
}

TEST(AssetPaths, ResolutionWithConfiguredRoot) {
    const char* root = "/opt/game/app";
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"assets/ui/roof.svg", "/opt/game/app/assets/ui/roof.svg"},
        {"/assets/fonts/a.ttf", "/opt/game/app/assets/fonts/a.ttf"},
        {"assets\\ui\\walls.svg", "/opt/game/app/assets/ui/walls.svg"},
        {"assets/../../../etc/passwd", "/opt/game/app/etc/passwd"},  // stays inside the package
        {"/etc/passwd", "<refused>"},
        {"\\windows\\x.png", "<refused>"},
        {"C:\\x.png", "<refused>"},
        {"C:/x.png", "<refused>"},
        {"file://x.png", "<refused>"},
        {"/assets/../x.png", "<refused>"},
        {"", "<refused>"},
    };
    for (const Case& c : cases) EXPECT_EQ(resolved(root, true, c.path), c.expected) << c.path;
}

TEST(AssetPaths, ResolutionWithoutConfiguredRoot) {
    EXPECT_EQ(resolved("/work", false, "assets/a.png"), "/work/assets/a.png");
    // Without a configured root, a rooted path outside /assets is kept as it is, where the test
    // above expects a refusal; /assets still maps under the root.
    EXPECT_EQ(resolved("/work", false, "/data/x.png"), "/data/x.png");
    EXPECT_EQ(resolved("/work", false, "/assets/a.png"), "/work/assets/a.png");
    EXPECT_EQ(resolved("/work", false, "sub/../b.png"), "/work/b.png");
}

TEST(AssetPaths, RelativeRootBecomesFullPath) {
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(resolved("pkg/./app", true, "assets/a.png"), std::string(cwd) + "/pkg/app/assets/a.png");
}

TEST(AssetPaths, ResultThatDoesNotFitIsRefusedNotCut) {
    // "/r/assets/a.png" is 15 characters.
    EXPECT_EQ(resolved("/r", true, "assets/a.png", 16), "/r/assets/a.png");
    // Room for the 15 characters but not for the terminator.
    EXPECT_EQ(resolved("/r", true, "assets/a.png", 15), "<refused>");
}

TEST(AssetPaths, ModificationTimeOfResolvedFile) {
    const TempDir made("kelvra_assets");
    const std::string& root = made.path();
    ASSERT_EQ(setenv("KELVRA_ASSET_ROOT", root.c_str(), 1), 0);
    // SDL keeps its own copy of the environment, which a later setenv does not change, so the
    // variable is set in both.
    ASSERT_TRUE(SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KELVRA_ASSET_ROOT", root.c_str(), true));
    // The root is taken once, on first use; this test is the only user.
    ASSERT_TRUE(mkdir((root + "/assets").c_str(), 0755) == 0);
    const std::string file = root + "/assets/a.png";
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fputs("x", f);
    std::fclose(f);
    struct utimbuf times {};
    // The two times differ, so an access time returned by mistake would fail the test.
    times.actime = 1700000000;
    times.modtime = 1700000123;
    ASSERT_EQ(utime(file.c_str(), &times), 0);
    if (std::string(asset_root()) != root) GTEST_SKIP() << "asset root was fixed earlier in this process";
    EXPECT_TRUE(asset_root_configured());
    EXPECT_EQ(asset_mtime("assets/a.png"), 1700000123);
    EXPECT_EQ(asset_mtime("/assets/a.png"), 1700000123);
    EXPECT_EQ(asset_mtime("assets/missing.png"), 0);
    // The dots lead back into assets, so the file is found; in the next case they lead out, and
    // the answer is the same 0 as for a missing file.
    EXPECT_EQ(asset_mtime("/assets/../assets/a.png"), 1700000123);
    EXPECT_EQ(asset_mtime("/assets/../a.png"), 0);
}

}  // namespace
