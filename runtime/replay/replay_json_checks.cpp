/*
 * Turns positions in validated JSON text into checked C++ values. A caller first runs
 * check_object, which copies the member names and notes where each value stands, then looks values
 * up with member and passes them to the text, digest and integer checks. Those put a failure in
 * the receipt before returning false, so callers can chain them with || and stop at the first one;
 * integral_within stays silent and leaves the report to its caller. The noted values still point
 * into the document text, which must outlive them.
 */
#include "replay_json_checks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "replay_report.h"
#include "sha256.h"

namespace {

// A member name from the file, made safe for a diagnostic and its log line:
// control characters, DEL and every byte above 0x7F are written as \xNN, so
// that a file can neither break or forge log lines nor put bytes that are no
// text (or that a terminal would act on) into them.
void printable_name(const std::string& name, char* out, size_t capacity) {
    size_t n = 0;
    // An escape takes four characters and snprintf adds a zero byte, so five bytes must be free
    // before each step. With the 256-byte buffers used here a longer name is cut after at most 254
    // characters.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name.c_str()); *p != 0 && n + 5 < capacity;
         ++p) {
        if (*p < 32 || *p >= 127) {
            n += static_cast<size_t>(std::snprintf(out + n, capacity - n, "\\x%02x", *p));
        } else {
            out[n++] = static_cast<char>(*p);
        }
    }
    out[n] = '\0';
}

bool in_set(const std::string& name, const char* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (name == names[i]) return true;
    }
    return false;
}

bool out_of_memory(ReplayContext* context) {
    replay_fail(context, kReplayOverBound, "allocation_failed", "replay JSON parser allocation failed");
    return false;
}

}  // namespace

bool check_object(ReplayContext* context, JsonValue value, const MemberSet& allowed, CheckedObject* out) {
    if (json_kind(value) != JsonKind::kObject) {
        return replay_fail(context, kReplayMalformed, "invalid_object", "replay value must be an object"), false;
    }
    // Members in document order: a repeated or unknown name ends the check,
    // so no more than one member beyond the allowed names is ever read.
    out->count = 0;
    std::string name;
    for (JsonMember m = json_first_member(value); m.name.at != nullptr; m = json_next_member(m)) {
        bool longer = false;
        if (!json_string(m.name, &name, SIZE_MAX, &longer)) return out_of_memory(context);
        // A name is kept only after passing the set test below, so a repeated unknown name is
        // reported as unknown at its first occurrence, not as a duplicate.
        for (size_t earlier = 0; earlier < out->count; ++earlier) {
            if (out->names[earlier] == name) {
                char printable[256];
                printable_name(name, printable, sizeof printable);
                replay_fail(context, kReplayDuplicateField, "duplicate_field",
                            "replay object contains duplicate field '%s'", printable);
                return false;
            }
        }
        if (!in_set(name, allowed.required, allowed.required_count) &&
            !in_set(name, allowed.optional, allowed.optional_count)) {
            char printable[256];
            printable_name(name, printable, sizeof printable);
            replay_fail(context, kReplayUnknownField, "unknown_field",
                        "replay object contains unknown field '%s'", printable);
            return false;
        }
        // Distinct allowed names: never more than kReplayMaxMembers.
        out->names[out->count] = name;
        out->values[out->count] = m.value;
        ++out->count;
    }
    // Presence is all that is tested: a required member holding null passes here and is left to
    // the check of its kind.
    for (size_t i = 0; i < allowed.required_count; ++i) {
        if (!json_present(member(*out, allowed.required[i]))) {
            replay_fail(context, kReplayMalformed, "missing_field",
                        "replay object is missing field '%s'", allowed.required[i]);
            return false;
        }
    }
    return true;
}

JsonValue member(const CheckedObject& object, const char* name) {
    for (size_t i = 0; i < object.count; ++i) {
        if (object.names[i] == name) return object.values[i];
    }
    return {nullptr, nullptr};
}

bool check_text(ReplayContext* context, JsonValue value, const char* name, std::string* out) {
    bool longer = false;
    if (json_kind(value) == JsonKind::kString && !json_string(value, out, kReplayMaxText, &longer)) {
        return out_of_memory(context);
    }
    // The kind is tested first because `out` keeps its former content when the value is no string.
    // A text of 4096 bytes passes; with 4097 `longer` is set and it fails.
    if (json_kind(value) != JsonKind::kString || out->empty() || longer) {
        replay_fail(context, kReplayMalformed, "invalid_text", "replay field '%s' is not bounded text", name);
        return false;
    }
    return true;
}

bool check_digest(ReplayContext* context, JsonValue value, const char* name, std::string* out) {
    if (!check_text(context, value, name, out)) return false;
    if (!is_sha256_hex(out->c_str())) {
        replay_fail(context, kReplayMalformed, "invalid_hash", "replay field '%s' is not lowercase 64-hex", name);
        return false;
    }
    return true;
}

bool integral_within(JsonValue value, double lo, double hi, int64_t* out) {
    if (json_kind(value) != JsonKind::kNumber) return false;
    const double d = json_number(value);
    // Infinity and NaN fail first, then fractions. 1e3 and 1000 both give 1000 while 1.5 fails; on
    // failure `out` is left as it was.
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return false;
    if (out != nullptr) *out = static_cast<int64_t>(d);
    return true;
}

bool check_integer(ReplayContext* context, JsonValue value, const char* name, double lo, double hi, int64_t* out) {
    if (!integral_within(value, lo, hi, out)) {
        replay_fail(context, kReplayMalformed, "invalid_integer",
                    "replay field '%s' is outside its integer bounds", name);
        return false;
    }
    return true;
}
