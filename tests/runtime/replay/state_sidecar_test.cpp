// The state sidecar: written record by record, read back by tick, refused
// cleanly when it is damaged or belongs elsewhere; and the divergence
// report built from it.
#include "state_sidecar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../temp_dir.h"
#include "divergence_report.h"

namespace {

// These tests write sidecar files into a temporary directory, read them back by tick, and compare
// both the outcome and the exact message text. An identity is turned into text, the write helper
// opens a writer, adds records and commits, and the reader must be given the same identity text
// and snapshot size. The damage cases compute byte offsets by hand, so a change to the file format
// must be carried into them too. The last test feeds such a file to the divergence report, whose
// snapshot must also match a recorded digest.
constexpr uint64_t kSize = 16;

// Only the source hash varies between callers, so two identities built here differ in exactly one
// line of their text and a mismatch can be pinned to source_sha256.
ReplayBuildIdentity identity_with_source(const char* source) {
    ReplayBuildIdentity id{};
    id.kelvra_version = "0.1.0";
    id.release_id = "test-release";
    id.source_sha256 = source;
    id.state_layout_sha256 = "b";
    id.compiler_layout_sha256 = "c";
    // A null hash has its own spelling in the identity text, "asset_manifest_sha256=null", which
    // the first test checks.
    id.asset_manifest_sha256 = nullptr;
    id.input_usage_sha256 = "d";
    return id;
}

std::vector<uint8_t> snapshot_of(uint8_t fill) { return std::vector<uint8_t>(kSize, fill); }

// Writes a sidecar with records at the given ticks, record k filled with k + 1.
bool write_sidecar(const std::string& path, const std::string& identity, const std::vector<uint64_t>& ticks) {
    std::string error;
    SidecarWriter* w = sidecar_writer_open(path.c_str(), identity, kSize, &error);
    if (w == nullptr) return false;
    for (size_t k = 0; k < ticks.size(); ++k) {
        // The temporary vector lives until the end of this full expression, so the pointer is
        // valid for the duration of the call and no longer.
        if (!sidecar_writer_add(w, ticks[k], snapshot_of(static_cast<uint8_t>(k + 1)).data())) {
            // A refused record ends the whole attempt. Discarding here is what lets the
            // failing-writer test expect an empty directory afterwards.
            sidecar_writer_discard(w);
            return false;
        }
    }
    return sidecar_writer_commit(w, &error);
}

// A file that cannot be opened reads as an empty string, so callers first assert that the write
// succeeded.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a reader opens it. Opening also truncates, so a shorter text leaves no tail of a
    // longer one.
    std::ofstream(path, std::ios::binary) << bytes;
}

size_t entries_in(const std::string& dir) {
    size_t n = 0;
    // The -A option lists dot files but not "." and "..", so a hidden temporary file left behind
    // would be counted as well.
    if (FILE* p = popen(("ls -A '" + dir + "'").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p) != nullptr) ++n;
        pclose(p);
    }
    return n;
}

TEST(StateSidecar, RecordsReadBackByTick) {
    const TempDir temp("kelvra_sidecar_test");
    const std::string& dir = temp.path();
    const std::string path = dir + "/r.snapshots";
    const ReplayBuildIdentity id = identity_with_source("a");
    const std::string identity = sidecar_identity_text(&id);
    EXPECT_EQ(identity,
              "kelvra_version=0.1.0\nrelease_id=test-release\nsource_sha256=a\nstate_layout_sha256=b\n"
              "compiler_layout_sha256=c\nasset_manifest_sha256=null\ninput_usage_sha256=d\n");
    ASSERT_TRUE(write_sidecar(path, identity, {256, 512, 600}));
    EXPECT_EQ(entries_in(dir), 1u) << "the temporary file is gone";
    // 26 bytes of magic, 4 + identity, 8, then three records of 8 + 16.
    EXPECT_EQ(read_file(path).size(), 26u + 4u + identity.size() + 8u + 3u * 24u);

    const uint64_t ticks[] = {256, 512, 600};
    for (size_t k = 0; k < 3; ++k) {
        std::vector<uint8_t> snapshot;
        std::string problem;
        ASSERT_EQ(sidecar_read_snapshot(path.c_str(), identity, kSize, ticks[k], &snapshot, &problem),
                  SidecarRead::kFound)
            << problem;
        EXPECT_EQ(snapshot, snapshot_of(static_cast<uint8_t>(k + 1))) << ticks[k];
    }
    std::vector<uint8_t> snapshot;
    std::string problem;
    // Tick 300 lies between the records at 256 and 512. The lookup is exact: it does not fall back
    // to the earlier snapshot, and the answer is a refusal, whereas an absent file is reported as
    // missing.
    EXPECT_EQ(sidecar_read_snapshot(path.c_str(), identity, kSize, 300, &snapshot, &problem), SidecarRead::kRefused);
    EXPECT_EQ(problem, "holds no snapshot for tick 300");
    EXPECT_EQ(sidecar_read_snapshot((dir + "/absent").c_str(), identity, kSize, 256, &snapshot, &problem),
              SidecarRead::kMissing);
}

