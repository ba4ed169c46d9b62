// Driving an opened replay: load the recorded initial state, feed the
// recorded lanes tick by tick, and compare canonical state digests at the
// checkpoints and at the end.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "replay_context.h"
#include "replay_json_checks.h"
#include "replay_report.h"
#include "sha256.h"

namespace {

constexpr char kInputUsageDomain[] = "kelvra.replay.input-usage.v1";  // hashed with its NUL
// A scalar location carries neither field nor index; load_initial_values then searches with an
// empty field and index 0.
constexpr const char* kInitialValueMembers[] = {"location", "value"};
constexpr const char* kScalarLocationMembers[] = {"kind", "path"};
constexpr const char* kCollectionLocationMembers[] = {"kind", "path", "field", "index"};
constexpr const char* kValueMembers[] = {"type_name", "bits"};

// The length goes in ahead of the bytes so that neighbouring texts cannot run together: "ab" then
// "c" hashes differently from "a" then "bc".
void hash_text(Sha256* hash, const char* text) {
    const size_t length = std::strlen(text);
    sha256_update_u64(hash, length);
    sha256_update(hash, text, length);
}

// Uppercase letters give -1 as well, so each value has a single accepted spelling.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Takes the digest of the live guest's state into hex[65]. With `kept`, the
// snapshot buffer is handed over there instead of released.
int32_t live_state_digest(ReplayContext* c, char hex[65], const char* allocation_text, uint8_t** kept = nullptr) {
    if (c->snapshot.write == nullptr) {
        return replay_fail(c, kReplayMissingSnapshot, "missing_snapshot_abi",
                           "replay state snapshot write operation is unavailable");
    }
    // The extra byte keeps the request above zero even for an empty layout, where calloc could
    // return null without having failed. The write call is still given the true size.
    const size_t size = static_cast<size_t>(c->layout->total_size);
    uint8_t* buffer = static_cast<uint8_t*>(std::calloc(size + 1, 1));
    if (buffer == nullptr) return replay_fail(c, kReplayOverBound, "allocation_failed", "%s", allocation_text);
    const int32_t written = c->snapshot.write(c->snapshot.context, buffer, size);
    int32_t status = 0;
    // A short write is refused like a negative result, so a digest is never taken over a partly
    // filled buffer.
    if (written < 0 || static_cast<size_t>(written) != size) {
        status = replay_fail(c, kReplayStateMismatch, "state_bytes_mismatch",
                             "replay state snapshot write returned %d", written);
    } else {
        status = replay_state_digest(c, buffer, hex);
    }
    // The caller owns the buffer only when the status is 0; on every failure it is released here
    // and *kept stays as it was.
    if (kept != nullptr && status == 0) {
        *kept = buffer;
    } else {
        std::free(buffer);
    }
    return status;
}

// All three names must match, so a scalar, looked up with an empty field, is found only if its
// layout entry has an empty field too.
bool entry_names(const StateLayoutEntry& entry, const char* kind, const char* path, const char* field) {
    return std::strcmp(entry.kind, kind) == 0 && std::strcmp(entry.path, path) == 0 &&
           std::strcmp(entry.field, field) == 0;
}

// Finds the layout entry a recorded initial value names; -1 when none. A
// validated layout names each (kind, path, field) once, and canonical files
// list values in layout order, so the search starts at the entry the
// previous value named and wraps around: the same answer as a search from
// the start, in one pass over the layout for a whole canonical file.
int64_t find_entry(const StateLayout* layout, const char* kind, const char* path, const char* field, int64_t index,
                   int64_t from) {
    const uint64_t n = layout->entry_count;
    // The first value arrives with from at -1 and starts at entry 0.
    const uint64_t start = from > 0 && static_cast<uint64_t>(from) < n ? static_cast<uint64_t>(from) : 0;
    for (uint64_t k = 0; k < n; ++k) {
        // Wraps without a division: with n = 5 and start = 3 the entries visited are 3, 4, 0, 1,
        // 2.
        const uint64_t e = start + k < n ? start + k : start + k - n;
        const StateLayoutEntry& entry = layout->entries[e];
        if (entry_names(entry, kind, path, field)) {
            // An index at or past the entry's count ends the search with -1, because no other
            // entry can carry the same names. A negative index turns into a huge unsigned number
            // and fails the same test.
            return static_cast<uint64_t>(index) < entry.count ? static_cast<int64_t>(e) : -1;
        }
    }
    return -1;
}

// Decodes the recorded values into a buffer the caller has already zeroed, so each location that
// the file leaves out keeps the value zero. Returns 0, or the status of the failure put in the
// receipt; the buffer may then be partly filled.
int32_t load_initial_values(ReplayContext* c, JsonValue values, uint8_t* buffer) {
    int64_t previous_entry = -1, previous_index = -1;
    std::string kind, path, field, type_name, bits;
    for (JsonValue item = json_first(values); json_present(item); item = json_next(item)) {
        CheckedObject entry_object;
        if (!check_object(c, item, members(kInitialValueMembers), &entry_object)) return c->receipt.status;
        const JsonValue location = member(entry_object, "location");
        // The kind decides which members the location must have, so it has to be read before the
        // location itself can be checked. A location that is not an object gives an empty value
        // here instead of a member lookup.
        const JsonValue kind_value =
            json_kind(location) == JsonKind::kObject ? json_member(location, "kind") : JsonValue{nullptr, nullptr};
        bool longer = false;
        if (json_kind(kind_value) != JsonKind::kString) {
            return replay_fail(c, kReplayStateMismatch, "invalid_initial_state",
                               "replay initial state location kind is invalid");
        }
        if (!json_string(kind_value, &kind, 16, &longer)) {
            return replay_fail(c, kReplayOverBound, "allocation_failed", "replay JSON parser allocation failed");
        }
        const bool scalar = !longer && kind == "scalar";
        if (!scalar && (longer || kind != "collection")) {
            return replay_fail(c, kReplayStateMismatch, "invalid_initial_state",
                               "replay initial state location kind is unknown");
        }
        CheckedObject where;
        if (!check_object(c, location, scalar ? members(kScalarLocationMembers) : members(kCollectionLocationMembers),
                          &where)) {
            return c->receipt.status;
        }
        if (!check_text(c, member(where, "path"), "path", &path)) return c->receipt.status;
        // The string is reused from item to item, so a field left by an earlier collection value
        // must not reach the lookup of a scalar.
        field.clear();
        int64_t index = 0;
        if (!scalar) {
            const JsonValue f = member(where, "field");
            if (json_kind(f) == JsonKind::kString && !json_string(f, &field, kReplayMaxText, &longer)) {
                return replay_fail(c, kReplayOverBound, "allocation_failed", "replay JSON parser allocation failed");
            }
            if (json_kind(f) != JsonKind::kString || longer) {
                return replay_fail(c, kReplayMalformed, "invalid_text",
                                   "replay field '%s' is not bounded text", "field");
            }
            if (!check_integer(c, member(where, "index"), "index", 0, 999999, &index)) return c->receipt.status;
        }
        const int64_t e = find_entry(c->layout, kind.c_str(), path.c_str(), field.c_str(), index, previous_entry);
        if (e < 0) {
            return replay_fail(c, kReplayStateMismatch, "state_location_mismatch",
                               "replay initial state location is absent or out of bounds");
        }
        // After entry 4 index 2, entry 4 index 3 or entry 5 index 0 may follow, but entry 4 index
        // 2 again or any index of entry 3 is refused. Since the lookup wraps around, a value out
        // of order is found and reported as such, not as an absent location.
        if (e < previous_entry || (e == previous_entry && index <= previous_index)) {
            return replay_fail(c, kReplayStateMismatch, "noncanonical_initial_state",
                               "replay initial state locations must be strictly ordered and unique");
        }
        previous_entry = e;
        previous_index = index;

        const StateLayoutEntry& entry = c->layout->entries[e];
        CheckedObject value;
        if (!check_object(c, member(entry_object, "value"), members(kValueMembers), &value)) return c->receipt.status;
        if (!check_text(c, member(value, "type_name"), "type_name", &type_name) ||
            !check_text(c, member(value, "bits"), "bits", &bits)) {
            return c->receipt.status;
        }
        // Two digits stand for each byte, so a width of 4 needs exactly 8 characters. This also
        // keeps the decoding loop below within the text.
        if (type_name != entry.type || bits.size() != 2 * entry.width) {
            return replay_fail(c, kReplayStateMismatch, "state_type_mismatch",
                               "replay initial state scalar type or width differs from descriptor");
        }
        // Checked before decoding, where a -1 from hex_digit would blend unnoticed into a byte.
        for (const char ch : bits) {
            if (hex_digit(ch) < 0) {
                return replay_fail(c, kReplayStateMismatch, "state_type_mismatch",
                                   "replay initial state scalar bits are not lowercase hexadecimal");
            }
        }
        // With offset 16, width 4 and index 3 the value starts at byte 28. The lookup has already
        // held the index below the entry's count.
        uint8_t* out = buffer + entry.offset + static_cast<uint64_t>(index) * entry.width;
        bool all_zero = true;
        // The text reads from the highest byte down while the snapshot stores the lowest first:
        // "0000012c" with width 4 becomes the bytes 2c 01 00 00, which is 300.
        for (uint64_t b = 0; b < entry.width; ++b) {
            // The last two hex digits are the lowest byte.
            const char* pair = bits.c_str() + 2 * (entry.width - 1 - b);
            out[b] = static_cast<uint8_t>(hex_digit(pair[0]) * 16 + hex_digit(pair[1]));
            all_zero = all_zero && out[b] == 0;
        }
        // For a bool one byte wide, "00" passes here but is refused as a default just below, which
        // leaves "01" as the only accepted text.
        if (std::strcmp(entry.type, "bool") == 0 && out[0] > 1) {
            return replay_fail(c, kReplayStateMismatch, "invalid_state_value",
                               "replay initial state bool is outside 0..1");
        }
        // Absence already means zero, so listing a zero would give the same state a second form. A
        // float's negative zero has its sign bit set, is not all zero bytes and therefore has to
        // be listed.
        if (all_zero) {
            return replay_fail(c, kReplayStateMismatch, "noncanonical_initial_state",
                               "replay initial state must omit default values");
        }
    }
    return 0;
}

}  // namespace

