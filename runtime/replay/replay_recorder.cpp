/*
 * Turns a running simulation into a replay: an initial state, the input lanes that changed at each
 * tick, and state digests to verify against, printed as one JSON document. A recorder is created,
 * started, optionally given a sidecar, then fed one input call and one after-tick call per tick,
 * in that order. Input calls append segments, while after-tick calls capture the state and, at
 * intervals, append checkpoints and sidecar snapshots. The document is built from these at the end
 * and covers the ticks whose state was captured. A failed capture or digest marks the recorder
 * failed for good, whereas a sidecar failure ends the sidecar alone.
 */
#include "replay_recorder.h"

#include "checked_paths.h"

#include <cjson/cJSON.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "replay_report.h"
#include "sha256.h"
#include "state_sidecar.h"

namespace {

// Digest checkpoints and sidecar snapshots share this spacing, so both fall on ticks 256, 512, 768
// and so on.
constexpr uint64_t kCheckpointInterval = 256;

// One lane that differs from the tick before. The type isn't stored: the list that holds the
// change decides how its 32 bits are read.
struct Change {
    // Position in the identity's observed list, not the lane's index in the host arrays.
    uint32_t slot;
    uint32_t value;  // i32 value or f32 bits
};

// Segments are cut where lanes change: each segment starts with its changes
// (tick_gap 0) and runs until the next change.
struct Segment {
    // Ticks count from 1. The length isn't stored; it follows from the next segment's first tick
    // or the end of the recording.
    uint64_t first_tick;
    std::vector<Change> i32_changes;
    std::vector<Change> f32_changes;
};

struct Checkpoint {
    uint64_t tick;
    // 64 hex digits and the terminating zero.
    char digest[65];
};

}  // namespace

// Identity and layout are borrowed and must outlive the recorder; the snapshot interface is
// copied, but its context pointer still refers to the caller's object.
struct ReplayRecorder {
    const ReplayBuildIdentity* identity;
    const StateLayout* layout;
    SnapshotInterface snapshot;
    ReplayContext digest_context;  // carries the layout for digests
    bool started;
    // Nothing clears this once set; from then on input is ignored, after-tick calls return false
    // and no document is made.
    bool failed;
    std::vector<uint8_t> initial_state;
    char initial_digest[65];
    // Latest value of each observed slot, the baseline that the next tick is compared with. It
    // begins at zero, matching the all-zero initial input in the document.
    std::vector<int32_t> i32_values;
    std::vector<uint32_t> f32_bits;
    std::vector<Segment> segments;
    std::vector<Checkpoint> checkpoints;
    std::vector<uint8_t> last_state;  // state after the latest tick
    uint64_t ticks;                   // ticks whose input was recorded
    uint64_t ticks_after;             // ticks whose state was taken
    SidecarWriter* sidecar;           // null without a sidecar, or once it is done
    std::string sidecar_error;        // why the sidecar failed, when it did
};

