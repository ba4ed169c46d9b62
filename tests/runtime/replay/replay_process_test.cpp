// Replay files that are unusual rather than malformed, given to the real
// executable: the failure line must say what really went wrong.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../process_run.h"
#include "../../temp_dir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define KELVRA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVRA_ADDRESS_SANITIZER 1
#endif
#endif

constexpr int kExitMinusOne = 255;


ProcessSpec game(const std::string& replay) {
    ProcessSpec spec;
    spec.exe = KELVRA_GAME_EXE;
    spec.args = {"--replay", replay};
    spec.limit_seconds = 60;
    return spec;
}

// A document the parser cannot hold in the memory the program may use is
// an allocation failure (status -3), not a malformed file.
TEST(ReplayProcess, AWideDocumentIsRefusedForItsContentWithinLittleMemory) {
#ifdef KELVRA_ADDRESS_SANITIZER
    GTEST_SKIP() << "an address space limit cannot be set under AddressSanitizer";
#else
    // 8 Mi array elements in 16 MiB of text: a tree of them would take well
    // over 400 MiB. The document is read without building one, so within
    // that address space it is refused for its content, exactly as without
    // a limit (the file itself is well-formed JSON).
    const TempDir temp("kelvra_replay_process");
    const std::string path = temp.path() + "/wide.json";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputc('[', f);
    for (int i = 0; i < 8 * 1024 * 1024 - 1; ++i) std::fputs("0,", f);
    std::fputs("0]", f);
    std::fclose(f);

    for (const uint64_t limit : {0ull, 400ull << 20}) {
        ProcessSpec spec = game(path);
        spec.address_space = limit;
        const ProcessOutcome o = run_process(spec);
        ASSERT_FALSE(o.timed_out) << o.output;
        EXPECT_EQ(o.exit_code, kExitMinusOne) << o.output;
        const std::vector<std::string> lines = lines_starting(o.output, "Kelvra replay");
        ASSERT_EQ(lines.size(), 2u) << o.output;
        EXPECT_EQ(lines[0], "Kelvra replay receipt: code=invalid_object tick=0 interval_start=0 verified=0 completed=0 "
                            "diagnostic=replay value must be an object")
            << limit;
        EXPECT_EQ(lines[1], "Kelvra replay invalid_object at tick 0: replay value must be an object") << limit;
    }
    std::remove(path.c_str());
#endif
}

// Member names come from the file; in the log every byte that is not
// printable ASCII is escaped, so the file's bytes never reach the terminal
// or log reader raw.
TEST(ReplayProcess, MemberNamesReachTheLogEscaped) {
    const TempDir temp("kelvra_replay_process");
    const std::string path = temp.path() + "/names.json";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("{\"caf\xc3\xa9\x1b[31m\xff\": 1}", f);
    std::fclose(f);
    const ProcessOutcome o = run_process(game(path));
    EXPECT_EQ(o.exit_code, kExitMinusOne) << o.output;
    const std::string escaped = "replay object contains unknown field 'caf\\xc3\\xa9\\x1b[31m\\xff'";
    const std::vector<std::string> lines = lines_starting(o.output, "Kelvra replay");
    ASSERT_EQ(lines.size(), 2u) << o.output;
    EXPECT_EQ(lines[0], "Kelvra replay receipt: code=unknown_field tick=0 interval_start=0 verified=0 completed=0 "
                        "diagnostic=" + escaped);
    EXPECT_EQ(lines[1], "Kelvra replay unknown_field at tick 0: " + escaped);
    for (const char c : o.output) {
        const unsigned char byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte == '\n' || (byte >= 32 && byte < 127)) << "raw byte " << static_cast<int>(byte);
    }
}

}  // namespace

namespace {

std::string read_text(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
        std::fclose(f);
    }
    return text;
}

bool write_text(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// A recording whose start state the file itself contradicts is refused as
// soon as it is read, like every other broken file: before any window is
// made and any image prepared.
TEST(ReplayProcess, AContradictoryStartStateIsRefusedBeforeTheWindow) {
    const TempDir dir{"kelvra_start_state"};
    const std::string script = dir.path() + "/tap.script", good = dir.path() + "/good.json";
    ASSERT_TRUE(write_text(script, "5 move 640 360\n6 press\n7 release\n"));
    ProcessSpec record;
    record.exe = KELVRA_REPLAY_TOOL;
    record.args = {"record", "--ticks", "20", "--out", good, "--script", script};
    const ProcessOutcome recorded = run_process(record);
    ASSERT_EQ(recorded.exit_code, 0) << recorded.output;
    const std::string text = read_text(good);
    const size_t initial = text.find("\"initial_state\":");
    ASSERT_NE(initial, std::string::npos);
    const size_t digest = text.find("\"state_sha256\":\"", initial);
    const size_t bits = text.find("\"bits\":\"", initial);
    ASSERT_NE(digest, std::string::npos);
    ASSERT_NE(bits, std::string::npos);
    const size_t digest_at = digest + std::strlen("\"state_sha256\":\"");
    const size_t bits_at = bits + std::strlen("\"bits\":\"");
    const auto with = [&](size_t at, size_t length, const std::string& instead) {
        std::string changed = text;
        changed.replace(at, length, instead);
        return changed;
    };
    struct Case {
        const char* what;
        std::string file;
        const char* code;
    };
    const Case cases[] = {
        {"another digest", with(digest_at, 1, text[digest_at] == '0' ? "1" : "0"), "state_mismatch"},
        {"a value changed", with(bits_at + 7, 1, text[bits_at + 7] == '0' ? "1" : "0"), "state_mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string broken = dir.path() + "/broken.json";
        ASSERT_TRUE(write_text(broken, c.file));
        const ProcessOutcome o = run_process(game(broken));
        EXPECT_EQ(o.exit_code, kExitMinusOne) << o.output;
        EXPECT_NE(o.output.find(std::string("Kelvra replay receipt: code=") + c.code + " "), std::string::npos)
            << o.output;
        EXPECT_EQ(o.output.find("Kelvra window presentation"), std::string::npos) << "no window was made\n" << o.output;
        EXPECT_EQ(o.output.find("Kelvra resource preparation"), std::string::npos) << o.output;
    }
    // The untouched recording still plays through.
    const ProcessOutcome played = run_process(game(good));
    EXPECT_EQ(played.exit_code, 0) << played.output;
}