// Digests which input slots a build observes, in list order, so reordering the descriptors changes
// the result as much as changing one does.
void replay_input_usage_digest(const ReplayInputDescriptor* i32_list, size_t i32_count,
                               const ReplayInputDescriptor* f32_list, size_t f32_count, char hex[65]) {
    Sha256 hash;
    // On failure hex holds an empty string, which a caller can tell from a full digest of 64
    // characters.
    if (!sha256_begin(&hash)) {
        hex[0] = '\0';
        return;
    }
    sha256_update(&hash, kInputUsageDomain, sizeof kInputUsageDomain);
    const struct {
        char family;
        const ReplayInputDescriptor* list;
        size_t count;
    } lists[2] = {{'i', i32_list, i32_count}, {'f', f32_list, f32_count}};
    // The family letter and the count go in before the descriptors and mark where each list
    // begins. An empty list still adds both, and moving a descriptor from one list to the other
    // changes the digest.
    for (const auto& l : lists) {
        sha256_update(&hash, &l.family, 1);
        sha256_update_u64(&hash, l.count);
        for (size_t i = 0; i < l.count; ++i) {
            sha256_update_u64(&hash, l.list[i].slot);
            sha256_update_u64(&hash, l.list[i].index);
            hash_text(&hash, l.list[i].path);
            hash_text(&hash, l.list[i].family);
        }
    }
    sha256_finish(&hash, hex);
}