namespace {

// Sizes the buffer to the layout's total and has the host fill it. A negative result, or a byte
// count other than the full size, counts as failure, since the digests and the initial values read
// the buffer by layout offsets.
bool take_state(ReplayRecorder* r, std::vector<uint8_t>* out) {
    out->assign(static_cast<size_t>(r->layout->total_size), 0);
    const int32_t written = r->snapshot.write(r->snapshot.context, out->data(), out->size());
    return written >= 0 && static_cast<size_t>(written) == out->size();
}

// The state must hold the layout's full size, because the digest call receives no length. The
// context is reused between calls and released in destroy.
bool digest_of(ReplayRecorder* r, const std::vector<uint8_t>& state, char hex[65]) {
    return replay_state_digest(&r->digest_context, state.data(), hex) == 0;
}

// Writes an element as a fixed-width hex number. Elements are read as little-endian, so bytes 2a
// 01 00 00 become "0000012a". The output needs 2 * width + 1 characters.
void hex_bits(const uint8_t* element, uint64_t width, char* out) {
    static const char kHex[] = "0123456789abcdef";
    for (uint64_t b = 0; b < width; ++b) {
        const uint8_t byte = element[width - 1 - b];  // most significant byte first
        out[2 * b] = kHex[byte >> 4];
        out[2 * b + 1] = kHex[byte & 15];
    }
    out[2 * width] = '\0';
}

// Lists the non-zero elements of the initial state; an element left out is therefore zero. The
// test is on raw bytes, so a float negative zero, whose sign bit is set, is still listed.
cJSON* initial_values(const ReplayRecorder* r) {
    cJSON* values = cJSON_CreateArray();
    // Room for 16 digits and the terminator, which limits element width to 8 bytes.
    char bits[17];
    for (uint64_t e = 0; e < r->layout->entry_count; ++e) {
        const StateLayoutEntry& entry = r->layout->entries[e];
        const bool scalar = std::strcmp(entry.kind, "scalar") == 0;
        for (uint64_t i = 0; i < entry.count; ++i) {
            // Elements of an entry lie back to back: with offset 40 and width 4, element 3 starts
            // at byte 52.
            const uint8_t* element = r->initial_state.data() + entry.offset + i * entry.width;
            bool zero = true;
            for (uint64_t b = 0; b < entry.width; ++b) zero = zero && element[b] == 0;
            if (zero) continue;
            cJSON* location = cJSON_CreateObject();
            cJSON_AddStringToObject(location, "kind", entry.kind);
            cJSON_AddStringToObject(location, "path", entry.path);
            // A scalar is located by its path alone; other kinds also need the field and the
            // element index.
            if (!scalar) {
                cJSON_AddStringToObject(location, "field", entry.field);
                cJSON_AddNumberToObject(location, "index", static_cast<double>(i));
            }
            hex_bits(element, entry.width, bits);
            cJSON* value = cJSON_CreateObject();
            cJSON_AddStringToObject(value, "type_name", entry.type);
            cJSON_AddStringToObject(value, "bits", bits);
            cJSON* item = cJSON_CreateObject();
            cJSON_AddItemToObject(item, "location", location);
            cJSON_AddItemToObject(item, "value", value);
            cJSON_AddItemToArray(values, item);
        }
    }
    return values;
}

// Keeps the list's order. Change records refer to lanes by position in it, so a reader needs these
// entries to map a slot back to a host lane.
cJSON* descriptors(const ReplayInputDescriptor* list, size_t count) {
    cJSON* array = cJSON_CreateArray();
    for (size_t i = 0; i < count; ++i) {
        cJSON* d = cJSON_CreateObject();
        cJSON_AddNumberToObject(d, "slot", list[i].slot);
        cJSON_AddNumberToObject(d, "index", list[i].index);
        cJSON_AddStringToObject(d, "path", list[i].path);
        cJSON_AddStringToObject(d, "family", list[i].family);
        cJSON_AddItemToArray(array, d);
    }
    return array;
}

// Writes out the build facts that the recording belongs to. A missing asset manifest is an
// explicit null, while a controller schema version of 0 leaves its key out altogether.
cJSON* compatibility(const ReplayBuildIdentity& id) {
    cJSON* c = cJSON_CreateObject();
    cJSON_AddStringToObject(c, "kelvra_version", id.kelvra_version);
    cJSON_AddStringToObject(c, "release_id", id.release_id);
    cJSON_AddStringToObject(c, "source_sha256", id.source_sha256);
    cJSON_AddStringToObject(c, "state_layout_sha256", id.state_layout_sha256);
    cJSON_AddStringToObject(c, "compiler_layout_sha256", id.compiler_layout_sha256);
    if (id.asset_manifest_sha256 != nullptr) {
        cJSON_AddStringToObject(c, "asset_manifest_sha256", id.asset_manifest_sha256);
    } else {
        cJSON_AddNullToObject(c, "asset_manifest_sha256");
    }
    cJSON_AddNumberToObject(c, "host_schema_version", id.host_schema_version);
    cJSON_AddNumberToObject(c, "host_i32_count", id.host_i32_count);
    cJSON_AddNumberToObject(c, "host_f32_count", id.host_f32_count);
    cJSON_AddStringToObject(c, "input_usage_sha256", id.input_usage_sha256);
    cJSON_AddNumberToObject(c, "tick_rate_hz", id.tick_rate_hz);
    cJSON_AddStringToObject(c, "hash_scope", id.hash_scope);
    cJSON_AddStringToObject(c, "determinism_profile", id.determinism_profile);
    if (id.controller_schema_version != 0) {
        cJSON_AddNumberToObject(c, "controller_schema_version", id.controller_schema_version);
    }
    cJSON_AddItemToObject(c, "observed_i32", descriptors(id.observed_i32, id.observed_i32_count));
    cJSON_AddItemToObject(c, "observed_f32", descriptors(id.observed_f32, id.observed_f32_count));
    return c;
}

// The value name is both the JSON key and the type switch: a name starting with 'v' reads the 32
// bits as signed, others as unsigned. So 0xffffffff under "value" gives -1, and 1.0f under "bits"
// gives 1065353216. A double holds either range exactly.
cJSON* changes(const std::vector<Change>& list, const char* value_name) {
    cJSON* array = cJSON_CreateArray();
    for (const Change& ch : list) {
        cJSON* o = cJSON_CreateObject();
        cJSON_AddNumberToObject(o, "slot", ch.slot);
        const double v = value_name[0] == 'v' ? static_cast<double>(static_cast<int32_t>(ch.value))
                                              : static_cast<double>(ch.value);
        cJSON_AddNumberToObject(o, value_name, v);
        cJSON_AddItemToArray(array, o);
    }
    return array;
}

// Shared by the checkpoints and the final state. The tick passes through a double, which is exact
// up to 2^53.
cJSON* digest_object(uint64_t tick, const char* digest) {
    cJSON* o = cJSON_CreateObject();
    cJSON_AddNumberToObject(o, "tick", static_cast<double>(tick));
    cJSON_AddStringToObject(o, "state_sha256", digest);
    return o;
}

}  // namespace

