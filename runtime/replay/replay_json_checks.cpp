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
void printable_name(const char* name, char* out, size_t capacity) {
    size_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0 && n + 5 < capacity; ++p) {
        if (*p < 32 || *p >= 127) {
            n += static_cast<size_t>(std::snprintf(out + n, capacity - n, "\\x%02x", *p));
        } else {
            out[n++] = static_cast<char>(*p);
        }
    }
    out[n] = '\0';
}

bool in_set(const char* name, const char* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (std::strcmp(name, names[i]) == 0) return true;
    }
    return false;
}

}  // namespace

bool check_object(ReplayContext* context, const cJSON* value, const MemberSet& allowed) {
    if (!cJSON_IsObject(value)) return replay_fail(context, -2, "invalid_object", "replay value must be an object"), false;
    for (const cJSON* m = value->child; m != nullptr; m = m->next) {
        if (m->string == nullptr) return replay_fail(context, -2, "invalid_key", "replay object has a missing key"), false;
        for (const cJSON* earlier = value->child; earlier != m; earlier = earlier->next) {
            if (std::strcmp(earlier->string, m->string) == 0) {
                char name[256];
                printable_name(m->string, name, sizeof name);
                replay_fail(context, -4, "duplicate_field", "replay object contains duplicate field '%s'", name);
                return false;
            }
        }
        if (!in_set(m->string, allowed.required, allowed.required_count) &&
            !in_set(m->string, allowed.optional, allowed.optional_count)) {
            char name[256];
            printable_name(m->string, name, sizeof name);
            replay_fail(context, -5, "unknown_field", "replay object contains unknown field '%s'", name);
            return false;
        }
    }
    for (size_t i = 0; i < allowed.required_count; ++i) {
        if (member(value, allowed.required[i]) == nullptr) {
            replay_fail(context, -2, "missing_field", "replay object is missing field '%s'", allowed.required[i]);
            return false;
        }
    }
    return true;
}

const cJSON* member(const cJSON* object, const char* name) { return cJSON_GetObjectItemCaseSensitive(object, name); }

const char* check_text(ReplayContext* context, const cJSON* object, const char* name) {
    const cJSON* value = member(object, name);
    const char* text = cJSON_IsString(value) ? value->valuestring : nullptr;
    if (text == nullptr || text[0] == '\0' || strnlen(text, kReplayMaxText + 1) > kReplayMaxText) {
        replay_fail(context, -2, "invalid_text", "replay field '%s' is not bounded text", name);
        return nullptr;
    }
    return text;
}

const char* check_digest(ReplayContext* context, const cJSON* object, const char* name) {
    const char* text = check_text(context, object, name);
    if (text == nullptr) return nullptr;
    if (!is_sha256_hex(text)) {
        replay_fail(context, -2, "invalid_hash", "replay field '%s' is not lowercase 64-hex", name);
        return nullptr;
    }
    return text;
}

bool integral_within(const cJSON* value, double lo, double hi, int64_t* out) {
    if (!cJSON_IsNumber(value)) return false;
    const double d = value->valuedouble;
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return false;
    if (out != nullptr) *out = static_cast<int64_t>(d);
    return true;
}

bool check_integer(ReplayContext* context, const cJSON* object, const char* name, double lo, double hi,
                   int64_t* out) {
    if (!integral_within(member(object, name), lo, hi, out)) {
        replay_fail(context, -2, "invalid_integer", "replay field '%s' is outside its integer bounds", name);
        return false;
    }
    return true;
}