namespace {

// The recorded start state as a snapshot of this build's layout in
// *buffer (of *size bytes, released with std::free by the caller), checked
// against the recorded digest: everything about the start state that the
// file and the layout alone can tell.
int32_t recorded_start_state(ReplayContext* c, const SnapshotInterface* snapshot, uint8_t** buffer, int32_t* size) {
    *buffer = nullptr;
    if (snapshot == nullptr || snapshot->size == nullptr || snapshot->write == nullptr || snapshot->restore == nullptr) {
        return replay_fail(c, kReplayMissingSnapshot, "missing_snapshot_abi",
                           "replay requires size, write, and restore state snapshot operations");
    }
    *size = snapshot->size(snapshot->context);
    // The sizes must agree exactly, because the values are written at the layout's offsets into a
    // buffer of this size. The sign is tested first so that a negative result is not compared as a
    // large unsigned number.
    if (*size < 0 || static_cast<uint64_t>(*size) != c->layout->total_size) {
        return replay_fail(c, kReplayStateMismatch, "state_bytes_mismatch",
                           "replay state snapshot size %d differs from descriptor", *size);
    }
    // replay_begin frees this text and clears the pointer once it has used it, so a start state
    // can be loaded for a guest only once.
    if (c->initial_values == nullptr) {
        return replay_fail(c, kReplayNotReady, "not_open", "replay start state was already taken");
    }
    *buffer = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(*size) + 1, 1));
    if (*buffer == nullptr) {
        return replay_fail(c, kReplayOverBound, "allocation_failed", "replay state snapshot allocation failed");
    }
    char digest[65];
    const JsonValue values{c->initial_values, c->initial_values + c->initial_values_length};
    int32_t status = load_initial_values(c, values, *buffer);
    if (status == 0) status = replay_state_digest(c, *buffer, digest);
    // Catches values that are well formed one by one but together do not make the state the file
    // claims.
    if (status == 0 && std::strcmp(digest, c->initial_digest) != 0) {
        status = replay_fail(c, kReplayStateMismatch, "state_mismatch", "replay initial state hash differs");
    }
    // A failure from the value checks on comes back with the buffer still allocated, so callers
    // must free it whatever the status.
    return status;
}

}  // namespace