// Returns null if an argument or the snapshot's write function is missing. Otherwise the caller
// owns the recorder and ends it with destroy.
ReplayRecorder* replay_recorder_create(const ReplayBuildIdentity* identity, const StateLayout* layout,
                                       const SnapshotInterface* snapshot) {
    if (identity == nullptr || layout == nullptr || snapshot == nullptr || snapshot->write == nullptr) return nullptr;
    // The empty braces zero the flags, counters and sidecar pointer, which the later calls rely
    // on.
    ReplayRecorder* r = new ReplayRecorder{};
    r->identity = identity;
    r->layout = layout;
    r->snapshot = *snapshot;
    r->digest_context.layout = layout;
    r->i32_values.assign(identity->observed_i32_count, 0);
    r->f32_bits.assign(identity->observed_f32_count, 0);
    return r;
}

// Accepts null. A sidecar still attached here was never committed, so it is discarded rather than
// kept.
void replay_recorder_destroy(ReplayRecorder* recorder) {
    if (recorder == nullptr) return;
    replay_digest_release(&recorder->digest_context);
    sidecar_writer_discard(recorder->sidecar);
    delete recorder;
}

// Captures the state before the first tick, along with its digest. Until this succeeds, input
// calls are ignored and no sidecar can be added.
bool replay_recorder_start(ReplayRecorder* r) {
    if (!take_state(r, &r->initial_state) || !digest_of(r, r->initial_state, r->initial_digest)) {
        r->failed = true;
        return false;
    }
    r->started = true;
    return true;
}

// Records the lanes for the next tick, before that tick runs. Unchanged lanes cost nothing: if
// slot 0 holds 5 for ticks 1 to 3 and 7 from tick 4, two segments result, starting at ticks 1 and
// 4.
void replay_recorder_input(ReplayRecorder* r, const int32_t* i32_lanes, size_t i32_count, const float* f32_lanes,
                           size_t f32_count) {
    if (!r->started || r->failed) return;
    const uint64_t tick = r->ticks + 1;
    Segment pending{tick, {}, {}};
    const ReplayBuildIdentity& id = *r->identity;
    for (size_t s = 0; s < id.observed_i32_count; ++s) {
        const uint32_t lane = id.observed_i32[s].index;
        // A lane beyond the supplied array reads as zero, so a shorter array is a valid input and
        // may itself produce a change back to zero.
        const int32_t value = lane < i32_count ? i32_lanes[lane] : 0;
        if (value != r->i32_values[s]) {
            pending.i32_changes.push_back({static_cast<uint32_t>(s), static_cast<uint32_t>(value)});
            r->i32_values[s] = value;
        }
    }
    for (size_t s = 0; s < id.observed_f32_count; ++s) {
        const uint32_t lane = id.observed_f32[s].index;
        uint32_t bits = 0;
        // Floats are compared as bits, not as numbers: 0.0 and -0.0 count as different, and a NaN
        // with the same bits counts as unchanged. Numeric comparison would lose the first and
        // record the second every tick.
        if (lane < f32_count) std::memcpy(&bits, &f32_lanes[lane], sizeof bits);
        if (bits != r->f32_bits[s]) {
            pending.f32_changes.push_back({static_cast<uint32_t>(s), bits});
            r->f32_bits[s] = bits;
        }
    }
    // The first tick opens a segment even when all lanes are zero, so that the segments cover the
    // recording from tick 1 without a gap.
    if (r->segments.empty() || !pending.i32_changes.empty() || !pending.f32_changes.empty()) {
        r->segments.push_back(std::move(pending));
    }
    r->ticks = tick;
}

