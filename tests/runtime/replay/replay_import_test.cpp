/*
 * Checks how a replay source is picked from the command line, an outside error text and an
 * environment path, and how the chosen file is read into memory. Tests write files into one shared
 * temporary directory, pass arguments through run(), and look at the failure text and the bytes
 * that come back. A null failure together with null bytes means live play. Bytes that do come back
 * belong to the test, which releases them with std::free.
 */
#include "replay_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../temp_dir.h"

namespace {

constexpr const char* kNeedsOnePath = "Kelvra packaged --replay requires exactly one file path";

// One directory for the whole program, removed when the program ends.
std::string temp_dir() {
    // Built on the first call and destroyed at program exit, so a path stays usable in later
    // tests. The tests share the directory, so a reused file name overwrites the earlier file.
    static const TempDir dir("kelvra_import");
    return dir.path();
}

std::string write_file(const std::string& name, const std::string& content) {
    const std::string path = temp_dir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
}

// A sparse file of exactly `size` bytes.
std::string sized_file(const std::string& name, off_t size) {
    const std::string path = temp_dir() + "/" + name;
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    // Extending an empty file leaves a hole that reads as zeros, so a file of 256 MiB is made
    // without writing its data.
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
    return path;
}

struct Result {
    const char* failure;
    ReplayImport import;
};

// args is taken by value because argv holds pointers into its strings. The program name has to go
// in before those pointers are collected, since the insertion moves the strings. The result starts
// zeroed, so a field that the import leaves alone reads as null or 0.
Result run(std::vector<std::string> args, const char* import_error = nullptr, const char* env_path = nullptr) {
    args.insert(args.begin(), "tobrel_raroz");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Result r{};
    r.failure = replay_import(static_cast<int>(argv.size()), argv.data(), import_error, env_path, &r.import);
    return r;
}

TEST(ReplayImport, MalformedReplayArgumentsAreRefused) {
    const std::string file = write_file("a.json", "{}");
    // Covers a missing path, an empty path and the option given twice in each mix of its two
    // forms. Naming the same file both times is still refused.
    const std::vector<std::vector<std::string>> cases = {
        {"--replay"},
        {"--replay", ""},
        {"--replay="},
        {"--replay", file, "--replay", file},
        {"--replay=" + file, "--replay=" + file},
        {"--replay", file, "--replay=" + file},
        {"--replay=" + file, "--replay", file},
        {"--replay=" + file, "--replay"},
    };
    for (const auto& args : cases) {
        const Result r = run(args);
        ASSERT_NE(r.failure, nullptr) << args.size();
        EXPECT_STREQ(r.failure, kNeedsOnePath);
        EXPECT_EQ(r.import.bytes, nullptr);
    }
}

TEST(ReplayImport, BothFormsReadTheFileAndOtherArgumentsAreIgnored) {
    const std::string file = write_file("b.json", "{\"x\":1}");
    // "-replay" and "--replayx" are near misses: if either counted as the option, that case would
    // fail as a repeated one.
    const std::vector<std::vector<std::string>> cases = {
        {"--replay", file},
        {"--replay=" + file},
        {"--verbose", "--replay", file, "extra"},
        {"-replay", "--replay=" + file, "--replayx"},
    };
    for (const auto& args : cases) {
        Result r = run(args);
        ASSERT_EQ(r.failure, nullptr);
        ASSERT_EQ(r.import.length, 7u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(r.import.bytes), 7), "{\"x\":1}");
        std::free(r.import.bytes);
    }
}

TEST(ReplayImport, EnvironmentPathAndLivePlay) {
    const std::string from_args = write_file("args.json", "AA");
    // The contents differ in length, 2 bytes against 3, so the length alone tells which file was
    // read.
    const std::string from_env = write_file("env.json", "EEE");

    Result r = run({}, nullptr, from_env.c_str());
    ASSERT_EQ(r.failure, nullptr);
    EXPECT_EQ(r.import.length, 3u);
    std::free(r.import.bytes);

    r = run({"--replay", from_args}, nullptr, from_env.c_str());
    ASSERT_EQ(r.failure, nullptr);
    EXPECT_EQ(r.import.length, 2u) << "the argument wins over KELVRA_REPLAY_PATH";
    std::free(r.import.bytes);

    for (const char* env : {static_cast<const char*>(nullptr), ""}) {
        r = run({"--other"}, nullptr, env);
        EXPECT_EQ(r.failure, nullptr);
        EXPECT_EQ(r.import.bytes, nullptr);
        EXPECT_EQ(r.import.length, 0u);
    }
}

TEST(ReplayImport, OutsideImportErrorWinsOverEverything) {
    // The arguments are malformed as well, yet the injected text comes back and not the message
    // about one file path.
    const Result r = run({"--replay"}, "injected failure", "/nonexistent");
    EXPECT_STREQ(r.failure, "injected failure");
    const Result empty = run({}, "", nullptr);
    EXPECT_EQ(empty.failure, nullptr) << "an empty value is not a failure";
}

TEST(ReplayImport, FileFailures) {
    EXPECT_STREQ(run({"--replay", temp_dir() + "/missing.json"}).failure,
                 "Kelvra could not open the packaged replay file: No such file or directory");
    // The link exists but its target does not, so the failure is the same as for a missing file.
    const std::string dangling = temp_dir() + "/dangling.json";
    ASSERT_EQ(symlink((temp_dir() + "/nothing-here").c_str(), dangling.c_str()), 0);
    EXPECT_STREQ(run({"--replay", dangling}).failure,
                 "Kelvra could not open the packaged replay file: No such file or directory");
    EXPECT_STREQ(run({"--replay", write_file("empty.json", "")}).failure, "Kelvra packaged replay file is empty");
    // One byte more than 256 MiB (268435456), the largest size that is accepted.
    EXPECT_STREQ(run({"--replay", sized_file("big.json", 268435457)}).failure,
                 "Kelvra packaged replay exceeds its bounded file limit");
    // Only a regular file is read: a directory, a FIFO (which would block the
    // opening for ever) and a device are refused at once.
    const std::string fifo = temp_dir() + "/fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {temp_dir(), fifo, std::string("/dev/zero")}) {
        const Result r = run({"--replay", path});
        EXPECT_STREQ(r.failure, "Kelvra could not open the packaged replay file: not a regular file") << path;
        EXPECT_EQ(r.import.bytes, nullptr);
    }
}

TEST(ReplayImport, FileOfExactlyTheLimitIsRead) {
    Result r = run({"--replay", sized_file("limit.json", 268435456)});
    ASSERT_EQ(r.failure, nullptr);
    EXPECT_EQ(r.import.length, 268435456u);
    EXPECT_EQ(r.import.bytes[268435455], 0);
    std::free(r.import.bytes);
    std::remove((temp_dir() + "/limit.json").c_str());
}

}  // namespace
