// Opening a replay file: parse it and check every member against the format
// and against this build's identity before the guest runs a single tick.
// The first failure ends the opening and is left in the receipt.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "replay_context.h"
#include "replay_json_checks.h"
#include "replay_report.h"
#include "sha256.h"
#include "state_layout_check.h"

namespace {

constexpr size_t kMaxReplayBytes = 268435456;
// The 32-bit bounds are doubles because JSON numbers are compared as doubles; all three are exact
// in that type, so the limits themselves are accepted.
constexpr double kMaxU32 = 4294967295.0;
constexpr double kMinI32 = -2147483648.0;
constexpr double kMaxI32 = 2147483647.0;
// Bounds the segment count as well as the ticks, since a segment runs for at least one tick.
constexpr int64_t kMaxTicks = 1000000;
constexpr size_t kMaxDescriptors = 4096;
// Holds for one segment, with its i32 and f32 changes taken together.
constexpr size_t kMaxChanges = 8192;
// Lies above what the tick bound permits: 1000000 ticks at one checkpoint per 256 give 3906.
constexpr size_t kMaxCheckpoints = 4096;
constexpr size_t kMaxInitialValues = 1000000;
constexpr uint64_t kCheckpointInterval = 256;

// The order of these names does not bind the file, whose members may come in any order. It decides
// which missing member is reported first.
constexpr const char* kRootMembers[] = {"schema_version", "identity",    "initial_state", "initial_input",
                                        "total_ticks",    "segments",    "checkpoints",   "final_state"};
constexpr const char* kIdentityMembers[] = {"compatibility", "producer"};
constexpr const char* kCompatibilityMembers[] = {
    "kelvra_version", "release_id",       "source_sha256",      "state_layout_sha256", "compiler_layout_sha256",
    "host_schema_version", "host_i32_count", "host_f32_count",  "input_usage_sha256",  "tick_rate_hz",
    "hash_scope",     "determinism_profile", "observed_i32",     "observed_f32"};
// With the 14 required names these two make 16, which is exactly kReplayMaxMembers. Another name
// in either list needs larger arrays in CheckedObject, because check_object stores allowed names
// without a bound check.
constexpr const char* kCompatibilityOptional[] = {"asset_manifest_sha256", "controller_schema_version"};
constexpr const char* kDescriptorMembers[] = {"slot", "index", "path", "family"};
constexpr const char* kProducerMembers[] = {"target", "runtime_sha256"};
constexpr const char* kInitialStateMembers[] = {"values", "state_sha256"};
constexpr const char* kInitialInputMembers[] = {"i32_values", "f32_bits"};
constexpr const char* kSegmentMembers[] = {"tick_gap", "run_ticks", "i32_changes", "f32_changes"};
constexpr const char* kI32ChangeMembers[] = {"slot", "value"};
constexpr const char* kF32ChangeMembers[] = {"slot", "bits"};
constexpr const char* kCheckpointMembers[] = {"tick", "state_sha256"};

size_t count_of(JsonValue array, size_t limit) { return json_count(array, limit); }

// True for an empty range. A zero byte after the root value is not whitespace here and counts as
// trailing data.
bool only_whitespace(const char* from, const char* to) {
    for (; from < to; ++from) {
        if (*from != ' ' && *from != '\t' && *from != '\r' && *from != '\n') return false;
    }
    return true;
}

// The fields of `compatibility` as read from the file.
struct Compatibility {
    // The order must stay that of build_texts in compare_identity, which compares by position and
    // reports only the number: a mismatch at field 5 means the input usage digest.
    std::string texts[8];  // kelvra_version, release_id, source, state layout, compiler layout,
                           // input usage, hash_scope, determinism_profile
    int64_t host_schema_version, host_i32_count, host_f32_count, tick_rate_hz;
    // False both when the member is missing and when it is null; the two are treated alike.
    bool has_asset_manifest;
    std::string asset_manifest_sha256;
    int64_t controller_schema_version;  // 0 for none
    // Index 0 is the i32 list and index 1 the f32 list. These are positions in the document text,
    // not copies, so they hold only while the caller's bytes do.
    JsonValue observed[2];
    // Filled by check_descriptor_list, not by read_compatibility. compare_identity and
    // check_input_usage may run only after that.
    size_t observed_count[2];
};

// Reads the members and checks their form; comparing them with the build is left to
// check_descriptor_list and compare_identity. The two observed lists are only located here, so
// even their being arrays is still unproven when this returns true.
bool read_compatibility(ReplayContext* c, JsonValue value, Compatibility* out) {
    CheckedObject compat;
    if (!check_object(c, value,
                      {kCompatibilityMembers, std::size(kCompatibilityMembers), kCompatibilityOptional,
                       std::size(kCompatibilityOptional)},
                      &compat)) {
        return false;
    }
    // Both texts are examined before failing; when both fail the later report stands.
    const bool version = check_text(c, member(compat, "kelvra_version"), "kelvra_version", &out->texts[0]);
    const bool release = check_text(c, member(compat, "release_id"), "release_id", &out->texts[1]);
    if (!version || !release) return false;
    if (!check_digest(c, member(compat, "source_sha256"), "source_sha256", &out->texts[2])) return false;
    if (!check_digest(c, member(compat, "state_layout_sha256"), "state_layout_sha256", &out->texts[3])) return false;
    if (!check_digest(c, member(compat, "compiler_layout_sha256"), "compiler_layout_sha256", &out->texts[4])) {
        return false;
    }
    if (!check_digest(c, member(compat, "input_usage_sha256"), "input_usage_sha256", &out->texts[5])) return false;
    // The lower bound of 1 for the lane counts matters later: it keeps lane_count - 1 a valid
    // highest index and the lane record allocations non-empty. With the maximum of 4096 lanes the
    // highest index is 4095.
    if (!check_integer(c, member(compat, "host_schema_version"), "host_schema_version", 1, kMaxU32,
                       &out->host_schema_version) ||
        !check_integer(c, member(compat, "host_i32_count"), "host_i32_count", 1, 4096, &out->host_i32_count) ||
        !check_integer(c, member(compat, "host_f32_count"), "host_f32_count", 1, 4096, &out->host_f32_count) ||
        !check_integer(c, member(compat, "tick_rate_hz"), "tick_rate_hz", 1, kMaxU32, &out->tick_rate_hz)) {
        return false;
    }
    const bool scope = check_text(c, member(compat, "hash_scope"), "hash_scope", &out->texts[6]);
    const bool profile = check_text(c, member(compat, "determinism_profile"), "determinism_profile", &out->texts[7]);
    if (!scope || !profile) return false;

    out->has_asset_manifest = false;
    const JsonValue asset = member(compat, "asset_manifest_sha256");
    // A null is accepted as "no manifest", so it skips the digest check and leaves the flag false.
    if (json_present(asset) && json_kind(asset) != JsonKind::kNull) {
        bool longer = false;
        // The cap of 64 is the digest's own length. A string of 65 hex digits yields its first 64
        // and sets `longer`, which the next test refuses; without that flag the cut text would
        // look like a good digest.
        if (json_kind(asset) == JsonKind::kString && !json_string(asset, &out->asset_manifest_sha256, 64, &longer)) {
            replay_fail(c, kReplayOverBound, "allocation_failed", "replay JSON parser allocation failed");
            return false;
        }
        if (json_kind(asset) != JsonKind::kString || longer || !is_sha256_hex(out->asset_manifest_sha256.c_str())) {
            replay_fail(c, kReplayMalformed, "invalid_hash",
                        "replay optional field '%s' is not lowercase 64-hex or null",
                        "asset_manifest_sha256");
            return false;
        }
        out->has_asset_manifest = true;
    }
    // 0 stands for none and cannot be written in the file, whose lowest accepted number is 1. A
    // missing or null member therefore matches a build whose own version is 0, by plain
    // comparison.
    out->controller_schema_version = 0;
    const JsonValue controller = member(compat, "controller_schema_version");
    if (json_present(controller) && json_kind(controller) != JsonKind::kNull &&
        !check_integer(c, controller, "controller_schema_version", 1, kMaxU32, &out->controller_schema_version)) {
        return false;
    }
    // Tested against the fixed text before the build is consulted, so another scope is reported as
    // a malformed file and not as an identity mismatch.
    if (out->texts[6] != "simulation_after_tick") {
        replay_fail(c, kReplayMalformed, "invalid_hash_scope", "replay hash_scope must be simulation_after_tick");
        return false;
    }
    out->observed[0] = member(compat, "observed_i32");
    out->observed[1] = member(compat, "observed_f32");
    return true;
}

// Walks the file's list and the build's list side by side, checking the form of each entry before
// comparing it. Once it returns true the two lists are equal, which is why later code takes lane
// indexes from the build's identity instead of reading the file again.
bool check_descriptor_list(ReplayContext* c, JsonValue list, const char* name, int64_t lane_count,
                           const ReplayInputDescriptor* build, size_t build_count, size_t* count) {
    *count = count_of(list, kMaxDescriptors);
    if (json_kind(list) != JsonKind::kArray || *count > kMaxDescriptors) {
        replay_fail(c, kReplayMalformed, "invalid_descriptor", "replay descriptor '%s' is not bounded", name);
        return false;
    }
    // Has to come before the loop, which indexes `build` by the position in the file's list and
    // has no other bound.
    if (*count != build_count) {
        replay_fail(c, kReplayIdentityMismatch, "identity_mismatch",
                    "replay descriptor '%s' count differs from packaged identity", name);
        return false;
    }
    // Starts below every valid index so that the first entry may use lane 0.
    int64_t previous_index = -1;
    size_t i = 0;
    std::string path, family;
    for (JsonValue entry = json_first(list); json_present(entry); entry = json_next(entry), ++i) {
        int64_t slot = 0, index = 0;
        CheckedObject d;
        if (!check_object(c, entry, members(kDescriptorMembers), &d) ||
            !check_integer(c, member(d, "slot"), "slot", 0, 4095, &slot) ||
            !check_integer(c, member(d, "index"), "index", 0, static_cast<double>(lane_count - 1), &index) ||
            !check_text(c, member(d, "path"), "path", &path) || !check_text(c, member(d, "family"), "family", &family)) {
            return false;
        }
        // Each slot must equal its position and the lane indexes must rise strictly: indexes 3, 7,
        // 9 pass, while 3, 7, 7 fail at the third entry. So no two slots share a lane, and
        // fill_lane_records writes an observed lane once.
        if (slot != static_cast<int64_t>(i) || index <= previous_index) {
            replay_fail(c, kReplayMalformed, "noncanonical_descriptor",
                        "replay descriptor '%s' is not sorted and canonical", name);
            return false;
        }
        previous_index = index;
        const ReplayInputDescriptor& b = build[i];
        if (b.slot != slot || b.index != index || path != b.path || family != b.family) {
            replay_fail(c, kReplayIdentityMismatch, "identity_mismatch",
                        "replay descriptor '%s' differs from packaged identity", name);
            return false;
        }
    }
    return true;
}

// Compares what the descriptor checks have not compared yet. Since those run earlier, a file from
// another build whose descriptors also differ is reported by its descriptors, not by its version
// or release.
bool compare_identity(ReplayContext* c, const Compatibility& file, const ReplayBuildIdentity& build) {
    const char* build_texts[8] = {build.kelvra_version,       build.release_id,          build.source_sha256,
                                  build.state_layout_sha256,  build.compiler_layout_sha256, build.input_usage_sha256,
                                  build.hash_scope,           build.determinism_profile};
    for (size_t field = 0; field < 8; ++field) {
        // A build text that is null matches nothing, so an incomplete identity refuses every file
        // instead of skipping the field.
        if (build_texts[field] == nullptr || file.texts[field] != build_texts[field]) {
            replay_fail(c, kReplayIdentityMismatch, "identity_mismatch",
                        "portable replay compatibility differs at field %zu", field);
            return false;
        }
    }
    const char* package = build.asset_manifest_sha256;
    const char* recording = file.has_asset_manifest ? file.asset_manifest_sha256.c_str() : nullptr;
    // Passes when both sides have no manifest or both have the same digest. The first half settles
    // the one-sided cases, so strcmp is reached only with two texts.
    if ((package == nullptr) != (recording == nullptr) ||
        (package != nullptr && std::strcmp(package, recording) != 0)) {
        replay_fail(c, kReplayIdentityMismatch, "identity_mismatch",
                    "portable replay asset identity differs (package %.64s, recording %.64s)",
                    package ? package : "null", recording ? recording : "null");
        return false;
    }
    if (file.controller_schema_version != build.controller_schema_version) {
        replay_fail(c, kReplayIdentityMismatch, "identity_mismatch", "portable replay controller schema differs");
        return false;
    }
    if (file.host_schema_version != build.host_schema_version || file.host_i32_count != build.host_i32_count ||
        file.host_f32_count != build.host_f32_count || file.tick_rate_hz != build.tick_rate_hz ||
        file.observed_count[0] != build.observed_i32_count || file.observed_count[1] != build.observed_f32_count) {
        replay_fail(c, kReplayIdentityMismatch, "identity_mismatch", "portable replay host dimensions differ");
        return false;
    }
    return true;
}

// Recomputes the input-usage digest from the lists as written in the file.
bool check_input_usage(ReplayContext* c, const Compatibility& file) {
    std::vector<ReplayInputDescriptor> lists[2];
    std::vector<std::string> texts[2];
    for (int l = 0; l < 2; ++l) {
        // Both vectors get their final size before any pointer is taken. Growing `texts` later
        // would move its strings and leave d.path and d.family pointing at old storage. Descriptor
        // i uses entries 2i and 2i + 1, so descriptor 3 has its path in 6 and its family in 7.
        texts[l].resize(2 * file.observed_count[l]);
        // The spare entry gives data() a real element to point at when the list is empty; the
        // counts handed to the digest leave it out.
        lists[l].resize(file.observed_count[l] + 1);
        size_t i = 0;
        for (JsonValue e = json_first(file.observed[l]); json_present(e); e = json_next(e), ++i) {
            bool longer = false;
            ReplayInputDescriptor& d = lists[l][i];
            // The members are converted without checks because check_descriptor_list has already
            // accepted these same lists. Calling this function first would cast numbers whose
            // range nobody had tested.
            d.slot = static_cast<uint32_t>(json_number(json_member(e, "slot")));
            d.index = static_cast<uint32_t>(json_number(json_member(e, "index")));
            if (!json_string(json_member(e, "path"), &texts[l][2 * i], SIZE_MAX, &longer) ||
                !json_string(json_member(e, "family"), &texts[l][2 * i + 1], SIZE_MAX, &longer)) {
                replay_fail(c, kReplayOverBound, "allocation_failed", "replay input allocation failed");
                return false;
            }
            d.path = texts[l][2 * i].c_str();
            d.family = texts[l][2 * i + 1].c_str();
        }
    }
    char digest[65];
    replay_input_usage_digest(lists[0].data(), file.observed_count[0], lists[1].data(), file.observed_count[1],
                              digest);
    // compare_identity has already matched this text with the build's digest; here it is matched
    // with the descriptors themselves, so a digest that disagrees with its own file is malformed.
    if (file.texts[5] != digest) {
        replay_fail(c, kReplayMalformed, "invalid_input_usage_hash",
                    "replay input_usage_sha256 does not match descriptors: got %s",
                    digest);
        return false;
    }
    return true;
}

// Checks the lengths and allocates the value and lane arrays, but reads no value;
// load_initial_lanes does that and relies on the lengths agreeing here. What is allocated before a
// failure stays in the context, and replay_open releases it.
bool read_initial_input(ReplayContext* c, const CheckedObject& input) {
    const JsonValue i32_values = member(input, "i32_values");
    const JsonValue f32_bits = member(input, "f32_bits");
    if (json_kind(i32_values) != JsonKind::kArray || json_kind(f32_bits) != JsonKind::kArray ||
        count_of(i32_values, kMaxDescriptors) > kMaxDescriptors ||
        count_of(f32_bits, kMaxDescriptors) > kMaxDescriptors ||
        count_of(i32_values, kMaxDescriptors) != c->i32_slot_count ||
        count_of(f32_bits, kMaxDescriptors) != c->f32_slot_count) {
        replay_fail(c, kReplayMalformed, "input_dimensions",
                    "replay initial_input lengths do not match observed descriptors");
        return false;
    }
    // One element more than needed, because calloc may return null for a size of zero. A build
    // with no observed i32 slot would then be reported as out of memory.
    c->i32_values = static_cast<int32_t*>(std::calloc(c->i32_slot_count + 1, sizeof(int32_t)));
    if (c->i32_values == nullptr) {
        replay_fail(c, kReplayOverBound, "allocation_failed", "replay i32 baseline allocation failed");
        return false;
    }
    c->f32_bits = static_cast<uint32_t*>(std::calloc(c->f32_slot_count + 1, sizeof(uint32_t)));
    // The lane counts are at least 1, so no spare element is needed. The zeros from calloc are
    // part of the result: lanes that nobody observes are never written by fill_lane_records.
    c->i32_lanes = static_cast<int32_t*>(std::calloc(c->i32_lane_count, sizeof(int32_t)));
    c->f32_lanes = static_cast<uint32_t*>(std::calloc(c->f32_lane_count, sizeof(uint32_t)));
    if (c->f32_bits == nullptr || c->i32_lanes == nullptr || c->f32_lanes == nullptr) {
        replay_fail(c, kReplayOverBound, "allocation_failed", "replay f32 baseline allocation failed");
        return false;
    }
    return true;
}

// The lane records the current slot values make: zero, then each observed
// slot's value in its lane.
void fill_lane_records(ReplayContext* c) {
    // Slots are dense and lanes are not: if slot 2 has index 40, its value goes to lane 40. The
    // index is below the lane count because check_descriptor_list bounded the file's index and
    // found it equal to the build's.
    for (size_t s = 0; s < c->i32_slot_count; ++s) c->i32_lanes[c->identity->observed_i32[s].index] = c->i32_values[s];
    for (size_t s = 0; s < c->f32_slot_count; ++s) c->f32_lanes[c->identity->observed_f32[s].index] = c->f32_bits[s];
}

// Loads the lane values of initial_input (checked the first time, trusted
// afterwards).
bool load_initial_lanes(ReplayContext* c, const CheckedObject& input, bool check) {
    // Called twice by open_document. The first call gives check_changes the baseline it works
    // from; the second restores that baseline, since checking the segments leaves the arrays at
    // the values of the last one.
    size_t i = 0;
    for (JsonValue v = json_first(member(input, "i32_values")); json_present(v); v = json_next(v), ++i) {
        int64_t value = 0;
        // integral_within stands first because it also produces the value. With `check` in front,
        // the unchecked second call would skip the conversion and load zeros.
        if (!integral_within(v, kMinI32, kMaxI32, &value) && check) {
            replay_fail(c, kReplayMalformed, "invalid_input", "replay i32 baseline contains a non-i32 value");
            return false;
        }
        c->i32_values[i] = static_cast<int32_t>(value);
    }
    i = 0;
    for (JsonValue v = json_first(member(input, "f32_bits")); json_present(v); v = json_next(v), ++i) {
        int64_t bits = 0;
        // The recorded number is the bit pattern of the float, not its value: 1065353216 stands
        // for 1.0f. Every 32-bit pattern is accepted, including those of NaN and infinity.
        if (!integral_within(v, 0, kMaxU32, &bits) && check) {
            replay_fail(c, kReplayMalformed, "invalid_input", "replay f32 baseline contains invalid bits");
            return false;
        }
        c->f32_bits[i] = static_cast<uint32_t>(bits);
    }
    return true;
}

// Room for `more` changes in the context's change list.
bool reserve_changes(ReplayContext* c, size_t* capacity, size_t more) {
    // Asking for no room on an empty list succeeds and leaves `changes` null, which is the final
    // state of a replay without changes.
    if (c->change_count + more <= *capacity) return true;
    // Grows by half so that many small segments do not cause a reallocation each: 1024, then 1536,
    // then 2304. A request beyond that step gets exactly what it needs, so 8192 changes on an
    // empty list allocate 8192.
    size_t next = *capacity < 1024 ? 1024 : *capacity + *capacity / 2;
    if (next < c->change_count + more) next = c->change_count + more;
    // The result is held apart until it is known to be non-null. When realloc fails the old block
    // is still valid and must stay in the context to be freed by release.
    auto* grown = static_cast<ReplayChange*>(std::realloc(c->changes, next * sizeof(ReplayChange)));
    if (grown == nullptr) return false;
    c->changes = grown;
    *capacity = next;
    return true;
}

// A plain integer of up to 15 digits (what the general number checks would
// read for it); *p moves past it.
bool read_plain_integer(const char** p, const char* end, int64_t* out) {
    // The detour through a double loses nothing: the largest 15-digit number, 999999999999999, is
    // below 2^53. A written -0 becomes plain 0.
    double whole = 0.0;
    if (!json_plain_integer(p, end, &whole)) return false;
    *out = static_cast<int64_t>(whole);
    return true;
}

bool read_literal(const char** p, const char* end, const char* literal, size_t length) {
    // The remaining length is tested before memcmp so that it never reads past the text. On a
    // mismatch *p stays where it was.
    if (static_cast<size_t>(end - *p) < length || std::memcmp(*p, literal, length) != 0) return false;
    *p += length;
    return true;
}

// A change written exactly as the recorder writes it, {"slot":S,"value":V}
// (or "bits" for f32), without spaces and with plain integers, is read
// straight from the text: every check the general path makes passes on that
// form. Anything else (and any value out of its bounds) returns false and is
// left to the general checks, which also give the failures. On success
// *change_end is one past the closing brace.
bool read_canonical_change(JsonValue change, bool is_i32, int64_t slot_limit, int64_t* slot, int64_t* value,
                           const char** change_end) {
    // The slot and value outputs may already be written when this returns false. That does no harm
    // in check_changes, whose general path sets both again before using them.
    const char* p = change.at;
    const char* end = change.end;
    if (!read_literal(&p, end, "{\"slot\":", 8) || !read_plain_integer(&p, end, slot)) return false;
    const bool named = is_i32 ? read_literal(&p, end, ",\"value\":", 9) : read_literal(&p, end, ",\"bits\":", 8);
    // The closing brace must follow the digits at once. A value written as 1.0 or 1e3 has another
    // byte there and takes the general path, which accepts it as the integer it is.
    if (!named || !read_plain_integer(&p, end, value) || p >= end || *p != '}') return false;
    if (*slot < 0 || *slot >= slot_limit) return false;
    // These bounds make the later casts to 32 bits exact. The sign matters by lane kind: -1 is a
    // valid i32 value but not a valid f32 bit pattern.
    if (is_i32 ? (*value < INT32_MIN || *value > INT32_MAX) : (*value < 0 || *value > UINT32_MAX)) return false;
    *change_end = p + 1;
    return true;
}

// Checks one change list of segment s by applying it to the current slot values, so each change is
// judged against what all earlier segments left behind. Needs the baseline loaded and room
// reserved in the change list; on success the values stand as they are after this segment.
bool check_changes(ReplayContext* c, JsonValue changes, size_t count, size_t s, bool is_i32) {
    const size_t slot_count = is_i32 ? c->i32_slot_count : c->f32_slot_count;
    if (count > kMaxChanges) {
        replay_fail(c, kReplayOverBound, "changes_too_large", "replay segment %zu changes are not bounded", s);
        return false;
    }
    // Without slots the upper bound for a slot would be -1, and the failure would speak of a slot
    // out of bounds instead of an input that has none.
    if (count > 0 && slot_count == 0) {
        replay_fail(c, kReplayMalformed, "input_dimensions",
                    "replay segment %zu contains changes for an empty input lane", s);
        return false;
    }
    // Starts afresh for each list, so the order is required within one segment's list and not
    // across segments.
    int64_t previous_slot = -1;
    CheckedObject ch;  // of a change in another form than the recorder's
    // The loop has no step of its own, because how the next change is found depends on the form of
    // this one; the last line of the body does it.
    for (JsonValue change = json_first(changes); json_present(change);) {
        int64_t slot = 0;
        int64_t value = 0;
        const char* change_end = nullptr;
        const bool canonical =
            read_canonical_change(change, is_i32, static_cast<int64_t>(slot_count), &slot, &value, &change_end);
        // The general checks run only when the quick form did not match. They fill `ch`, which the
        // value checks below read under the same condition.
        if (!canonical &&
            (!check_object(c, change, is_i32 ? members(kI32ChangeMembers) : members(kF32ChangeMembers), &ch) ||
             !check_integer(c, member(ch, "slot"), "slot", 0, static_cast<double>(slot_count) - 1, &slot))) {
            return false;
        }
        // Slots must rise strictly: 1, 4, 6 passes and 1, 4, 4 fails. A slot therefore changes at
        // most once in a segment, and a set of changes has one accepted order.
        if (slot <= previous_slot) {
            replay_fail(c, kReplayMalformed, "noncanonical_change",
                        "replay segment %zu changes are not sorted and unique", s);
            return false;
        }
        previous_slot = slot;
        if (is_i32) {
            if (!canonical && !integral_within(member(ch, "value"), kMinI32, kMaxI32, &value)) {
                replay_fail(c, kReplayMalformed, "invalid_input", "replay i32 change is outside signed 32-bit bounds");
                return false;
            }
            // Compared with the running value, not with the baseline: from a baseline of 5, a
            // change to 7 passes and a change to 7 in the next segment fails, while going back to
            // 5 there passes.
            if (c->i32_values[slot] == static_cast<int32_t>(value)) {
                replay_fail(c, kReplayMalformed, "redundant_change",
                            "replay segment %zu contains a redundant i32 change", s);
                return false;
            }
            c->i32_values[slot] = static_cast<int32_t>(value);
        } else {
            if (!canonical && !check_integer(c, member(ch, "bits"), "bits", 0, kMaxU32, &value)) return false;
            // Bits are compared, not floats, so 0.0 and -0.0 count as different and a NaN pattern
            // equals itself.
            if (c->f32_bits[slot] == static_cast<uint32_t>(value)) {
                replay_fail(c, kReplayMalformed, "redundant_change",
                            "replay segment %zu contains a redundant f32 change", s);
                return false;
            }
            c->f32_bits[slot] = static_cast<uint32_t>(value);
        }
        // No room is checked here, since check_segments reserved it for both lists beforehand. An
        // i32 value is stored by its bit pattern: -1 becomes 4294967295, and casting back to
        // int32_t restores it.
        c->changes[c->change_count++] = ReplayChange{static_cast<uint32_t>(slot), static_cast<uint32_t>(value)};
        // The quick reader already knows where the change ends, so the walk goes on from there and
        // the same bytes are not skipped over again.
        change = canonical ? json_next_after(change, change_end) : json_next(change);
    }
    return true;
}

// Builds the segment array and the shared change list in one pass, while adding up the ticks
// covered. It needs total_ticks, the slot counts and the loaded baseline, and it leaves the slot
// values at those of the last segment.
bool check_segments(ReplayContext* c, JsonValue segments) {
    const size_t count = count_of(segments, static_cast<size_t>(kMaxTicks));
    if (json_kind(segments) != JsonKind::kArray || count < 1 || count > static_cast<size_t>(kMaxTicks)) {
        replay_fail(c, kReplayMalformed, "invalid_segments", "replay must contain 1..%llu segments",
                    static_cast<unsigned long long>(kMaxTicks));
        return false;
    }
    c->segments = static_cast<ReplaySegment*>(std::calloc(count, sizeof(ReplaySegment)));
    if (c->segments == nullptr) {
        replay_fail(c, kReplayOverBound, "allocation_failed", "replay input allocation failed");
        return false;
    }
    size_t change_capacity = 0;
    uint64_t covered = 0;
    size_t s = 0;
    for (JsonValue segment = json_first(segments); json_present(segment); segment = json_next(segment), ++s) {
        int64_t gap = 0, run = 0;
        CheckedObject seg;
        if (!check_object(c, segment, members(kSegmentMembers), &seg) ||
            !check_integer(c, member(seg, "tick_gap"), "tick_gap", 0, kMaxTicks, &gap) ||
            !check_integer(c, member(seg, "run_ticks"), "run_ticks", 1, kMaxTicks, &run)) {
            return false;
        }
        if (s == 0 && gap != 0) {
            replay_fail(c, kReplayMalformed, "segment_coverage", "replay first segment must have tick_gap=0");
            return false;
        }
        // Both change members must be arrays of at most 8192 entries
        // together; a member of any other kind fails the same way.
        const JsonValue i32_changes = member(seg, "i32_changes");
        const JsonValue f32_changes = member(seg, "f32_changes");
        // Counting stops at 8193, so two huge lists are not walked to their ends and the sum below
        // cannot overflow.
        const size_t i32_count = count_of(i32_changes, kMaxChanges);
        const size_t f32_count = count_of(f32_changes, kMaxChanges);
        if (json_kind(i32_changes) != JsonKind::kArray || json_kind(f32_changes) != JsonKind::kArray ||
            i32_count + f32_count > kMaxChanges) {
            replay_fail(c, kReplayOverBound, "changes_too_large",
                        "replay segment %d has too many changes", static_cast<int>(s));
            return false;
        }
        // Gaps count as covered: segments with gap 0 and run 100, then gap 20 and run 30, cover
        // 150 ticks. One segment adds at most 2000000 and the total is tested after each, so the
        // sum stays small.
        covered += static_cast<uint64_t>(gap + run);
        if (covered > c->total_ticks) {
            replay_fail(c, kReplayOverBound, "segment_coverage",
                        "replay segment %d exceeds total_ticks", static_cast<int>(s));
            return false;
        }
        // Reserves for both lists before either is read, because check_changes appends without
        // testing the capacity.
        if (!reserve_changes(c, &change_capacity, i32_count + f32_count)) {
            replay_fail(c, kReplayOverBound, "allocation_failed", "replay input allocation failed");
            return false;
        }
        // Records where the changes will start before they are appended. It is an index and not a
        // pointer, as a later reserve_changes may move the list.
        c->segments[s] = ReplaySegment{static_cast<uint32_t>(gap), static_cast<uint32_t>(run), c->change_count,
                                       static_cast<uint32_t>(i32_count), static_cast<uint32_t>(f32_count)};
        // The i32 list has to be appended first: a segment stores one start and two counts, so its
        // f32 changes are found at first_change + i32_change_count.
        if (!check_changes(c, i32_changes, i32_count, s, true) || !check_changes(c, f32_changes, f32_count, s, false)) {
            return false;
        }
    }
    c->segment_count = count;
    // Running past the end was refused inside the loop, so what is left to catch here is a file
    // whose segments stop early.
    if (covered != c->total_ticks) {
        replay_fail(c, kReplayMalformed, "segment_coverage", "replay segment coverage ends at %llu, expected %llu",
                    static_cast<unsigned long long>(covered), static_cast<unsigned long long>(c->total_ticks));
        return false;
    }
    return true;
}

bool check_checkpoints(ReplayContext* c, JsonValue checkpoints, JsonValue final_state) {
    const size_t count = count_of(checkpoints, kMaxCheckpoints);
    if (json_kind(checkpoints) != JsonKind::kArray || count > kMaxCheckpoints) {
        replay_fail(c, kReplayOverBound, "checkpoints_too_large", "replay checkpoints exceed their bound");
        return false;
    }
    // The division drops the remainder: 1000 ticks need 3 checkpoints, at 256, 512 and 768, and a
    // replay shorter than 256 ticks needs none.
    const uint64_t expected = c->total_ticks / kCheckpointInterval;
    if (count != expected) {
        replay_fail(c, kReplayMalformed, "checkpoint_coverage", "replay must contain exactly %llu checkpoints",
                    static_cast<unsigned long long>(expected));
        return false;
    }
    // The extra row avoids a request for zero rows, for which calloc may return null without
    // having failed.
    c->checkpoint_digests = static_cast<char(*)[65]>(std::calloc(count + 1, 65));
    if (c->checkpoint_digests == nullptr) {
        replay_fail(c, kReplayOverBound, "allocation_failed", "replay input allocation failed");
        return false;
    }
    const double last_tick = static_cast<double>(c->total_ticks);
    int position = 0;
    // Declared outside the loop because the last checkpoint's tick is needed again for the
    // comparison with the final state. It stays 0 when there are no checkpoints.
    int64_t tick = 0;
    std::string digest;
    for (JsonValue cp = json_first(checkpoints); json_present(cp); cp = json_next(cp), ++position) {
        CheckedObject point;
        if (!check_object(c, cp, members(kCheckpointMembers), &point) ||
            !check_integer(c, member(point, "tick"), "tick", 1, last_tick, &tick) ||
            !check_digest(c, member(point, "state_sha256"), "state_sha256", &digest)) {
            return false;
        }
        // Together with the exact count this fixes every tick: position 2 must be tick 768. The
        // tick is then not stored, since the row number gives it.
        if (static_cast<uint64_t>(tick) != kCheckpointInterval * static_cast<uint64_t>(position + 1)) {
            replay_fail(c, kReplayMalformed, "checkpoint_coverage",
                        "replay checkpoint %d has a noncanonical tick", position);
            return false;
        }
        // 65 bytes are the 64 hex digits that check_digest made sure of and the zero byte after
        // them.
        std::memcpy(c->checkpoint_digests[position], digest.c_str(), 65);
    }
    c->checkpoint_count = count;
    int64_t final_tick = 0;
    std::string final_digest;
    CheckedObject final_point;
    if (!check_object(c, final_state, members(kCheckpointMembers), &final_point) ||
        !check_integer(c, member(final_point, "tick"), "tick", 1, last_tick, &final_tick) ||
        !check_digest(c, member(final_point, "state_sha256"), "state_sha256", &final_digest)) {
        return false;
    }
    if (static_cast<uint64_t>(final_tick) != c->total_ticks) {
        replay_fail(c, kReplayMalformed, "checkpoint_coverage", "replay final tick does not equal total_ticks");
        return false;
    }
    // When total_ticks is a multiple of 256 the last checkpoint and the final state describe the
    // same tick, so their digests must agree. With 512 ticks that is checkpoint 2; with 600 ticks
    // the last one is at 512 and nothing is compared.
    if (count > 0 && static_cast<uint64_t>(tick) == c->total_ticks && final_digest != c->checkpoint_digests[count - 1]) {
        replay_fail(c, kReplayMalformed, "checkpoint_coverage", "replay final checkpoint does not match final state");
        return false;
    }
    std::memcpy(c->final_digest, final_digest.c_str(), 65);
    return true;
}

// Checks the parts in the order they depend on each other, whatever their order in the file: lane
// counts bound the descriptors, descriptors give the slot counts, these size the initial input,
// and that baseline with total_ticks is needed by the segments. On failure the context is left
// partly filled and replay_open cleans it up.
bool open_document(ReplayContext* c, const uint8_t* bytes, size_t length) {
    const ReplayBuildIdentity& build = *c->identity;
    char text[200];
    if (!state_layout_validate(c->layout, text, sizeof text)) {
        replay_fail(c, kReplayMalformed, "invalid_state_descriptor", "%s", text);
        return false;
    }
    // The text is validated as cJSON parses it, then read in place: no tree
    // of the document is built, so opening takes memory for what driving
    // needs (segments, changes, checkpoints) and not for the document.
    const char* document = reinterpret_cast<const char*>(bytes);
    const JsonValidation parsed = json_text_validate(document, length);
    if (parsed.validity == JsonValidity::kOutOfMemory) {
        replay_fail(c, kReplayOverBound, "allocation_failed", "replay JSON parser allocation failed");
        return false;
    }
    if (parsed.validity != JsonValidity::kValid) {
        replay_fail(c, kReplayMalformed, "invalid_json", "replay JSON could not be parsed");
        return false;
    }
    // The validator stops at the end of the root value and accepts what follows, so the rest of
    // the bytes has to be examined here.
    if (!only_whitespace(parsed.value_end, document + length)) {
        replay_fail(c, kReplayMalformed, "invalid_json", "replay JSON contains trailing data");
        return false;
    }

    // The end is that of the root value and not of the file, so walking the members stays inside
    // the validated part.
    const JsonValue root_value{parsed.root, parsed.value_end};
    CheckedObject root;
    // Equal bounds make this a test for exactly version 3. The number itself is not needed, hence
    // the null output.
    if (!check_object(c, root_value, members(kRootMembers), &root) ||
        !check_integer(c, member(root, "schema_version"), "schema_version", 3, 3, nullptr)) {
        return false;
    }
    CheckedObject identity;
    if (!check_object(c, member(root, "identity"), members(kIdentityMembers), &identity)) return false;
    Compatibility compat{};
    if (!read_compatibility(c, member(identity, "compatibility"), &compat)) return false;
    c->i32_lane_count = static_cast<uint32_t>(compat.host_i32_count);
    c->f32_lane_count = static_cast<uint32_t>(compat.host_f32_count);
    // Runs before compare_identity because it fills the observed counts that are compared there.
    if (!check_descriptor_list(c, compat.observed[0], "observed_i32", compat.host_i32_count, build.observed_i32,
                               build.observed_i32_count, &compat.observed_count[0]) ||
        !check_descriptor_list(c, compat.observed[1], "observed_f32", compat.host_f32_count, build.observed_f32,
                               build.observed_f32_count, &compat.observed_count[1])) {
        return false;
    }
    c->i32_slot_count = compat.observed_count[0];
    c->f32_slot_count = compat.observed_count[1];
    if (!compare_identity(c, compat, build)) return false;
    CheckedObject producer;
    std::string scratch;
    // The producer is checked for its form only and not compared with this build, so a recording
    // made on another target is not refused for that. Its texts go to a scratch string and are
    // dropped.
    if (!check_object(c, member(identity, "producer"), members(kProducerMembers), &producer) ||
        !check_text(c, member(producer, "target"), "target", &scratch) ||
        !check_digest(c, member(producer, "runtime_sha256"), "runtime_sha256", &scratch)) {
        return false;
    }
    if (!check_input_usage(c, compat)) return false;

    CheckedObject initial_state;
    if (!check_object(c, member(root, "initial_state"), members(kInitialStateMembers), &initial_state) ||
        !check_digest(c, member(initial_state, "state_sha256"), "state_sha256", &scratch)) {
        return false;
    }
    std::memcpy(c->initial_digest, scratch.c_str(), 65);
    const JsonValue values = member(initial_state, "values");
    if (json_kind(values) != JsonKind::kArray || count_of(values, kMaxInitialValues) > kMaxInitialValues) {
        replay_fail(c, kReplayMalformed, "invalid_initial_state",
                    "replay initial state values must be an array of at most %zu entries",
                    kMaxInitialValues);
        return false;
    }
    // The values are examined when the replay begins: their text is kept
    // until then (the caller's bytes need not outlive the opening).
    const char* values_end = json_value_end(values);
    // The kept text runs from the first byte of the array to its last, brackets included, so it
    // can be read again as a JSON value of its own. The added zero byte is not counted in the
    // length.
    c->initial_values_length = static_cast<size_t>(values_end - values.at);
    c->initial_values = static_cast<char*>(std::malloc(c->initial_values_length + 1));
    if (c->initial_values == nullptr) {
        replay_fail(c, kReplayOverBound, "allocation_failed", "replay input allocation failed");
        return false;
    }
    std::memcpy(c->initial_values, values.at, c->initial_values_length);
    c->initial_values[c->initial_values_length] = '\0';

    CheckedObject initial_input;
    // The order in the chain matters: read_initial_input allocates the arrays that
    // load_initial_lanes fills. Both finish before the segments are checked against them.
    if (!check_object(c, member(root, "initial_input"), members(kInitialInputMembers), &initial_input) ||
        !read_initial_input(c, initial_input) || !load_initial_lanes(c, initial_input, true)) {
        return false;
    }
    int64_t total = 0;
    if (!check_integer(c, member(root, "total_ticks"), "total_ticks", 1, kMaxTicks, &total)) return false;
    c->total_ticks = static_cast<uint64_t>(total);
    if (!check_segments(c, member(root, "segments"))) return false;
    // check_segments has moved the slot values on to the end of the replay. They go back to the
    // baseline here, since driving starts from the first tick; the result is ignored because the
    // same values passed before.
    load_initial_lanes(c, initial_input, false);
    // Must follow the reload above, or the lane records would hold the values of the last segment.
    fill_lane_records(c);
    if (!check_checkpoints(c, member(root, "checkpoints"), member(root, "final_state"))) return false;

    c->segment = 0;
    c->ticks_before_segment = 0;
    c->segment_applied = false;
    c->next_checkpoint = 0;
    // Ticks are numbered from 1, so a last verified or compared tick of 0 means that none has been
    // yet.
    c->next_tick = 1;
    c->last_verified_tick = 0;
    c->last_compared_tick = 0;
    // Set only after every check has passed, so a context that failed on the way is never marked
    // as opened.
    c->opened = true;
    c->receipt.status = 0;
    return true;
}

// Works on a context filled only in part, since free ignores null. The pointers are left as they
// are, so a caller has to overwrite the context right after, as both callers here do.
void release(ReplayContext* c) {
    replay_digest_release(c);
    std::free(c->i32_values);
    std::free(c->f32_bits);
    std::free(c->i32_lanes);
    std::free(c->f32_lanes);
    std::free(c->segments);
    std::free(c->changes);
    std::free(c->checkpoint_digests);
    std::free(c->initial_values);
    std::free(c->diverged_state);
}

}  // namespace