// Captures the state that the latest input led to. Returns false if recording has stopped or the
// calls don't pair up.
bool replay_recorder_after_tick(ReplayRecorder* r) {
    // Exactly one input must have come since the last capture: with 4 ticks captured, 5 inputs
    // pass, while 4 or 6 are refused.
    if (!r->started || r->failed || r->ticks_after + 1 != r->ticks) return false;
    r->ticks_after = r->ticks;
    if (!take_state(r, &r->last_state)) {
        r->failed = true;
        return false;
    }
    if (r->ticks % kCheckpointInterval == 0) {
        Checkpoint cp{r->ticks, {}};
        if (!digest_of(r, r->last_state, cp.digest)) {
            r->failed = true;
            return false;
        }
        r->checkpoints.push_back(cp);
        // A sidecar write error leaves the recording itself intact. The reason is kept for the
        // later request to write the sidecar, and the null pointer stops further attempts.
        if (r->sidecar != nullptr && !sidecar_writer_add(r->sidecar, r->ticks, r->last_state.data())) {
            r->sidecar_error = "cannot write the snapshot of tick " + std::to_string(r->ticks);
            sidecar_writer_discard(r->sidecar);
            r->sidecar = nullptr;
        }
    }
    return true;
}

// Counts captured ticks, so a tick that has its input but not its state yet isn't included.
uint64_t replay_recorder_ticks(const ReplayRecorder* r) { return r->ticks_after; }

// Builds the JSON text, or returns null when there is no captured tick or the recorder has failed.
// The caller releases the text with free.
char* replay_recorder_document(ReplayRecorder* r) {
    // A tick whose input was taken but whose state was not (the loop stopped
    // inside it) is left out.
    const uint64_t total = r->ticks_after;
    if (!r->started || r->failed || total == 0) return nullptr;
    char final_digest[65];
    // The last captured state belongs to tick "total", so its digest can serve as the final state
    // even between checkpoints.
    if (!digest_of(r, r->last_state, final_digest)) return nullptr;

    cJSON* root = cJSON_CreateObject();
    cJSON_AddNumberToObject(root, "schema_version", 3);
    cJSON* identity = cJSON_CreateObject();
    cJSON_AddItemToObject(identity, "compatibility", compatibility(*r->identity));
    cJSON* producer = cJSON_CreateObject();
    cJSON_AddStringToObject(producer, "target", "tobrel_raroz-linux");
    char runtime_digest[65];
    // The runtime digest is taken over text, namely the release id, a space and the source digest,
    // so equal identities give equal values.
    const std::string runtime_name = std::string(r->identity->release_id) + " " + r->identity->source_sha256;
    sha256_hex(runtime_name.data(), runtime_name.size(), runtime_digest);
    cJSON_AddStringToObject(producer, "runtime_sha256", runtime_digest);
    cJSON_AddItemToObject(identity, "producer", producer);
    cJSON_AddItemToObject(root, "identity", identity);

    cJSON* initial_state = cJSON_CreateObject();
    cJSON_AddItemToObject(initial_state, "values", initial_values(r));
    cJSON_AddStringToObject(initial_state, "state_sha256", r->initial_digest);
    cJSON_AddItemToObject(root, "initial_state", initial_state);

    cJSON* initial_input = cJSON_CreateObject();
    cJSON* i32_values = cJSON_CreateArray();
    // One zero per observed slot, the baseline that the first segment's changes apply to.
    for (size_t s = 0; s < r->identity->observed_i32_count; ++s) cJSON_AddItemToArray(i32_values, cJSON_CreateNumber(0));
    cJSON* f32_bits = cJSON_CreateArray();
    for (size_t s = 0; s < r->identity->observed_f32_count; ++s) cJSON_AddItemToArray(f32_bits, cJSON_CreateNumber(0));
    cJSON_AddItemToObject(initial_input, "i32_values", i32_values);
    cJSON_AddItemToObject(initial_input, "f32_bits", f32_bits);
    cJSON_AddItemToObject(root, "initial_input", initial_input);
    cJSON_AddNumberToObject(root, "total_ticks", static_cast<double>(total));

    cJSON* segments = cJSON_CreateArray();
    // Segments that start after the last captured tick are dropped, and the one before is cut at
    // the total.
    for (size_t k = 0; k < r->segments.size() && r->segments[k].first_tick <= total; ++k) {
        // With segments starting at ticks 1, 4 and 6 and a total of 5, the first ends at 3 and the
        // second at 5, giving runs of 3 and 2; the third is left out. The runs add up to the
        // total.
        const uint64_t end = k + 1 < r->segments.size() ? std::min(r->segments[k + 1].first_tick - 1, total) : total;
        cJSON* s = cJSON_CreateObject();
        cJSON_AddNumberToObject(s, "tick_gap", 0);
        cJSON_AddNumberToObject(s, "run_ticks", static_cast<double>(end - r->segments[k].first_tick + 1));
        cJSON_AddItemToObject(s, "i32_changes", changes(r->segments[k].i32_changes, "value"));
        cJSON_AddItemToObject(s, "f32_changes", changes(r->segments[k].f32_changes, "bits"));
        cJSON_AddItemToArray(segments, s);
    }
    cJSON_AddItemToObject(root, "segments", segments);
    cJSON* checkpoints = cJSON_CreateArray();
    for (const Checkpoint& cp : r->checkpoints) {
        if (cp.tick <= total) cJSON_AddItemToArray(checkpoints, digest_object(cp.tick, cp.digest));
    }
    cJSON_AddItemToObject(root, "checkpoints", checkpoints);
    cJSON_AddItemToObject(root, "final_state", digest_object(total, final_digest));

    char* text = cJSON_PrintUnformatted(root);
    cJSON_Delete(root);
    return text;
}