TEST(StateSidecar, DamagedOrForeignFilesAreRefusedWithTheirReason) {
    const TempDir temp("kelvra_sidecar_test");
    const std::string& dir = temp.path();
    const ReplayBuildIdentity id = identity_with_source("a");
    const std::string identity = sidecar_identity_text(&id);
    const std::string good_path = dir + "/good.snapshots";
    ASSERT_TRUE(write_sidecar(good_path, identity, {256, 512}));
    const std::string good = read_file(good_path);
    // This is the offset of the first record: magic, identity length, identity text, snapshot
    // size. Each record after it takes 8 + 16 = 24 bytes.
    const size_t header = 26 + 4 + identity.size() + 8;
    std::string length_too_big = good;
    length_too_big[26 + 2] = 1;  // the identity length gains 65536
    // The file keeps its length, so the whole-record check still passes and only the order check
    // can catch this one.
    std::string ticks_out_of_order = good;
    // The second record's tick, 512 (bytes 00 02 ...), becomes 256 (00 01 ...),
    // equal to the first record's.
    ticks_out_of_order[header + 24 + 1] = 1;
    // "e" is as long as "a", so the other build's header has the same length and only its content
    // differs.
    const ReplayBuildIdentity other = identity_with_source("e");
    std::string other_build;
    ASSERT_TRUE(write_sidecar(dir + "/other.snapshots", sidecar_identity_text(&other), {256}));
    other_build = read_file(dir + "/other.snapshots");

    struct Case {
        const char* what;
        std::string bytes;
        uint64_t size;
        const char* problem;
    };
    // Two records make 48 bytes after the header, hence 47 and 49 when one byte is cut or added.
    // The cut at 40 ends 10 bytes into the identity, and the cut at header - 3 leaves 5 of the 8
    // size bytes.
    const Case cases[] = {
        {"empty", "", kSize, "is not a state sidecar (no kelvra.state-snapshots.v1 header)"},
        {"another format", std::string("{\"schema_version\":3}") + std::string(200, ' '), kSize,
         "is not a state sidecar (no kelvra.state-snapshots.v1 header)"},
        {"cut inside the header", good.substr(0, 40), kSize, "is truncated inside its header"},
        {"cut inside the size", good.substr(0, header - 3), kSize, "is truncated inside its header"},
        {"identity length beyond bounds", length_too_big, kSize, "is damaged: its identity length is outside 1..4096"},
        {"another build", other_build, kSize, "belongs to another build (source_sha256 differs: sidecar e, this build a)"},
        {"other snapshot size", good, kSize + 1, "holds snapshots of 16 bytes, this build's hold 17"},
        {"one byte short", good.substr(0, good.size() - 1), kSize,
         "is truncated or damaged: 47 bytes after its header are not a whole number of 24-byte records"},
        {"one byte over", good + "x", kSize,
         "is truncated or damaged: 49 bytes after its header are not a whole number of 24-byte records"},
        {"ticks not ascending", ticks_out_of_order, kSize, "is damaged: record 1 has tick 256 after tick 256"},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/case.snapshots";
        write_file(path, c.bytes);
        std::vector<uint8_t> snapshot;
        std::string problem;
        // Tick 256 is the first record of the undamaged file, so a refusal comes from the damage
        // and not from an absent tick. In the out-of-order case the wanted record itself is
        // intact, yet the file is still refused.
        EXPECT_EQ(sidecar_read_snapshot(path.c_str(), identity, c.size, 256, &snapshot, &problem),
                  SidecarRead::kRefused)
            << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
    }
    std::vector<uint8_t> snapshot;
    std::string problem;
    EXPECT_EQ(sidecar_read_snapshot(dir.c_str(), identity, kSize, 256, &snapshot, &problem), SidecarRead::kRefused);
    EXPECT_EQ(problem, "is not a regular file");
}

