// Opening a replay file: parse it and check every member against the format
// and against this build's identity before the guest runs a single tick.
// The first failure ends the opening and is left in the receipt.
#include <cstdlib>
#include <cstring>

#include "replay_context.h"
#include "replay_json_checks.h"
#include "replay_report.h"
#include "sha256.h"
#include "state_layout_check.h"

namespace {

constexpr size_t kMaxReplayBytes = 268435456;
constexpr double kMaxU32 = 4294967295.0;
constexpr double kMinI32 = -2147483648.0;
constexpr double kMaxI32 = 2147483647.0;
constexpr int64_t kMaxTicks = 1000000;
constexpr size_t kMaxDescriptors = 4096;
constexpr size_t kMaxChanges = 8192;
constexpr size_t kMaxCheckpoints = 4096;
constexpr size_t kMaxInitialValues = 1000000;
constexpr uint64_t kCheckpointInterval = 256;

constexpr const char* kRootMembers[] = {"schema_version", "identity",    "initial_state", "initial_input",
                                        "total_ticks",    "segments",    "checkpoints",   "final_state"};
constexpr const char* kIdentityMembers[] = {"compatibility", "producer"};
constexpr const char* kCompatibilityMembers[] = {
    "kelvra_version", "release_id",       "source_sha256",      "state_layout_sha256", "compiler_layout_sha256",
    "host_schema_version", "host_i32_count", "host_f32_count",  "input_usage_sha256",  "tick_rate_hz",
    "hash_scope",     "determinism_profile", "observed_i32",     "observed_f32"};
constexpr const char* kCompatibilityOptional[] = {"asset_manifest_sha256", "controller_schema_version"};
constexpr const char* kDescriptorMembers[] = {"slot", "index", "path", "family"};
constexpr const char* kProducerMembers[] = {"target", "runtime_sha256"};
constexpr const char* kInitialStateMembers[] = {"values", "state_sha256"};
constexpr const char* kInitialInputMembers[] = {"i32_values", "f32_bits"};
constexpr const char* kSegmentMembers[] = {"tick_gap", "run_ticks", "i32_changes", "f32_changes"};
constexpr const char* kI32ChangeMembers[] = {"slot", "value"};
constexpr const char* kF32ChangeMembers[] = {"slot", "bits"};
constexpr const char* kCheckpointMembers[] = {"tick", "state_sha256"};

bool g_parser_out_of_memory = false;

void* watched_malloc(size_t size) {
    void* p = std::malloc(size);
    if (p == nullptr) g_parser_out_of_memory = true;
    return p;
}

void watched_free(void* p) { std::free(p); }

size_t array_size(const cJSON* array) { return static_cast<size_t>(cJSON_GetArraySize(array)); }

bool only_whitespace(const char* from, const char* to) {
    for (; from < to; ++from) {
        if (*from != ' ' && *from != '\t' && *from != '\r' && *from != '\n') return false;
    }
    return true;
}

// The fields of `compatibility` as read from the file.
struct Compatibility {
    const char* texts[8];  // kelvra_version, release_id, source, state layout, compiler layout,
                           // input usage, hash_scope, determinism_profile
    int64_t host_schema_version, host_i32_count, host_f32_count, tick_rate_hz;
    const char* asset_manifest_sha256;  // null for none
    int64_t controller_schema_version;  // 0 for none
    const cJSON* observed[2];
};

bool read_compatibility(ReplayContext* c, const cJSON* compat, Compatibility* out) {
    if (!check_object(c, compat, {kCompatibilityMembers, std::size(kCompatibilityMembers), kCompatibilityOptional,
                                  std::size(kCompatibilityOptional)})) {
        return false;
    }
    // Both texts are examined before failing; when both fail the later report stands.
    out->texts[0] = check_text(c, compat, "kelvra_version");
    out->texts[1] = check_text(c, compat, "release_id");
    if (!out->texts[0] || !out->texts[1]) return false;
    if (!(out->texts[2] = check_digest(c, compat, "source_sha256"))) return false;
    if (!(out->texts[3] = check_digest(c, compat, "state_layout_sha256"))) return false;
    if (!(out->texts[4] = check_digest(c, compat, "compiler_layout_sha256"))) return false;
    if (!(out->texts[5] = check_digest(c, compat, "input_usage_sha256"))) return false;
    if (!check_integer(c, compat, "host_schema_version", 1, kMaxU32, &out->host_schema_version) ||
        !check_integer(c, compat, "host_i32_count", 1, 4096, &out->host_i32_count) ||
        !check_integer(c, compat, "host_f32_count", 1, 4096, &out->host_f32_count) ||
        !check_integer(c, compat, "tick_rate_hz", 1, kMaxU32, &out->tick_rate_hz)) {
        return false;
    }
    out->texts[6] = check_text(c, compat, "hash_scope");
    out->texts[7] = check_text(c, compat, "determinism_profile");
    if (!out->texts[6] || !out->texts[7]) return false;

    out->asset_manifest_sha256 = nullptr;
    const cJSON* asset = member(compat, "asset_manifest_sha256");
    if (asset != nullptr && !cJSON_IsNull(asset)) {
        if (!cJSON_IsString(asset) || !is_sha256_hex(asset->valuestring)) {
            replay_fail(c, -2, "invalid_hash", "replay optional field '%s' is not lowercase 64-hex or null",
                        "asset_manifest_sha256");
            return false;
        }
        out->asset_manifest_sha256 = asset->valuestring;
    }
    out->controller_schema_version = 0;
    const cJSON* controller = member(compat, "controller_schema_version");
    if (controller != nullptr && !cJSON_IsNull(controller) &&
        !check_integer(c, compat, "controller_schema_version", 1, kMaxU32, &out->controller_schema_version)) {
        return false;
    }
    if (std::strcmp(out->texts[6], "simulation_after_tick") != 0) {
        replay_fail(c, -2, "invalid_hash_scope", "replay hash_scope must be simulation_after_tick");
        return false;
    }
    out->observed[0] = member(compat, "observed_i32");
    out->observed[1] = member(compat, "observed_f32");
    return true;
}

bool check_descriptor_list(ReplayContext* c, const cJSON* list, const char* name, int64_t lane_count,
                           const ReplayInputDescriptor* build, size_t build_count) {
    if (!cJSON_IsArray(list) || array_size(list) > kMaxDescriptors) {
        replay_fail(c, -2, "invalid_descriptor", "replay descriptor '%s' is not bounded", name);
        return false;
    }
    if (array_size(list) != build_count) {
        replay_fail(c, -6, "identity_mismatch", "replay descriptor '%s' count differs from packaged identity", name);
        return false;
    }
    int64_t previous_index = -1;
    size_t i = 0;
    for (const cJSON* entry = list->child; entry != nullptr; entry = entry->next, ++i) {
        int64_t slot = 0, index = 0;
        if (!check_object(c, entry, members(kDescriptorMembers)) || !check_integer(c, entry, "slot", 0, 4095, &slot) ||
            !check_integer(c, entry, "index", 0, static_cast<double>(lane_count - 1), &index)) {
            return false;
        }
        const char* path = check_text(c, entry, "path");
        const char* family = path ? check_text(c, entry, "family") : nullptr;
        if (!path || !family) return false;
        if (slot != static_cast<int64_t>(i) || index <= previous_index) {
            replay_fail(c, -2, "noncanonical_descriptor", "replay descriptor '%s' is not sorted and canonical", name);
            return false;
        }
        previous_index = index;
        const ReplayInputDescriptor& b = build[i];
        if (b.slot != slot || b.index != index || std::strcmp(b.path, path) != 0 ||
            std::strcmp(b.family, family) != 0) {
            replay_fail(c, -6, "identity_mismatch", "replay descriptor '%s' differs from packaged identity", name);
            return false;
        }
    }
    return true;
}

bool compare_identity(ReplayContext* c, const Compatibility& file, const ReplayBuildIdentity& build) {
    const char* build_texts[8] = {build.kelvra_version,       build.release_id,          build.source_sha256,
                                  build.state_layout_sha256,  build.compiler_layout_sha256, build.input_usage_sha256,
                                  build.hash_scope,           build.determinism_profile};
    for (size_t field = 0; field < 8; ++field) {
        if (build_texts[field] == nullptr || std::strcmp(build_texts[field], file.texts[field]) != 0) {
            replay_fail(c, -6, "identity_mismatch", "portable replay compatibility differs at field %zu", field);
            return false;
        }
    }
    const char* package = build.asset_manifest_sha256;
    const char* recording = file.asset_manifest_sha256;
    if ((package == nullptr) != (recording == nullptr) ||
        (package != nullptr && std::strcmp(package, recording) != 0)) {
        replay_fail(c, -6, "identity_mismatch", "portable replay asset identity differs (package %.64s, recording %.64s)",
                    package ? package : "null", recording ? recording : "null");
        return false;
    }
    if (file.controller_schema_version != build.controller_schema_version) {
        replay_fail(c, -6, "identity_mismatch", "portable replay controller schema differs");
        return false;
    }
    if (file.host_schema_version != build.host_schema_version || file.host_i32_count != build.host_i32_count ||
        file.host_f32_count != build.host_f32_count || file.tick_rate_hz != build.tick_rate_hz ||
        array_size(file.observed[0]) != build.observed_i32_count ||
        array_size(file.observed[1]) != build.observed_f32_count) {
        replay_fail(c, -6, "identity_mismatch", "portable replay host dimensions differ");
        return false;
    }
    return true;
}

// Recomputes the input-usage digest from the lists as written in the file.
bool check_input_usage(ReplayContext* c, const Compatibility& file) {
    size_t counts[2] = {array_size(file.observed[0]), array_size(file.observed[1])};
    ReplayInputDescriptor* lists[2] = {
        static_cast<ReplayInputDescriptor*>(std::calloc(counts[0] + 1, sizeof(ReplayInputDescriptor))),
        static_cast<ReplayInputDescriptor*>(std::calloc(counts[1] + 1, sizeof(ReplayInputDescriptor)))};
    bool ok = lists[0] != nullptr && lists[1] != nullptr;
    if (!ok) replay_fail(c, -3, "allocation_failed", "replay input allocation failed");
    for (int l = 0; ok && l < 2; ++l) {
        size_t i = 0;
        for (const cJSON* e = file.observed[l]->child; e != nullptr; e = e->next, ++i) {
            lists[l][i].slot = static_cast<uint32_t>(member(e, "slot")->valuedouble);
            lists[l][i].index = static_cast<uint32_t>(member(e, "index")->valuedouble);
            lists[l][i].path = member(e, "path")->valuestring;
            lists[l][i].family = member(e, "family")->valuestring;
        }
    }
    if (ok) {
        char digest[65];
        replay_input_usage_digest(lists[0], counts[0], lists[1], counts[1], digest);
        if (std::strcmp(digest, file.texts[5]) != 0) {
            replay_fail(c, -2, "invalid_input_usage_hash", "replay input_usage_sha256 does not match descriptors: got %s",
                        digest);
            ok = false;
        }
    }
    std::free(lists[0]);
    std::free(lists[1]);
    return ok;
}

bool read_initial_input(ReplayContext* c, const cJSON* input) {
    if (!check_object(c, input, members(kInitialInputMembers))) return false;
    const cJSON* i32_values = member(input, "i32_values");
    const cJSON* f32_bits = member(input, "f32_bits");
    if (!cJSON_IsArray(i32_values) || !cJSON_IsArray(f32_bits) || array_size(i32_values) > kMaxDescriptors ||
        array_size(f32_bits) > kMaxDescriptors || array_size(i32_values) != c->i32_slot_count ||
        array_size(f32_bits) != c->f32_slot_count) {
        replay_fail(c, -2, "input_dimensions", "replay initial_input lengths do not match observed descriptors");
        return false;
    }
    c->i32_values = static_cast<int32_t*>(std::calloc(c->i32_slot_count + 1, sizeof(int32_t)));
    if (c->i32_values == nullptr) {
        replay_fail(c, -3, "allocation_failed", "replay i32 baseline allocation failed");
        return false;
    }
    c->f32_bits = static_cast<uint32_t*>(std::calloc(c->f32_slot_count + 1, sizeof(uint32_t)));
    c->i32_lanes = static_cast<int32_t*>(std::calloc(c->i32_lane_count, sizeof(int32_t)));
    c->f32_lanes = static_cast<uint32_t*>(std::calloc(c->f32_lane_count, sizeof(uint32_t)));
    if (c->f32_bits == nullptr || c->i32_lanes == nullptr || c->f32_lanes == nullptr) {
        replay_fail(c, -3, "allocation_failed", "replay f32 baseline allocation failed");
        return false;
    }
    return true;
}

// The lane records the current slot values make: zero, then each observed
// slot's value in its lane.
void fill_lane_records(ReplayContext* c) {
    for (size_t s = 0; s < c->i32_slot_count; ++s) c->i32_lanes[c->identity->observed_i32[s].index] = c->i32_values[s];
    for (size_t s = 0; s < c->f32_slot_count; ++s) c->f32_lanes[c->identity->observed_f32[s].index] = c->f32_bits[s];
}

// Loads the lane values of initial_input (checked by read_initial_input's
// caller the first time, trusted afterwards).
bool load_initial_lanes(ReplayContext* c, const cJSON* input, bool check) {
    size_t i = 0;
    for (const cJSON* v = member(input, "i32_values")->child; v != nullptr; v = v->next, ++i) {
        int64_t value = 0;
        if (!integral_within(v, kMinI32, kMaxI32, &value) && check) {
            replay_fail(c, -2, "invalid_input", "replay i32 baseline contains a non-i32 value");
            return false;
        }
        c->i32_values[i] = static_cast<int32_t>(value);
    }
    i = 0;
    for (const cJSON* v = member(input, "f32_bits")->child; v != nullptr; v = v->next, ++i) {
        int64_t bits = 0;
        if (!integral_within(v, 0, kMaxU32, &bits) && check) {
            replay_fail(c, -2, "invalid_input", "replay f32 baseline contains invalid bits");
            return false;
        }
        c->f32_bits[i] = static_cast<uint32_t>(bits);
    }
    return true;
}

bool check_changes(ReplayContext* c, const cJSON* changes, size_t s, bool is_i32) {
    const size_t slot_count = is_i32 ? c->i32_slot_count : c->f32_slot_count;
    if (array_size(changes) > kMaxChanges) {
        replay_fail(c, -3, "changes_too_large", "replay segment %zu changes are not bounded", s);
        return false;
    }
    if (array_size(changes) > 0 && slot_count == 0) {
        replay_fail(c, -2, "input_dimensions", "replay segment %zu contains changes for an empty input lane", s);
        return false;
    }
    int64_t previous_slot = -1;
    for (const cJSON* change = changes->child; change != nullptr; change = change->next) {
        int64_t slot = 0;
        if (!check_object(c, change, is_i32 ? members(kI32ChangeMembers) : members(kF32ChangeMembers)) ||
            !check_integer(c, change, "slot", 0, static_cast<double>(slot_count) - 1, &slot)) {
            return false;
        }
        if (slot <= previous_slot) {
            replay_fail(c, -2, "noncanonical_change", "replay segment %zu changes are not sorted and unique", s);
            return false;
        }
        previous_slot = slot;
        int64_t value = 0;
        if (is_i32) {
            if (!integral_within(member(change, "value"), kMinI32, kMaxI32, &value)) {
                replay_fail(c, -2, "invalid_input", "replay i32 change is outside signed 32-bit bounds");
                return false;
            }
            if (c->i32_values[slot] == static_cast<int32_t>(value)) {
                replay_fail(c, -2, "redundant_change", "replay segment %zu contains a redundant i32 change", s);
                return false;
            }
            c->i32_values[slot] = static_cast<int32_t>(value);
        } else {
            if (!check_integer(c, change, "bits", 0, kMaxU32, &value)) return false;
            if (c->f32_bits[slot] == static_cast<uint32_t>(value)) {
                replay_fail(c, -2, "redundant_change", "replay segment %zu contains a redundant f32 change", s);
                return false;
            }
            c->f32_bits[slot] = static_cast<uint32_t>(value);
        }
    }
    return true;
}

bool check_segments(ReplayContext* c, const cJSON* segments) {
    if (!cJSON_IsArray(segments) || array_size(segments) < 1 || array_size(segments) > static_cast<size_t>(kMaxTicks)) {
        replay_fail(c, -2, "invalid_segments", "replay must contain 1..%llu segments",
                    static_cast<unsigned long long>(kMaxTicks));
        return false;
    }
    uint64_t covered = 0;
    size_t s = 0;
    for (const cJSON* segment = segments->child; segment != nullptr; segment = segment->next, ++s) {
        int64_t gap = 0, run = 0;
        if (!check_object(c, segment, members(kSegmentMembers)) ||
            !check_integer(c, segment, "tick_gap", 0, kMaxTicks, &gap) ||
            !check_integer(c, segment, "run_ticks", 1, kMaxTicks, &run)) {
            return false;
        }
        if (s == 0 && gap != 0) {
            replay_fail(c, -2, "segment_coverage", "replay first segment must have tick_gap=0");
            return false;
        }
        const cJSON* i32_changes = member(segment, "i32_changes");
        const cJSON* f32_changes = member(segment, "f32_changes");
        // Both change members must be arrays of at most 8192 entries
        // together; a member of any other kind fails the same way.
        if (!cJSON_IsArray(i32_changes) || !cJSON_IsArray(f32_changes) ||
            array_size(i32_changes) + array_size(f32_changes) > kMaxChanges) {
            replay_fail(c, -3, "changes_too_large", "replay segment %d has too many changes", static_cast<int>(s));
            return false;
        }
        covered += static_cast<uint64_t>(gap + run);
        if (covered > c->total_ticks) {
            replay_fail(c, -3, "segment_coverage", "replay segment %d exceeds total_ticks", static_cast<int>(s));
            return false;
        }
        if (!check_changes(c, i32_changes, s, true) || !check_changes(c, f32_changes, s, false)) return false;
    }
    if (covered != c->total_ticks) {
        replay_fail(c, -2, "segment_coverage", "replay segment coverage ends at %llu, expected %llu",
                    static_cast<unsigned long long>(covered), static_cast<unsigned long long>(c->total_ticks));
        return false;
    }
    return true;
}

bool check_checkpoints(ReplayContext* c, const cJSON* checkpoints, const cJSON* final_state) {
    if (!cJSON_IsArray(checkpoints) || array_size(checkpoints) > kMaxCheckpoints) {
        replay_fail(c, -3, "checkpoints_too_large", "replay checkpoints exceed their bound");
        return false;
    }
    const uint64_t expected = c->total_ticks / kCheckpointInterval;
    if (array_size(checkpoints) != expected) {
        replay_fail(c, -2, "checkpoint_coverage", "replay must contain exactly %llu checkpoints",
                    static_cast<unsigned long long>(expected));
        return false;
    }
    const double last_tick = static_cast<double>(c->total_ticks);
    int position = 0;
    const char* last_digest = nullptr;
    int64_t tick = 0;
    for (const cJSON* cp = checkpoints->child; cp != nullptr; cp = cp->next, ++position) {
        if (!check_object(c, cp, members(kCheckpointMembers)) || !check_integer(c, cp, "tick", 1, last_tick, &tick) ||
            !(last_digest = check_digest(c, cp, "state_sha256"))) {
            return false;
        }
        if (static_cast<uint64_t>(tick) != kCheckpointInterval * static_cast<uint64_t>(position + 1)) {
            replay_fail(c, -2, "checkpoint_coverage", "replay checkpoint %d has a noncanonical tick", position);
            return false;
        }
    }
    int64_t final_tick = 0;
    const char* final_digest = nullptr;
    if (!check_object(c, final_state, members(kCheckpointMembers)) ||
        !check_integer(c, final_state, "tick", 1, last_tick, &final_tick) ||
        !(final_digest = check_digest(c, final_state, "state_sha256"))) {
        return false;
    }
    if (static_cast<uint64_t>(final_tick) != c->total_ticks) {
        replay_fail(c, -2, "checkpoint_coverage", "replay final tick does not equal total_ticks");
        return false;
    }
    if (last_digest != nullptr && static_cast<uint64_t>(tick) == c->total_ticks &&
        std::strcmp(last_digest, final_digest) != 0) {
        replay_fail(c, -2, "checkpoint_coverage", "replay final checkpoint does not match final state");
        return false;
    }
    return true;
}

bool open_document(ReplayContext* c, const uint8_t* bytes, size_t length) {
    const ReplayBuildIdentity& build = *c->identity;
    char text[200];
    if (!state_layout_validate(c->layout, text, sizeof text)) {
        replay_fail(c, -2, "invalid_state_descriptor", "%s", text);
        return false;
    }
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) {
        replay_fail(c, -3, "allocation_failed", "replay input allocation failed");
        return false;
    }
    std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    const char* end = nullptr;
    // The parser's allocations are watched, so that running out of memory is
    // not reported as a malformed document.
    g_parser_out_of_memory = false;
    cJSON_Hooks hooks{watched_malloc, watched_free};
    cJSON_InitHooks(&hooks);
    c->document = cJSON_ParseWithLengthOpts(copy, length + 1, &end, false);
    cJSON_InitHooks(nullptr);
    const bool trailing = c->document != nullptr && !only_whitespace(end, copy + length);
    std::free(copy);
    if (c->document == nullptr && g_parser_out_of_memory) {
        replay_fail(c, -3, "allocation_failed", "replay JSON parser allocation failed");
        return false;
    }
    if (c->document == nullptr) {
        replay_fail(c, -2, "invalid_json", "replay JSON could not be parsed");
        return false;
    }
    if (trailing) {
        replay_fail(c, -2, "invalid_json", "replay JSON contains trailing data");
        return false;
    }