// Returns false with a message in the error buffer, which is cut to its capacity. The recorder
// isn't used up, so the document can be written again.
bool replay_recorder_write(ReplayRecorder* r, const char* path, char* error, size_t error_capacity) {
    char* text = replay_recorder_document(r);
    if (text == nullptr) {
        std::snprintf(error, error_capacity, "no complete tick was recorded");
        return false;
    }
    // The document goes to a temporary file of a name of its own beside the
    // path, so that nothing already there is written through or clobbered,
    // and is then renamed over the path in one step; a path that is not a
    // missing or regular file is refused.
    std::string why;
    const bool ok = checked_write_file(path, text, std::strlen(text), &why);
    if (!ok) std::snprintf(error, error_capacity, "cannot record to %s: %s", path, why.c_str());
    std::free(text);
    return ok;
}

// Attaches a sidecar after start and before the first input, so its snapshots cover the recording
// from the beginning. If opening fails, the recorder stays usable without one.
bool replay_recorder_add_sidecar(ReplayRecorder* r, const char* path, char* error, size_t error_capacity) {
    if (!r->started || r->failed || r->sidecar != nullptr || r->ticks != 0) {
        std::snprintf(error, error_capacity, "a sidecar is added once, before the first tick");
        return false;
    }
    std::string why;
    r->sidecar = sidecar_writer_open(path, sidecar_identity_text(r->identity), r->layout->total_size, &why);
    if (r->sidecar == nullptr) {
        std::snprintf(error, error_capacity, "%s", why.c_str());
        return false;
    }
    return true;
}

// Completes the sidecar with the final state and commits it. If it broke off during recording, the
// error saved then is reported here.
bool replay_recorder_write_sidecar(ReplayRecorder* r, char* error, size_t error_capacity) {
    if (r->sidecar == nullptr) {
        std::snprintf(error, error_capacity, "%s",
                      r->sidecar_error.empty() ? "no sidecar was recorded" : r->sidecar_error.c_str());
        return false;
    }
    SidecarWriter* writer = r->sidecar;
    // Detached before anything can fail, so the writer is finished once: destroy won't discard it
    // again, and a second call finds no sidecar.
    r->sidecar = nullptr;
    const uint64_t total = r->ticks_after;
    // The final state is added unless a checkpoint already stored it. At 512 ticks the snapshot
    // exists; at 600 the last one is from 512, so tick 600 is added. A total of zero is tested
    // first, since there is no captured state to add.
    if (total == 0 || (sidecar_writer_last_tick(writer) != total &&
                       !sidecar_writer_add(writer, total, r->last_state.data()))) {
        std::snprintf(error, error_capacity, "%s",
                      total == 0 ? "no complete tick was recorded" : "cannot write the snapshot of the final tick");
        sidecar_writer_discard(writer);
        return false;
    }
    std::string why;
    if (!sidecar_writer_commit(writer, &why)) {
        std::snprintf(error, error_capacity, "%s", why.c_str());
        return false;
    }
    return true;
}