TEST(StateSidecar, AWriterThatFailsLeavesNothing) {
    const TempDir temp("kelvra_sidecar_test");
    const std::string& dir = temp.path();
    const ReplayBuildIdentity id = identity_with_source("a");
    // The first record is accepted and the second, going back from 512 to 256, is not, so the
    // failure comes with a writer already in use.
    EXPECT_FALSE(write_sidecar(dir + "/backwards.snapshots", sidecar_identity_text(&id), {512, 256}));
    std::string error;
    SidecarWriter* w = sidecar_writer_open((dir + "/dropped.snapshots").c_str(), sidecar_identity_text(&id), kSize, &error);
    ASSERT_NE(w, nullptr) << error;
    EXPECT_TRUE(sidecar_writer_add(w, 256, snapshot_of(1).data()));
    sidecar_writer_discard(w);
    // One count covers both failures above: the refused record and the writer dropped after a good
    // one.
    EXPECT_EQ(entries_in(dir), 0u);
    EXPECT_EQ(sidecar_writer_open((dir + "/no/such/dir/x").c_str(), sidecar_identity_text(&id), kSize, &error), nullptr);
    EXPECT_EQ(error, "cannot write the sidecar to " + dir + "/no/such/dir/x: No such file or directory");
    // Nothing is written through a link or onto a FIFO.
    const std::string fifo = dir + "/fifo", link = dir + "/link";
    // A blocking open of a FIFO for writing waits for a reader, and none comes here, so a writer
    // that opened it that way would hang rather than fail.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The link's target does not exist. Writing through it would create "elsewhere" in this
    // directory, and the final count of 2 would then be wrong.
    ASSERT_EQ(symlink("elsewhere", link.c_str()), 0);
    EXPECT_EQ(sidecar_writer_open(fifo.c_str(), sidecar_identity_text(&id), kSize, &error), nullptr);
    EXPECT_EQ(error, "cannot write the sidecar to " + fifo + ": Is a FIFO");
    EXPECT_EQ(sidecar_writer_open(link.c_str(), sidecar_identity_text(&id), kSize, &error), nullptr);
    EXPECT_EQ(error, "cannot write the sidecar to " + link + ": Is a symbolic link");
    EXPECT_EQ(entries_in(dir), 2u);
}

// The report over a small layout: two f32 scalars.
TEST(DivergenceReport, NamesSlotsOnlyFromASidecarOfThisRecording) {
    // The first entry covers bytes 0 to 3 and the second covers three 4-byte elements from byte 4
    // to 15, which together fill the 16 bytes of kSize.
    const StateLayoutEntry entries[] = {
        {"scalar", "app.sim.a", "", "f32", 0, 1, 4},
        {"collection", "app.sim.cx", "", "f32", 4, 3, 4},
    };
    const StateLayout layout{kSize, entries, 2};
    const ReplayBuildIdentity id = identity_with_source("a");
    const TempDir temp("kelvra_sidecar_test");
    const std::string& dir = temp.path();
    const std::string path = dir + "/r.snapshots";
    // Recorded: every byte 1 at tick 256; replayed: cx[2] is 1300.25.
    ASSERT_TRUE(write_sidecar(path, sidecar_identity_text(&id), {256}));
    std::vector<uint8_t> recorded = snapshot_of(1), replayed = snapshot_of(1);
    const float changed = 1300.25f;
    // Byte 12 is 4 + 2 * 4, the start of cx[2]. The other three slots stay equal, so the report
    // counts one difference.
    std::memcpy(replayed.data() + 12, &changed, 4);
    ReplayContext digest_context{};
    digest_context.layout = &layout;
    char recorded_digest[65];
    // The digest is taken from the recorded bytes, not the replayed ones, because the report
    // compares it with the snapshot stored in the sidecar.
    ASSERT_EQ(replay_state_digest(&digest_context, recorded.data(), recorded_digest), 0);
    replay_digest_release(&digest_context);

    // 0x01010101 as a float is 2.36942783e-38.
    const std::vector<std::string> named =
        replay_divergence_report(path.c_str(), &id, &layout, 256, recorded_digest, replayed.data());
    EXPECT_EQ(named, (std::vector<std::string>{
                         "Kelvra replay diverging slots: tick=256 differing=1 shown=1 sidecar=" + path,
                         "Kelvra replay diverging slot app.sim.cx[2]: recorded 2.36942783e-38, replayed 1300.25"}));

    // This has the 64-character length of a real digest, so the refusal is about its value and not
    // its form. The build identity still matches, which shows that identity alone does not tie a
    // sidecar to a recording.
    const std::string other_digest(64, 'f');
    const std::vector<std::string> other =
        replay_divergence_report(path.c_str(), &id, &layout, 256, other_digest.c_str(), replayed.data());
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0], "Kelvra replay sidecar refused: " + path +
                            " does not belong to this recording: its snapshot for tick 256 does not have the recorded "
                            "digest " + other_digest);

    const std::string absent = dir + "/absent.snapshots";
    const std::vector<std::string> missing =
        replay_divergence_report(absent.c_str(), &id, &layout, 256, recorded_digest, replayed.data());
    ASSERT_EQ(missing.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the wording after "record" free.
    EXPECT_EQ(missing[0].rfind("Kelvra replay diverging slots unknown: no state sidecar at " + absent + "; record", 0), 0u)
        << missing[0];
    // The suffix goes after the whole file name, and the .json extension stays.
    EXPECT_EQ(sidecar_path_beside("/x/s.json"), "/x/s.json.snapshots");
}

}  // namespace