    const cJSON* root = c->document;
    if (!check_object(c, root, members(kRootMembers)) || !check_integer(c, root, "schema_version", 3, 3, nullptr)) {
        return false;
    }
    const cJSON* identity = member(root, "identity");
    if (!check_object(c, identity, members(kIdentityMembers))) return false;
    Compatibility compat{};
    if (!read_compatibility(c, member(identity, "compatibility"), &compat)) return false;
    c->i32_lane_count = static_cast<uint32_t>(compat.host_i32_count);
    c->f32_lane_count = static_cast<uint32_t>(compat.host_f32_count);
    if (!check_descriptor_list(c, compat.observed[0], "observed_i32", compat.host_i32_count, build.observed_i32,
                               build.observed_i32_count) ||
        !check_descriptor_list(c, compat.observed[1], "observed_f32", compat.host_f32_count, build.observed_f32,
                               build.observed_f32_count)) {
        return false;
    }
    c->i32_slot_count = array_size(compat.observed[0]);
    c->f32_slot_count = array_size(compat.observed[1]);
    if (!compare_identity(c, compat, build)) return false;
    const cJSON* producer = member(identity, "producer");
    if (!check_object(c, producer, members(kProducerMembers)) || !check_text(c, producer, "target") ||
        !check_digest(c, producer, "runtime_sha256")) {
        return false;
    }
    if (!check_input_usage(c, compat)) return false;