// A dry run of the start state: the guest is asked for its snapshot size but nothing is restored
// into it, and the recorded values are kept, so replay_begin can still follow.
int32_t replay_check_start_state(ReplayContext* c, const SnapshotInterface* snapshot) {
    uint8_t* buffer = nullptr;
    int32_t size = 0;
    const int32_t status = recorded_start_state(c, snapshot, &buffer, &size);
    std::free(buffer);
    return status;
}

// Checks the recorded state on its own, restores it into the guest, then reads the guest back and
// compares again. Only when all of this succeeds does replay_input accept ticks.
int32_t replay_begin(ReplayContext* c, const SnapshotInterface* snapshot) {
    uint8_t* buffer = nullptr;
    int32_t size = 0;
    int32_t status = recorded_start_state(c, snapshot, &buffer, &size);
    // Without a buffer the recorded values were not used yet and stay in the context. Past this
    // point they are released even on failure, and another call reports not_open.
    if (buffer == nullptr) return status;
    // live_state_digest works through this copy, both below and in each later replay_verify, so it
    // has to be in place before the read-back.
    c->snapshot = *snapshot;
    const char* recorded = c->initial_digest;
    char digest[65];
    if (status == 0) {
        const int32_t restored = snapshot->restore(snapshot->context, buffer, static_cast<size_t>(size));
        if (restored != size) {
            status = replay_fail(c, kReplayStateMismatch, "state_bytes_mismatch",
                                 "replay state snapshot restore returned %d", restored);
        }
    }
    std::free(buffer);
    // The recorded values are in the guest now: their text is not needed again.
    std::free(c->initial_values);
    // The null pointer is what recorded_start_state tests to refuse a second start, and it
    // prevents freeing the text twice.
    c->initial_values = nullptr;
    c->initial_values_length = 0;
    // Reading the state back catches a restore that returned the full size but left the guest with
    // different contents.
    if (status == 0) status = live_state_digest(c, digest, "replay state snapshot allocation failed");
    if (status == 0 && std::strcmp(digest, recorded) != 0) {
        status = replay_fail(c, kReplayStateMismatch, "state_mismatch", "replay restored initial state hash differs");
    }
    if (status != 0) return status;
    c->begun = true;
    c->receipt.status = 0;
    c->receipt.tick = 0;
    // At tick 0 verified means that the start state matched, before any tick has run.
    c->receipt.verified = 1;
    c->receipt.completed = 0;
    return 0;
}