// Releases nothing and only overwrites. It is meant for a context that owns no buffers; one that
// was opened goes through replay_close.
void replay_reset(ReplayContext* context) { *context = ReplayContext{}; }

// Expects a context fresh from replay_reset or replay_close: changes are appended from the current
// change_count, and buffers already held would be overwritten without being freed.
int32_t replay_open(ReplayContext* context, const uint8_t* bytes, size_t length, const ReplayBuildIdentity* identity,
                    const StateLayout* layout) {
    // These refusals leave the context as it was, including its receipt, so the caller has only
    // the status to go by.
    if (context == nullptr || bytes == nullptr || identity == nullptr || layout == nullptr || length < 1 ||
        length > kMaxReplayBytes) {
        return kReplayNotReady;
    }
    // Identity and layout are kept as pointers and not copied, so both must outlive the context.
    // The document bytes need not: what is still wanted of them has been copied when this returns.
    context->identity = identity;
    context->layout = layout;
    if (open_document(context, bytes, length)) return 0;
    // The receipt is copied out before the context is cleared and put back afterwards, so a failed
    // opening holds no memory but can still tell its reason.
    const ReplayReceipt receipt = context->receipt;
    release(context);
    *context = ReplayContext{};
    context->receipt = receipt;
    // A failure must never look like success, so if the receipt carries no failure status the file
    // is reported as malformed.
    return receipt.status != kReplayFine ? receipt.status : kReplayMalformed;
}

// Accepts null. Zeroing after the release turns the freed pointers to null, so a second close does
// not free them again; it also clears the receipt, which must be fetched earlier.
void replay_close(ReplayContext* context) {
    if (context == nullptr) return;
    release(context);
    *context = ReplayContext{};
}

// Returns a copy, which stays usable after the context is closed. Unlike replay_close it does not
// accept null.
ReplayReceipt replay_receipt_of(const ReplayContext* context) { return context->receipt; }