    const cJSON* initial_state = member(root, "initial_state");
    if (!check_object(c, initial_state, members(kInitialStateMembers)) ||
        !check_digest(c, initial_state, "state_sha256")) {
        return false;
    }
    const cJSON* values = member(initial_state, "values");
    if (!cJSON_IsArray(values) || array_size(values) > kMaxInitialValues) {
        replay_fail(c, -2, "invalid_initial_state", "replay initial state values must be an array of at most %zu entries",
                    kMaxInitialValues);
        return false;
    }
    const cJSON* initial_input = member(root, "initial_input");
    if (!read_initial_input(c, initial_input) || !load_initial_lanes(c, initial_input, true)) return false;
    int64_t total = 0;
    if (!check_integer(c, root, "total_ticks", 1, kMaxTicks, &total)) return false;
    c->total_ticks = static_cast<uint64_t>(total);
    if (!check_segments(c, member(root, "segments"))) return false;
    load_initial_lanes(c, initial_input, false);
    fill_lane_records(c);
    if (!check_checkpoints(c, member(root, "checkpoints"), member(root, "final_state"))) return false;

    c->segment = member(root, "segments")->child;
    c->ticks_before_segment = 0;
    c->segment_applied = false;
    c->next_checkpoint = member(root, "checkpoints")->child;
    c->next_tick = 1;
    c->last_verified_tick = 0;
    c->last_compared_tick = 0;
    c->opened = true;
    c->receipt.status = 0;
    return true;
}

void release(ReplayContext* c) {
    replay_digest_release(c);
    cJSON_Delete(c->document);
    std::free(c->i32_values);
    std::free(c->f32_bits);
    std::free(c->i32_lanes);
    std::free(c->f32_lanes);
}

}  // namespace

void replay_reset(ReplayContext* context) { *context = ReplayContext{}; }

int32_t replay_open(ReplayContext* context, const uint8_t* bytes, size_t length, const ReplayBuildIdentity* identity,
                    const StateLayout* layout) {
    if (context == nullptr || bytes == nullptr || identity == nullptr || layout == nullptr || length < 1 ||
        length > kMaxReplayBytes) {
        return -1;
    }
    context->identity = identity;
    context->layout = layout;
    if (open_document(context, bytes, length)) return 0;
    const ReplayReceipt receipt = context->receipt;
    release(context);
    *context = ReplayContext{};
    context->receipt = receipt;
    return receipt.status != 0 ? receipt.status : -2;
}

void replay_close(ReplayContext* context) {
    if (context == nullptr) return;
    release(context);
    *context = ReplayContext{};
}

ReplayReceipt replay_receipt_of(const ReplayContext* context) { return context->receipt; }