// Gives the host lanes for one tick. The order is this call, the guest's tick, then replay_verify
// with the same number; the output lanes are written only on success.
int32_t replay_input(ReplayContext* c, uint64_t tick, int32_t* i32_lanes, size_t i32_lane_count, float* f32_lanes,
                     size_t f32_lane_count) {
    if (!c->begun || i32_lanes == nullptr || f32_lanes == nullptr || i32_lane_count != c->i32_lane_count ||
        f32_lane_count != c->f32_lane_count) {
        return replay_fail(c, kReplayNotReady, "input_dimensions", "replay HostFrame dimensions are not initialized");
    }
    // Ticks must come one by one without gaps or repeats, because the segment position below only
    // moves forward.
    if (tick != c->next_tick || tick < 1 || tick > c->total_ticks) {
        return replay_fail(c, kReplayTickSequence, "tick_sequence", "replay expected tick %llu, found %llu",
                           static_cast<unsigned long long>(c->next_tick), static_cast<unsigned long long>(tick));
    }
    // Each segment covers a gap that keeps the previous lanes and then a run under its changes.
    // With 10 ticks before it, a gap of 3 and a run of 4, ticks 11 to 13 leave the lanes alone, 14
    // applies the changes, 15 to 17 keep them, and 18 moves on to the next segment with 17 ticks
    // before it.
    for (;;) {
        if (c->segment >= c->segment_count) {
            return replay_fail(c, kReplayMalformed, "segment_coverage", "replay has no segment for tick %llu",
                               static_cast<unsigned long long>(tick));
        }
        const ReplaySegment& segment = c->segments[c->segment];
        const uint64_t gap = segment.tick_gap;
        const uint64_t run = segment.run_ticks;
        const uint64_t p = c->ticks_before_segment;
        if (tick <= p + gap) break;
        if (tick <= p + gap + run) {
            // Changes carry whole new values, not differences, so applying them on the first tick
            // of the run is enough for the rest of it.
            if (!c->segment_applied) {
                // One pointer runs through both loops, since a segment's float changes follow its
                // integer ones: with first_change 5, two integer changes and one float change, it
                // reads 5 and 6, then 7.
                const ReplayChange* change = c->changes + segment.first_change;
                for (uint32_t i = 0; i < segment.i32_change_count; ++i, ++change) {
                    const int32_t value = static_cast<int32_t>(change->value);
                    c->i32_values[change->slot] = value;
                    // A slot is a position in the observed list and its index is the lane it
                    // reads: a change to slot 0 observing lane 12 updates i32_values[0] and
                    // i32_lanes[12].
                    c->i32_lanes[c->identity->observed_i32[change->slot].index] = value;
                }
                for (uint32_t i = 0; i < segment.f32_change_count; ++i, ++change) {
                    c->f32_bits[change->slot] = change->value;
                    c->f32_lanes[c->identity->observed_f32[change->slot].index] = change->value;
                }
                c->segment_applied = true;
            }
            break;
        }
        c->ticks_before_segment = p + gap + run;
        c->segment += 1;
        c->segment_applied = false;
    }
    // The lane records hold zero in every lane no slot observes and each
    // slot's current value in its own lane, kept up to date as changes apply.
    std::memcpy(i32_lanes, c->i32_lanes, i32_lane_count * sizeof(int32_t));
    // A byte copy hands over the stored lane patterns without any numeric conversion.
    std::memcpy(f32_lanes, c->f32_lanes, f32_lane_count * sizeof(float));
    // Moves on only after every check has passed; replay_verify uses it to recognise the tick just
    // fed.
    c->next_tick = tick + 1;
    replay_receipt_set(c, kReplayFine, tick, 0, 0, "");
    return 0;
}

