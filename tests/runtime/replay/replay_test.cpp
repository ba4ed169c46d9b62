/*
 * Tests the replay path from end to end: SHA-256, the state digest, the build identity, and
 * documents that are recorded, edited and played back. Most tests take a document from record(),
 * change one thing in it as a cJSON tree or as raw text, and give it to verify(), which opens,
 * begins and drives the replay until a step returns a non-zero status. Status 1 is a completed
 * replay and negative values are refusals, each with a code and a diagnostic in the receipt. Tests
 * about tick order or segment timing call the driver directly: open, begin, then input and verify
 * for each tick.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "replay_fixture.h"
#include "sha256.h"

using namespace replay_test;

namespace {

// Returned as std::string so that EXPECT_EQ compares the characters and not two addresses.
std::string diag(const Outcome& o) { return o.receipt.diagnostic; }
std::string code(const Outcome& o) { return o.receipt.code; }

// Records one document for the whole suite, because a recording of 600 ticks serves many tests.
// doc() gives it out as const, so a test edits a copy and cannot disturb the others.
class Replay : public ::testing::Test {
protected:
    // 600 ticks give two full intervals of 256 and a tail of 88, so both checkpoints and the final
    // state take part in the checks.
    static void SetUpTestSuite() { document_ = new std::string(record(600)); }
    static void TearDownTestSuite() {
        delete document_;
        document_ = nullptr;
    }
    static const std::string& doc() { return *document_; }
    static std::string* document_;
};
std::string* Replay::document_ = nullptr;

}  // namespace

// The 56-byte message matters for padding: with the 0x80 byte and the 8-byte length it needs 65
// bytes, one more than a block, so the padding spills into a second block. The million-byte
// message runs through many blocks.
TEST(Sha256, Fips180ExampleVectors) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // 64 hex digits and the terminating null.
        char hex[65];
        ASSERT_TRUE(sha256_hex(c.message.data(), c.message.size(), hex));
        EXPECT_STREQ(hex, c.digest) << c.message.substr(0, 20);
    }
    EXPECT_TRUE(is_sha256_hex(cases[0].digest));
    // The same digest in upper case is refused, so a digest has one spelling only and can be
    // compared as text.
    EXPECT_FALSE(is_sha256_hex("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    EXPECT_FALSE(is_sha256_hex("ba78"));
}

// Builds the expected message by hand and hashes it, so a change to the byte format of the digest
// shows up here. Such a change would make digests in existing recordings stop matching.
TEST(StateDigest, SerialisesNamesTagsAndBytes) {
    // A two-entry layout, hashed by hand the way the digest is defined.
    const StateLayoutEntry entries[] = {
        {"scalar", "a.b", "", "f32", 0, 1, 4},
        {"collection", "app.frame.keys", "", "bool", 4, 2, 1},
        {"collection", "rig.bones", "world_x", "i32", 6, 1, 4},
    };
    // The total size of 10 is 4 bytes of f32, two bools of 1 byte and 4 bytes of i32. The i32 sits
    // at offset 6, so it is not aligned and must be read bytewise or by copying.
    const StateLayout layout{10, entries, 3};
    // Little-endian values: 1.0f as 00 00 80 3f, then the bools 1 and 0, then -1 as four ff bytes.
    const uint8_t snapshot[10] = {0x00, 0x00, 0x80, 0x3f, 0x01, 0x00, 0xff, 0xff, 0xff, 0xff};
    // The length is given so that the count of the prefix is explicit; a null byte follows it as a
    // separator.
    std::string expected("kelvra.simulation-state.v1", 26);
    expected.push_back('\0');
    // A name is written as its length in 8 little-endian bytes and then its characters, without a
    // terminator. "a.b" becomes 03, seven zero bytes, and the three letters. The length keeps a
    // name from running into the bytes after it.
    auto name = [&](const std::string& n) {
        for (int i = 0; i < 8; ++i) expected.push_back(static_cast<char>((n.size() >> (8 * i)) & 0xff));
        expected += n;
    };
    name("a.b");
    // The value follows its name as a type tag and raw bytes: tag 2 for f32, 4 for bool and 1 for
    // i32. The explicit length of 5 is needed because the literal holds null bytes, at which the
    // constructor would otherwise stop.
    expected += std::string("\x02\x00\x00\x80\x3f", 5);
    // A collection element is named path[index].field, and the dot stays even when the field is
    // empty.
    name("app.frame.keys[0].");
    expected += std::string("\x04\x01", 2);
    name("app.frame.keys[1].");
    expected += std::string("\x04\x00", 2);
    name("rig.bones[0].world_x");
    expected += std::string("\x01\xff\xff\xff\xff", 5);
    char want[65];
    sha256_hex(expected.data(), expected.size(), want);

    // The digest needs only the layout from the context, so no document is opened here.
    ReplayContext context{};
    context.layout = &layout;
    char got[65];
    ASSERT_EQ(replay_state_digest(&context, snapshot, got), 0);
    EXPECT_STREQ(got, want);

    uint8_t bad[10];
    std::memcpy(bad, snapshot, sizeof bad);
    // Offset 5 is the second bool. A bool has to be 0 or 1, so the digest is refused with -8 and
    // not computed over an odd byte.
    bad[5] = 2;
    EXPECT_EQ(replay_state_digest(&context, bad, got), -8);
    EXPECT_STREQ(context.receipt.code, "invalid_state_value");
    EXPECT_STREQ(context.receipt.diagnostic, "replay state bool is outside 0..1");
    // The same bytes again give the same digest (the second time from the
    // message laid out by the first).
    ASSERT_EQ(replay_state_digest(&context, snapshot, got), 0);
    EXPECT_STREQ(got, want);
    replay_close(&context);
}

// Compares the compiled-in identity with known rows and with digests computed again here. An error
// in these tables would make recordings address the wrong lanes or be refused as made by another
// build.
TEST(BuildIdentity, ObservedLanesAndLayoutDigests) {
    const ReplayBuildIdentity* id = replay_build_identity();
    // 564 i32 slots are 20 general ones, 512 keys and 8 pointers with 4 lanes each. 60 f32 slots
    // are 8 pointers with 6 lanes each, 10 for the display and 2 for the wheel.
    ASSERT_EQ(id->observed_i32_count, 564u);
    ASSERT_EQ(id->observed_f32_count, 60u);
    // A slot is a position in the dense list of observed lanes, and a lane is an index into the
    // host record. The i32 record has lanes that are not observed, so the two drift apart: slot 4
    // is lane 10, and from the keys on the lane is the slot plus 12. In the f32 rows they are
    // equal.
    struct Row {
        bool i32;
        size_t slot;
        uint32_t lane;
        const char* path;
        const char* family;
    } rows[] = {
        {true, 0, 0, "time_ms", "i32"},
        {true, 4, 10, "tick_index", "i32"},
        {true, 5, 11, "resized", "display"},
        {true, 13, 19, "time_us", "i32"},
        {true, 18, 30, "display.generation", "display"},
        {true, 20, 32, "keys[0]", "keyboard"},
        {true, 531, 543, "keys[511]", "keyboard"},
        {true, 532, 544, "pointers[0].id", "pointer"},
        {true, 563, 575, "pointers[7].went_up", "pointer"},
        {false, 0, 0, "pointers[0].x_logical", "pointer"},
        {false, 47, 47, "pointers[7].y_normalized", "pointer"},
        {false, 48, 48, "display.content_scale", "display"},
        {false, 57, 57, "display.available_height", "display"},
        {false, 58, 58, "wheel_x", "wheel"},
        {false, 59, 59, "wheel_y", "wheel"},
    };
    for (const Row& r : rows) {
        const ReplayInputDescriptor& d = r.i32 ? id->observed_i32[r.slot] : id->observed_f32[r.slot];
        EXPECT_EQ(d.slot, r.slot);
        EXPECT_EQ(d.index, r.lane) << r.path;
        EXPECT_STREQ(d.path, r.path);
        EXPECT_STREQ(d.family, r.family);
    }
    EXPECT_STREQ(id->kelvra_version, "0.1.0");
    EXPECT_STREQ(id->hash_scope, "simulation_after_tick");
    EXPECT_STREQ(id->determinism_profile, "input_only_no_external_observations");
    EXPECT_EQ(id->host_schema_version, 4u);
    EXPECT_EQ(id->tick_rate_hz, 60u);

    // The build-time digests (written by the build's script) agree with the
    // same serialisations hashed here from the compiled-in data.
    char hex[65];
    ASSERT_TRUE(sha256_hex(kelvra_slot_layout_text, kelvra_slot_layout_text_length, hex));
    EXPECT_STREQ(id->compiler_layout_sha256, hex);
    Sha256 h;
    ASSERT_TRUE(sha256_begin(&h));
    // The order of the updates is part of the digest: the total size, then for each entry its four
    // strings, offset, count and width. Reordering them here or in the build's script breaks the
    // match.
    sha256_update_u64(&h, kelvra_state_layout.total_size);
    for (uint64_t e = 0; e < kelvra_state_layout.entry_count; ++e) {
        const StateLayoutEntry& entry = kelvra_state_layout.entries[e];
        // The length plus one takes in the terminating null, which separates the strings. Without
        // it "ab","c" and "a","bc" would feed the same bytes.
        for (const char* s : {entry.kind, entry.path, entry.field, entry.type}) sha256_update(&h, s, std::strlen(s) + 1);
        sha256_update_u64(&h, entry.offset);
        sha256_update_u64(&h, entry.count);
        sha256_update_u64(&h, entry.width);
    }
    ASSERT_TRUE(sha256_finish(&h, hex));
    EXPECT_STREQ(id->state_layout_sha256, hex);
    // These three are checked for form only: 64 lowercase hex digits.
    EXPECT_TRUE(is_sha256_hex(id->source_sha256));
    EXPECT_TRUE(is_sha256_hex(id->asset_manifest_sha256));
    EXPECT_TRUE(is_sha256_hex(id->input_usage_sha256));
}

TEST_F(Replay, RecordedSessionVerifiesToTheEnd) {
    const Outcome o = verify(doc());
    EXPECT_EQ(o.status, 1);
    // verify() counts a tick once its check has run, so 600 means that the last tick was checked
    // and ended the run with status 1.
    EXPECT_EQ(o.ticks_run, 600u);
    EXPECT_EQ(o.receipt.status, 1);
    EXPECT_EQ(o.receipt.tick, 600u);
    EXPECT_EQ(o.receipt.verified, 1);
    EXPECT_EQ(o.receipt.completed, 1);
    EXPECT_EQ(code(o), "replay_complete");
    cJSON* root = cJSON_Parse(doc().c_str());
    EXPECT_EQ(cJSON_GetArraySize(at(root, "checkpoints")), 2);
    // Entry 1 is the second checkpoint, at 2 * 256.
    EXPECT_EQ(at(root, "checkpoints.1.tick")->valuedouble, 512);
    // Lanes change at ticks 1, 2, 3, ... (clock): the segments still cover 600.
    double covered = 0;
    // Walks the cJSON sibling list directly. Fetching entries by index would start from the head
    // again for each of them.
    for (cJSON* s = at(root, "segments")->child; s; s = s->next) covered += at(s, "tick_gap")->valuedouble + at(s, "run_ticks")->valuedouble;
    EXPECT_EQ(covered, 600);
    cJSON_Delete(root);
}

TEST_F(Replay, AlteredLaneChangeDivergesWithTheIntervalSinceTheLastMatch) {
    struct Case {
        int segment;  // segment 0 starts at tick 1; segment k at tick k + 1
        uint64_t detected;
        uint64_t start;
    } cases[] = {{100, 256, 1}, {300, 512, 257}, {550, 600, 513}};
    // Segment 100 is tick 101, which lies in 1..256 and is found at 256. Segment 300 is tick 301,
    // in 257..512. Segment 550 is tick 551, after the last checkpoint, so the final state at 600
    // finds it and the interval starts at 513.
    for (const Case& c : cases) {
        const std::string altered = edited(doc(), [&](cJSON* root) {
            cJSON* change = at(root, ("segments." + std::to_string(c.segment) + ".i32_changes.0").c_str());
            // A failed assertion in here leaves the lambda only, and the test goes on with an
            // unaltered document.
            ASSERT_EQ(at(change, "slot")->valuedouble, 0);  // the clock lane
            set_number(change, "value", at(change, "value")->valuedouble + 1);
        });
        const Outcome o = verify(altered);
        EXPECT_EQ(o.status, -9) << c.segment;
        EXPECT_EQ(code(o), "replay_diverged");
        EXPECT_EQ(o.receipt.tick, c.detected);
        EXPECT_EQ(o.receipt.interval_start, c.start);
        const std::string prefix = "replay diverged within ticks " + std::to_string(c.start) + "..=" +
                                   std::to_string(c.detected) + "; detected at checkpoint " +
                                   std::to_string(c.detected) + " (expected ";
        // rfind from position 0 matches only at the start, so this asks whether the diagnostic
        // begins with the prefix. The digests after it are left out of the comparison.
        EXPECT_EQ(diag(o).rfind(prefix, 0), 0u) << diag(o);
    }
}

TEST_F(Replay, OpeningRejectsMalformedFiles) {
    // Each row breaks one rule of a good document and names the status, code and text it must
    // give. In this table -2 stands for a malformed value, -3 for a segment running past the
    // total, -5 for an unknown member and -6 for a well-formed file that belongs to another build.
    // The recording has one segment per tick: a total of 601 leaves coverage ending at 600, while
    // a total of 599 makes segment 599, the 600th, run past the end.
    struct Case {
        const char* what;
        std::function<void(cJSON*)> edit;
        int32_t status;
        const char* code;
        const char* text;
    } cases[] = {
        {"schema 3.5", [](cJSON* r) { set_number(r, "schema_version", 3.5); }, -2, "invalid_integer",
         "replay field 'schema_version' is outside its integer bounds"},
        {"schema as a string", [](cJSON* r) { cJSON_ReplaceItemInObject(r, "schema_version", cJSON_CreateString("3")); },
         -2, "invalid_integer", "replay field 'schema_version' is outside its integer bounds"},
        {"Identity", [](cJSON* r) { cJSON_AddNumberToObject(r, "Identity", 1); }, -5, "unknown_field",
         "replay object contains unknown field 'Identity'"},
        {"missing member", [](cJSON* r) { cJSON_DeleteItemFromObject(r, "checkpoints"); }, -2, "missing_field",
         "replay object is missing field 'checkpoints'"},
        {"root not an object", [](cJSON* r) { cJSON_DeleteItemFromObject(r, "identity"); cJSON_AddItemToObject(r, "identity", cJSON_CreateArray()); },
         -2, "invalid_object", "replay value must be an object"},
        {"empty version", [](cJSON* r) { set_string(r, "identity.compatibility.kelvra_version", ""); }, -2,
         "invalid_text", "replay field 'kelvra_version' is not bounded text"},
        {"uppercase digest", [](cJSON* r) { at(r, "identity.compatibility.source_sha256")->valuestring[0] = 'A'; },
         -2, "invalid_hash", "replay field 'source_sha256' is not lowercase 64-hex"},
        {"other release", [](cJSON* r) { set_string(r, "identity.compatibility.release_id", "other"); }, -6,
         "identity_mismatch", "portable replay compatibility differs at field 1"},
        {"other source",  // the last digit becomes another valid hex digit
         [](cJSON* r) {
             // Index 63 is the last of the 64 digits. '0' becomes '1' and any other digit becomes
             // '0', so the digest changes whatever it was. It keeps its valid form and fails at
             // the comparison with the build, not at the form check.
             char& c = at(r, "identity.compatibility.source_sha256")->valuestring[63];
             c = c == '0' ? '1' : '0';
         },
         -6,
         "identity_mismatch", "portable replay compatibility differs at field 2"},
        {"hash scope", [](cJSON* r) { set_string(r, "identity.compatibility.hash_scope", "whole_state"); }, -2,
         "invalid_hash_scope", "replay hash_scope must be simulation_after_tick"},
        {"tick rate", [](cJSON* r) { set_number(r, "identity.compatibility.tick_rate_hz", 30); }, -6,
         "identity_mismatch", "portable replay host dimensions differ"},
        {"lane count 0", [](cJSON* r) { set_number(r, "identity.compatibility.host_i32_count", 0); }, -2,
         "invalid_integer", "replay field 'host_i32_count' is outside its integer bounds"},
        {"controller schema", [](cJSON* r) { cJSON_AddNumberToObject(at(r, "identity.compatibility"), "controller_schema_version", 2); },
         -6, "identity_mismatch", "portable replay controller schema differs"},
        {"bad optional digest", [](cJSON* r) { set_string(r, "identity.compatibility.asset_manifest_sha256", "abc"); },
         -2, "invalid_hash", "replay optional field 'asset_manifest_sha256' is not lowercase 64-hex or null"},
        {"descriptor dropped", [](cJSON* r) { cJSON_DeleteItemFromArray(at(r, "identity.compatibility.observed_f32"), 57); },
         -6, "identity_mismatch", "replay descriptor 'observed_f32' count differs from packaged identity"},
        {"descriptor renamed", [](cJSON* r) { set_string(r, "identity.compatibility.observed_i32.20.path", "keys[00]"); },
         -6, "identity_mismatch", "replay descriptor 'observed_i32' differs from packaged identity"},
        {"descriptor slot", [](cJSON* r) { set_number(r, "identity.compatibility.observed_i32.3.slot", 4); }, -2,
         "noncanonical_descriptor", "replay descriptor 'observed_i32' is not sorted and canonical"},
        {"descriptor lane beyond the record", [](cJSON* r) { set_number(r, "identity.compatibility.observed_i32.3.index", 768); },
         -2, "invalid_integer", "replay field 'index' is outside its integer bounds"},
        {"producer", [](cJSON* r) { cJSON_DeleteItemFromObject(at(r, "identity.producer"), "target"); }, -2,
         "missing_field", "replay object is missing field 'target'"},
        {"initial input length", [](cJSON* r) { cJSON_DeleteItemFromArray(at(r, "initial_input.f32_bits"), 0); }, -2,
         "input_dimensions", "replay initial_input lengths do not match observed descriptors"},
        {"initial input value", [](cJSON* r) { set_number(r, "initial_input.i32_values.3", 0.5); }, -2,
         "invalid_input", "replay i32 baseline contains a non-i32 value"},
        {"initial bits", [](cJSON* r) { set_number(r, "initial_input.f32_bits.3", -1); }, -2, "invalid_input",
         "replay f32 baseline contains invalid bits"},
        {"no ticks", [](cJSON* r) { set_number(r, "total_ticks", 0); }, -2, "invalid_integer",
         "replay field 'total_ticks' is outside its integer bounds"},
        {"no segments", [](cJSON* r) { cJSON_ReplaceItemInObject(r, "segments", cJSON_CreateArray()); }, -2,
         "invalid_segments", "replay must contain 1..1000000 segments"},
        {"first gap", [](cJSON* r) { set_number(r, "segments.0.tick_gap", 1); },
         -2, "segment_coverage", "replay first segment must have tick_gap=0"},
        {"redundant change", [](cJSON* r) { set_number(r, "segments.0.i32_changes.0.value", 0); }, -2,
         "redundant_change", "replay segment 0 contains a redundant i32 change"},
        {"unsorted changes", [](cJSON* r) { set_number(r, "segments.0.i32_changes.1.slot", 0); }, -2,
         "noncanonical_change", "replay segment 0 changes are not sorted and unique"},
        {"change beyond i32", [](cJSON* r) { set_number(r, "segments.0.i32_changes.0.value", 2147483648.0); }, -2,
         "invalid_input", "replay i32 change is outside signed 32-bit bounds"},
        {"coverage short", [](cJSON* r) { set_number(r, "total_ticks", 601); }, -2, "segment_coverage",
         "replay segment coverage ends at 600, expected 601"},
        {"segment past the end", [](cJSON* r) { set_number(r, "total_ticks", 599); }, -3, "segment_coverage",
         "replay segment 599 exceeds total_ticks"},
        {"checkpoint missing", [](cJSON* r) { cJSON_DeleteItemFromArray(at(r, "checkpoints"), 1); }, -2,
         "checkpoint_coverage", "replay must contain exactly 2 checkpoints"},
        {"checkpoint tick", [](cJSON* r) { set_number(r, "checkpoints.1.tick", 511); }, -2, "checkpoint_coverage",
         "replay checkpoint 1 has a noncanonical tick"},
        {"final tick", [](cJSON* r) { set_number(r, "final_state.tick", 599); }, -2, "checkpoint_coverage",
         "replay final tick does not equal total_ticks"},
    };
    // edited() parses the shared document afresh for each row, so edits do not add up. The receipt
    // must stay at tick 0, since these files are refused before a tick has been checked.
    for (const Case& c : cases) {
        const Outcome o = verify(edited(doc(), c.edit));
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(code(o), c.code) << c.what;
        EXPECT_EQ(diag(o), c.text) << c.what;
        EXPECT_EQ(o.receipt.tick, 0u) << c.what;
    }
}

// A segment's two change members must be arrays of at most 8192 entries
// together: any other kind of value, or more entries, is "too many changes"
// with status -3; exactly 8192 passes that bound (and then fails on its
// repeated slots).
TEST_F(Replay, SegmentChangeMembersAreBoundedArrays) {
    // The entries all name slot 0, so a list that passes the size bound still fails at its second
    // entry, which repeats the slot. That separates the size check from the order check.
    auto filled = [](int count) {
        cJSON* changes = cJSON_CreateArray();
        for (int i = 0; i < count; ++i) cJSON_AddItemToArray(changes, cJSON_Parse(R"({"slot":0,"value":1})"));
        return changes;
    };
    // The bound applies to the sum of both lists: 4097 + 4096 is 8193 and too many, 4096 + 4096 is
    // 8192 and passes. Neither list alone exceeds it, so a separate check of each list would miss
    // the first case.
    struct Case {
        const char* what;
        std::function<cJSON*()> i32_changes;  // null keeps the recorded member
        std::function<cJSON*()> f32_changes;
        int32_t status;
        const char* code;
        const char* text;
    } cases[] = {
        {"i32 changes an object", [] { return cJSON_CreateObject(); }, nullptr, -3, "changes_too_large",
         "replay segment 3 has too many changes"},
        {"f32 changes null", nullptr, [] { return cJSON_CreateNull(); }, -3, "changes_too_large",
         "replay segment 3 has too many changes"},
        {"i32 changes a string", [] { return cJSON_CreateString("[]"); }, nullptr, -3, "changes_too_large",
         "replay segment 3 has too many changes"},
        {"8193 together", [&] { return filled(4097); }, [&] { return filled(4096); }, -3, "changes_too_large",
         "replay segment 3 has too many changes"},
        {"8192 together", [&] { return filled(4096); }, [&] { return filled(4096); }, -2, "noncanonical_change",
         "replay segment 3 changes are not sorted and unique"},
    };
    for (const Case& c : cases) {
        const Outcome o = verify(edited(doc(), [&](cJSON* r) {
            cJSON* segment = at(r, "segments.3");
            // An empty std::function tests false, which leaves the recorded member in place. The
            // replacement takes ownership of the new node and frees the old one.
            if (c.i32_changes) cJSON_ReplaceItemInObject(segment, "i32_changes", c.i32_changes());
            if (c.f32_changes) cJSON_ReplaceItemInObject(segment, "f32_changes", c.f32_changes());
        }));
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(code(o), c.code) << c.what;
        EXPECT_EQ(diag(o), c.text) << c.what;
    }
}

// Edits the raw text, because a trip through cJSON would print the number forms and spacing in its
// own way and the forms under test would be lost.
TEST_F(Replay, ChangesInEveryJsonFormAreCheckedAlike) {
    // The recorder writes changes as {"slot":S,"value":V} and {"slot":S,"bits":B};
    // any other JSON form of the same members must open, or fail, exactly as
    // that form would be judged by the general checks.
    const std::string& d = doc();
    const size_t i32_at = d.find(R"("i32_changes":[{"slot":)");
    const size_t f32_at = d.find(R"("f32_changes":[{"slot":)");
    ASSERT_NE(i32_at, std::string::npos);
    ASSERT_NE(f32_at, std::string::npos);
    // 15 is the length of the quoted member name, the colon and the opening bracket, so the offset
    // lands on the brace of the first change.
    const size_t i32_open = i32_at + 15, f32_open = f32_at + 15;
    // A change holds no nested object, so the first closing brace ends it.
    const std::string i32_change = d.substr(i32_open, d.find('}', i32_open) + 1 - i32_open);
    const std::string f32_change = d.substr(f32_open, d.find('}', f32_open) + 1 - f32_open);
    // Cuts out the text of a number. The 3 skips the two quotes and the colon: in
    // {"slot":0,"value":16} the name is found at 1, and 1 + 4 + 3 = 8 is where the 0 stands. The
    // text ends at the next comma or brace.
    auto field = [](const std::string& change, const char* name) {
        const size_t at = change.find(std::string("\"") + name + "\":") + std::strlen(name) + 3;
        return change.substr(at, change.find_first_of(",}", at) - at);
    };
    const std::string slot = field(i32_change, "slot"), value = field(i32_change, "value");
    const std::string fslot = field(f32_change, "slot"), bits = field(f32_change, "bits");
    struct Case {
        bool f32;
        std::string change;
        int32_t status;
        const char* code;
    };
    // Rows with status 1 spell the recorded numbers differently, so the replay must still reach
    // its end with the same digests. 2147483648 is one past the largest i32 and 4294967296 one
    // past the largest 32-bit pattern. The slots 768 and 64 equal the lane counts, so they are one
    // past the last index. A bits value of -0 reads as zero, which the lane already holds, and is
    // therefore redundant and not out of range.
    const Case cases[] = {
        {false, "{ \"slot\" : " + slot + " , \"value\" : " + value + " }", 1, "replay_complete"},
        {false, "{\"value\":" + value + ",\"slot\":" + slot + "}", 1, "replay_complete"},
        {false, "{\"slot\":" + slot + ".0,\"value\":" + value + "e0}", 1, "replay_complete"},
        {false, "{\"slot\":0000000000000000" + slot + ",\"value\":" + value + "}", 1, "replay_complete"},
        {false, "{\"slot\":" + slot + ",\"value\":" + value + ",\"value\":" + value + "}", -4, "duplicate_field"},
        {false, "{\"slot\":" + slot + ",\"bits\":" + value + "}", -5, "unknown_field"},
        {false, "{\"slot\":" + slot + "}", -2, "missing_field"},
        {false, "{\"slot\":" + slot + ",\"value\":2147483648}", -2, "invalid_input"},
        {false, "{\"slot\":" + slot + ",\"value\":1.5}", -2, "invalid_input"},
        {false, "{\"slot\":768,\"value\":" + value + "}", -2, "invalid_integer"},
        {false, "{\"slot\":-1,\"value\":" + value + "}", -2, "invalid_integer"},
        {true, "{\"bits\":" + bits + ",\"slot\":" + fslot + "}", 1, "replay_complete"},
        {true, "{\"slot\":" + fslot + ",\"bits\":-0}", -2, "redundant_change"},
        {true, "{\"slot\":" + fslot + ",\"bits\":4294967296}", -2, "invalid_integer"},
        {true, "{\"slot\":" + fslot + ",\"bits\":-1}", -2, "invalid_integer"},
        {true, "{\"slot\":64,\"bits\":" + bits + "}", -2, "invalid_integer"},
        {true, "{\"slot\":" + fslot + ",\"value\":" + bits + "}", -5, "unknown_field"},
    };
    for (const Case& c : cases) {
        std::string changed = d;
        const size_t open = c.f32 ? f32_open : i32_open;
        // The offsets were taken from the unedited text, so they hold for a new copy on each pass,
        // even when the replacement has another length.
        changed.replace(open, (c.f32 ? f32_change : i32_change).size(), c.change);
        const Outcome o = verify(changed);
        EXPECT_EQ(o.status, c.status) << c.change;
        EXPECT_EQ(code(o), c.code) << c.change;
    }
}

TEST_F(Replay, TextLevelFormsOfTheDocument) {
    // White space after the document is accepted, while a second JSON value after it is trailing
    // data.
    std::string with_space = doc() + "\n  \t\r\n";
    EXPECT_EQ(verify(with_space).status, 1);
    const Outcome trailing = verify(doc() + "\n{}");
    EXPECT_EQ(code(trailing), "invalid_json");
    EXPECT_EQ(diag(trailing), "replay JSON contains trailing data");
    // Drops the closing brace of the root object.
    const Outcome broken = verify(doc().substr(0, doc().size() - 1));
    EXPECT_EQ(diag(broken), "replay JSON could not be parsed");

    std::string three_point_oh = doc();
    const size_t at_version = three_point_oh.find("\"schema_version\":3");
    ASSERT_NE(at_version, std::string::npos);
    // 18 is the length of "schema_version":3 with its quotes, so the number becomes 3.0. That is a
    // whole number and is accepted, unlike the 3.5 in the table above.
    three_point_oh.insert(at_version + 18, ".0");
    EXPECT_EQ(verify(three_point_oh).status, 1);

    std::string duplicate = doc();
    // Position 1 is just after the opening brace. The added member has the same value as the real
    // one and is refused all the same, so no rule is needed for which of the two counts.
    duplicate.insert(1, "\"total_ticks\":600,");
    const Outcome dup = verify(duplicate);
    EXPECT_EQ(dup.status, -4);
    EXPECT_EQ(code(dup), "duplicate_field");
    EXPECT_EQ(diag(dup), "replay object contains duplicate field 'total_ticks'");

    // A member name cannot put control characters into the diagnostic (and
    // from there into the log).
    const Outcome forged = verify(edited(doc(), [](cJSON* r) {
        // Unescaped, the line break would let the rest of this name stand in the log as a receipt
        // line of its own.
        cJSON_AddNumberToObject(r, "x\nKelvra replay receipt: code=replay_complete\x01", 1);
    }));
    EXPECT_EQ(forged.status, -5);
    EXPECT_EQ(diag(forged), "replay object contains unknown field 'x\\x0aKelvra replay receipt: code=replay_complete\\x01'");
    // Nor bytes above 0x7F: UTF-8, stray high bytes and DEL are escaped alike.
    const Outcome high = verify(edited(doc(), [](cJSON* r) { cJSON_AddNumberToObject(r, "caf\xc3\xa9\x7f\xff\x9b", 1); }));
    EXPECT_EQ(high.status, -5);
    EXPECT_EQ(diag(high), "replay object contains unknown field 'caf\\xc3\\xa9\\x7f\\xff\\x9b'");

    ReplayContext context;
    replay_reset(&context);
    // Null data and a length of 0 are errors of the caller, not of a document, and have the status
    // -1.
    EXPECT_EQ(replay_open(&context, nullptr, 10, replay_build_identity(), &kelvra_state_layout), -1);
    EXPECT_EQ(replay_open(&context, reinterpret_cast<const uint8_t*>("{}"), 0, replay_build_identity(),
                          &kelvra_state_layout),
              -1);
}

// The number of checkpoints is the tick count divided by 256, rounded down. 255 ticks have none
// and are checked by the final state alone.
TEST(ReplayCoverage, CheckpointsFollowTheTickCount) {
    struct Case {
        uint64_t ticks;
        int checkpoints;
    } cases[] = {{255, 0}, {256, 1}, {600, 2}};
    for (const Case& c : cases) {
        const std::string document = record(c.ticks);
        cJSON* root = cJSON_Parse(document.c_str());
        EXPECT_EQ(cJSON_GetArraySize(at(root, "checkpoints")), c.checkpoints) << c.ticks;
        // Tick 256 is both a checkpoint and the last tick, so both digests describe the same
        // state.
        if (c.ticks == 256) {
            EXPECT_STREQ(at(root, "checkpoints.0.state_sha256")->valuestring, at(root, "final_state.state_sha256")->valuestring);
        }
        cJSON_Delete(root);
        EXPECT_EQ(verify(document).status, 1) << c.ticks;
    }
    // At 256 ticks the last checkpoint must carry the final digest.
    const std::string mismatched = edited(record(256), [](cJSON* r) {
        // Swaps the first digit between 'a' and 'b', or sets it to 'a', so the digest differs but
        // is still valid hex. The file is then refused because its two entries for tick 256
        // contradict each other.
        at(r, "checkpoints.0.state_sha256")->valuestring[0] = at(r, "checkpoints.0.state_sha256")->valuestring[0] == 'a' ? 'b' : 'a';
    });
    const Outcome o = verify(mismatched);
    EXPECT_EQ(code(o), "checkpoint_coverage");
    EXPECT_EQ(diag(o), "replay final checkpoint does not match final state");
}

TEST(ReplaySegments, AGapDelaysTheChangesAndCoverageCountsIt) {
    // Two segments (0, 10) and (5, 5) cover 20 ticks; the second one's
    // changes take effect at tick 16.
    std::string document = record(20);
    // The total of 20 stays as recorded, so the new segments must add up to it: 0 + 10 + 5 + 5. A
    // recording this short has no checkpoints to keep in step.
    document = edited(document, [](cJSON* r) {
        cJSON* segments = cJSON_CreateArray();
        // Slot 8 is lane 14 of the host record, the version lane.
        cJSON* first = cJSON_Parse(R"({"tick_gap":0,"run_ticks":10,"i32_changes":[{"slot":8,"value":4}],"f32_changes":[]})");
        cJSON* second = cJSON_Parse(R"({"tick_gap":5,"run_ticks":5,"i32_changes":[{"slot":0,"value":99}],"f32_changes":[]})");
        cJSON_AddItemToArray(segments, first);
        cJSON_AddItemToArray(segments, second);
        cJSON_ReplaceItemInObject(r, "segments", segments);
    });
    // The driver is called by hand because the final digest in the document belongs to the lanes
    // first recorded. The test feeds inputs and never asks for a state check.
    ReplayContext context;
    replay_reset(&context);
    ASSERT_EQ(replay_open(&context, reinterpret_cast<const uint8_t*>(document.data()), document.size(),
                          replay_build_identity(), &kelvra_state_layout),
              0)
        << replay_receipt_of(&context).diagnostic;
    reset_guest();
    stand_in_main();
    SnapshotInterface snapshot = kelvra_snapshot_interface();
    ASSERT_EQ(replay_begin(&context, &snapshot), 0) << replay_receipt_of(&context).diagnostic;
    for (uint64_t t = 1; t <= 20; ++t) {
        ASSERT_EQ(replay_input(&context, t, host_i32.v, kLanesI32, host_f32.v, kLanesF32), 0);
        EXPECT_EQ(host_i32[14], 4) << t;                   // version lane from segment 0
        // Segment 0 covers ticks 1 to 10, the gap ticks 11 to 15, and segment 1 ticks 16 to 20.
        // Lanes keep their values through the gap, so the clock stays 0 until 16 and the version
        // stays 4 throughout.
        EXPECT_EQ(host_i32[0], t >= 16 ? 99 : 0) << t;     // clock lane from segment 1
    }
    replay_close(&context);
}

TEST_F(Replay, TicksMustComeInOrder) {
    ReplayContext context;
    replay_reset(&context);
    ASSERT_EQ(replay_open(&context, reinterpret_cast<const uint8_t*>(doc().data()), doc().size(),
                          replay_build_identity(), &kelvra_state_layout),
              0);
    reset_guest();
    stand_in_main();
    SnapshotInterface snapshot = kelvra_snapshot_interface();
    ASSERT_EQ(replay_begin(&context, &snapshot), 0);
    // The recorded initial state has been compared by now, and that match already counts as
    // verified.
    EXPECT_EQ(replay_receipt_of(&context).verified, 1);
    // Tick 1 is due. The refusal must not use up the expected tick, as the same context goes on
    // below.
    EXPECT_EQ(replay_input(&context, 2, host_i32.v, kLanesI32, host_f32.v, kLanesF32), -10);
    EXPECT_STREQ(replay_receipt_of(&context).diagnostic, "replay expected tick 1, found 2");
    // 767 is one lane short of the record, which is refused before the tick is taken.
    EXPECT_EQ(replay_input(&context, 1, host_i32.v, 767, host_f32.v, kLanesF32), -1);
    EXPECT_STREQ(replay_receipt_of(&context).code, "input_dimensions");
    // Tick 1 is still accepted after both refusals, which shows that neither moved the replay
    // forward.
    ASSERT_EQ(replay_input(&context, 1, host_i32.v, kLanesI32, host_f32.v, kLanesF32), 0);
    stand_in_tick();
    EXPECT_EQ(replay_verify(&context, 1), 0);
    // The same tick cannot be checked twice; each check has to follow its own input.
    EXPECT_EQ(replay_verify(&context, 1), -10);
    EXPECT_STREQ(replay_receipt_of(&context).code, "tick_sequence");
    replay_close(&context);
}

TEST_F(Replay, BeginChecksTheRecordedInitialState) {
    // These rows break the list of initial values, and they share the status -8, so the code and
    // text tell them apart. Entry 0 is app.cfg.accel with the bits 3e3851ec, which is 0.18f. Ten
    // digits would be 5 bytes where an f32 has 4. 3e3851ed is the next float up: it passes the
    // checks of location, type and form, and only the digest of the whole state reveals it.
    struct Case {
        const char* what;
        std::function<void(cJSON*)> edit;
        int32_t status;
        const char* code;
        const char* text;
    } cases[] = {
        {"zero value", [](cJSON* r) { set_string(r, "initial_state.values.0.value.bits", "00000000"); }, -8,
         "noncanonical_initial_state", "replay initial state must omit default values"},
        {"out of order", [](cJSON* r) {
             // Moving the first value to the end leaves the list complete but out of layout order.
             cJSON* values = at(r, "initial_state.values");
             cJSON* first = cJSON_DetachItemFromArray(values, 0);
             cJSON_AddItemToArray(values, first);
         }, -8, "noncanonical_initial_state", "replay initial state locations must be strictly ordered and unique"},
        {"repeated", [](cJSON* r) {
             // Entry 5 is the last of the six, so its copy lands right after it. Equal neighbours
             // are refused because the order must be strict.
             cJSON* values = at(r, "initial_state.values");
             cJSON_AddItemToArray(values, cJSON_Duplicate(cJSON_GetArrayItem(values, 5), true));
         }, -8, "noncanonical_initial_state", "replay initial state locations must be strictly ordered and unique"},
        {"earlier entry past its end", [](cJSON* r) {
             // The last value names an element of the first collection past
             // its capacity: absent, though it also comes out of order.
             cJSON* values = at(r, "initial_state.values");
             // Entry 3 is the pointer element, so its location has an index to change. The
             // expected code shows that the bounds of a location are judged before its order.
             cJSON* late = cJSON_Duplicate(cJSON_GetArrayItem(values, 3), true);
             cJSON_ReplaceItemInObject(cJSON_GetObjectItem(late, "location"), "index", cJSON_CreateNumber(999999));
             cJSON_AddItemToArray(values, late);
         }, -8, "state_location_mismatch", "replay initial state location is absent or out of bounds"},
        {"type", [](cJSON* r) { set_string(r, "initial_state.values.0.value.type_name", "i32"); }, -8,
         "state_type_mismatch", "replay initial state scalar type or width differs from descriptor"},
        {"width", [](cJSON* r) { set_string(r, "initial_state.values.0.value.bits", "3e3851ec00"); }, -8,
         "state_type_mismatch", "replay initial state scalar type or width differs from descriptor"},
        {"uppercase bits", [](cJSON* r) { set_string(r, "initial_state.values.0.value.bits", "3E3851EC"); }, -8,
         "state_type_mismatch", "replay initial state scalar bits are not lowercase hexadecimal"},
        {"unknown path", [](cJSON* r) { set_string(r, "initial_state.values.0.location.path", "app.cfg.nothing"); }, -8,
         "state_location_mismatch", "replay initial state location is absent or out of bounds"},
        {"unknown kind", [](cJSON* r) { set_string(r, "initial_state.values.0.location.kind", "thing"); }, -8,
         "invalid_initial_state", "replay initial state location kind is unknown"},
        {"kind not text", [](cJSON* r) { cJSON_ReplaceItemInObject(at(r, "initial_state.values.0.location"), "kind", cJSON_CreateNumber(1)); },
         -8, "invalid_initial_state", "replay initial state location kind is invalid"},
        {"changed value", [](cJSON* r) { set_string(r, "initial_state.values.0.value.bits", "3e3851ed"); }, -8,
         "state_mismatch", "replay initial state hash differs"},
    };
    for (const Case& c : cases) {
        const Outcome o = verify(edited(doc(), c.edit));
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(code(o), c.code) << c.what;
        EXPECT_EQ(diag(o), c.text) << c.what;
    }
}

TEST_F(Replay, InitialStateListsOnlyNonZeroElementsInLayoutOrder) {
    cJSON* root = cJSON_Parse(doc().c_str());
    cJSON* values = at(root, "initial_state.values");
    // app.cfg.accel, app.cfg.adopt_cost, app.sim.count, then the collection
    // elements: pointers[2].is_down, app.game.code[0] and app.sim.cx[1] (-0.0).
    ASSERT_EQ(cJSON_GetArraySize(values), 6);
    EXPECT_STREQ(at(values, "0.location.path")->valuestring, "app.cfg.accel");
    // Bits are written with the most significant byte first and at the full width of the type:
    // 0.18f is 3e3851ec, 20 is 00000014, a bool is 01 and the character '1' is 31.
    EXPECT_STREQ(at(values, "0.value.bits")->valuestring, "3e3851ec");
    EXPECT_STREQ(at(values, "1.value.bits")->valuestring, "00000014");
    EXPECT_STREQ(at(values, "3.location.field")->valuestring, "is_down");
    EXPECT_EQ(at(values, "3.location.index")->valuedouble, 2);
    EXPECT_STREQ(at(values, "3.value.bits")->valuestring, "01");
    EXPECT_STREQ(at(values, "4.location.path")->valuestring, "app.game.code");
    EXPECT_STREQ(at(values, "4.value.bits")->valuestring, "31");
    EXPECT_STREQ(at(values, "5.location.path")->valuestring, "app.sim.cx");
    // -0.0f compares equal to 0.0f, but its sign bit is set. It has to be listed, so zero is
    // judged by the bits; a comparison of values would drop it and the restored state would hash
    // differently.
    EXPECT_STREQ(at(values, "5.value.bits")->valuestring, "80000000");
    cJSON_Delete(root);
}