// Returns 0 when the tick matched or has no recorded digest, 1 when the final state matched, and
// otherwise the status of the failure.
int32_t replay_verify(ReplayContext* c, uint64_t tick) {
    // Once the input of tick 5 was given, next_tick is 6 and only tick 5 is accepted here, a
    // single time.
    if (tick < 1 || tick + 1 != c->next_tick || tick <= c->last_compared_tick) {
        return replay_fail(c, kReplayTickSequence, "tick_sequence",
                           "replay verification expected tick %llu, found %llu",
                           static_cast<unsigned long long>(c->next_tick - 1), static_cast<unsigned long long>(tick));
    }
    // Set before the comparison, so a tick that fails cannot be submitted again.
    c->last_compared_tick = tick;
    const char* expected = nullptr;
    // The final tick comes first: in a replay of 512 ticks, tick 512 is compared with the final
    // digest although it is also a multiple of 256.
    if (tick == c->total_ticks) {
        expected = c->final_digest;
    } else if (c->next_checkpoint < c->checkpoint_count && (c->next_checkpoint + 1) * 256u == tick) {
        // Checkpoint 0 belongs to tick 256 and checkpoint 1 to tick 512.
        expected = c->checkpoint_digests[c->next_checkpoint];
        c->next_checkpoint += 1;
    }
    // Most ticks of a long replay end here without a snapshot. They stay unverified, so a
    // divergence shows up only at the next recorded digest.
    if (expected == nullptr) {
        replay_receipt_set(c, kReplayFine, tick, 0, 0, "");
        return 0;
    }
    char actual[65];
    uint8_t* state = nullptr;
    const int32_t status = live_state_digest(c, actual, "replay verification snapshot allocation failed", &state);
    if (status != 0) return status;
    if (std::strcmp(actual, expected) != 0) {
        // The state that diverged stays for naming the slots that differ.
        std::free(c->diverged_state);
        // The context now owns the buffer, and a state kept from before was released first.
        c->diverged_state = state;
        std::memcpy(c->diverged_expected, expected, sizeof c->diverged_expected);
        // The divergence lies after the last match: if tick 256 matched and 512 does not, the
        // interval is 257 to 512. Both bounds are written here because replay_fail does not set
        // them.
        const uint64_t v = c->last_verified_tick;
        c->receipt.tick = tick;
        c->receipt.interval_start = v + 1;
        return replay_fail(c, kReplayDiverged, "replay_diverged",
                           "replay diverged within ticks %llu..=%llu; detected at checkpoint %llu (expected %.64s, "
                           "actual %.64s)",
                           static_cast<unsigned long long>(v + 1), static_cast<unsigned long long>(tick),
                           static_cast<unsigned long long>(tick), expected, actual);
    }
    // live_state_digest handed the buffer over, so a match has to release it here.
    std::free(state);
    c->last_verified_tick = tick;
    if (tick == c->total_ticks) {
        replay_receipt_set(c, kReplayComplete, tick, 1, 1, "replay_complete");
        return 1;
    }
    replay_receipt_set(c, kReplayFine, tick, 1, 0, "");
    return 0;
}
