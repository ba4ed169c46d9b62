#include "json_text.h"

#include <cjson/cJSON.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

// --- Known container ends ---
//
// Reading a document asks for the end of the same containers again and
// again: an array is counted, then walked; an object's members are walked to
// check it, then the object is stepped over to reach the next element. Each
// of those would scan every byte inside. So the ends found are remembered:
//   - the root and the values directly inside it, with their element counts,
//     as the validator finds them (a handful, so counting the top-level
//     arrays costs nothing);
//   - the containers scanned or walked to their end since, in a small table
//     indexed by their address (nearby values never share an entry).
// Validating a text forgets everything known of the text before.
struct KnownEnd {
    const char* at;
    const char* end;     // one past the container
    const char* bound;   // the end of the text it was found in
    size_t count;        // elements (of an array) or members; kUnknownCount when not counted
};
constexpr size_t kUnknownCount = SIZE_MAX;
constexpr size_t kOuterEnds = 32;
constexpr size_t kRecentEnds = 256;

thread_local KnownEnd g_outer[kOuterEnds];
thread_local size_t g_outer_count = 0;
thread_local KnownEnd g_recent[kRecentEnds];

size_t recent_slot(const char* at) { return (reinterpret_cast<uintptr_t>(at) >> 2) % kRecentEnds; }

const KnownEnd* known_end(const char* at, const char* bound) {
    const KnownEnd& recent = g_recent[recent_slot(at)];
    if (recent.at == at && recent.bound == bound) return &recent;
    for (size_t i = 0; i < g_outer_count; ++i) {
        if (g_outer[i].at == at && g_outer[i].bound == bound) return &g_outer[i];
    }
    return nullptr;
}

void remember_end(const char* at, const char* end, const char* bound, size_t count) {
    g_recent[recent_slot(at)] = KnownEnd{at, end, bound, count};
}

void forget_ends() {
    g_outer_count = 0;
    for (KnownEnd& k : g_recent) k = KnownEnd{};
}

// The validator's view of the text: `length` bytes followed by one zero
// byte, as cJSON is handed them (the zero byte is part of its buffer).
struct Scan {
    const unsigned char* text;
    size_t size;  // length + 1
    size_t depth;
    bool out_of_memory;
};

unsigned char byte_at(const Scan& s, size_t offset) { return offset + 1 < s.size ? s.text[offset] : 0; }

// JSON's own whitespace: space, tab, line feed and carriage return. cJSON
// would also skip every other byte below 32 between tokens; a replay file
// is stricter, so that a control byte flipped into it is never taken for
// whitespace.
bool json_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Skips whitespace; the zero byte after the text is not whitespace, so the
// walk stops on it at the latest.
size_t skip_whitespace(const Scan& s, size_t offset) {
    if (offset >= s.size) return offset;
    while (offset + 1 < s.size && json_space(byte_at(s, offset))) ++offset;
    return offset;
}

bool literal_at(const Scan& s, size_t offset, const char* word) {
    const size_t n = std::strlen(word);
    if (offset + n > s.size) return false;
    for (size_t i = 0; i < n; ++i) {
        if (byte_at(s, offset + i) != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool number_byte(unsigned char c) { return is_digit(c) || c == '+' || c == '-' || c == 'e' || c == 'E' || c == '.'; }

// The length of a plain JSON number (-?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?)
// at `offset` that is followed by no byte cJSON would read as part of a
// number, and is short enough for cJSON's number buffer; 0 otherwise.
size_t plain_number(const Scan& s, size_t offset) {
    size_t i = offset;
    if (byte_at(s, i) == '-') ++i;
    if (byte_at(s, i) == '0') {
        ++i;
    } else if (is_digit(byte_at(s, i))) {
        while (is_digit(byte_at(s, i))) ++i;
    } else {
        return 0;
    }
    if (byte_at(s, i) == '.') {
        ++i;
        if (!is_digit(byte_at(s, i))) return 0;
        while (is_digit(byte_at(s, i))) ++i;
    }
    if (byte_at(s, i) == 'e' || byte_at(s, i) == 'E') {
        ++i;
        if (byte_at(s, i) == '+' || byte_at(s, i) == '-') ++i;
        if (!is_digit(byte_at(s, i))) return 0;
        while (is_digit(byte_at(s, i))) ++i;
    }
    if (number_byte(byte_at(s, i)) || i - offset >= 63) return 0;
    return i - offset;
}

// The length of a string without escapes at `offset`, closing quote
// included; 0 when it has an escape or no closing quote.
size_t plain_string(const Scan& s, size_t offset) {
    const size_t last = s.size - 1;  // the zero byte is never a quote
    const void* quote = std::memchr(s.text + offset + 1, '"', last - offset - 1);
    if (quote == nullptr) return 0;
    const size_t close = static_cast<size_t>(static_cast<const unsigned char*>(quote) - s.text);
    if (std::memchr(s.text + offset + 1, '\\', close - offset - 1) != nullptr) return 0;
    return close - offset + 1;
}

// Hands one string or number to cJSON: its length, or 0 when cJSON refuses it.
size_t leaf_by_cjson(Scan& s, size_t offset) {
    const char* start = reinterpret_cast<const char*>(s.text + offset);
    const char* end = nullptr;
    // Handed the bytes up to the end of the text, without the zero byte
    // after it: cJSON ends or refuses a string or a number there exactly as
    // it does at that zero byte.
    cJSON* leaf = cJSON_ParseWithLengthOpts(start, s.size - 1 - offset, &end, false);
    if (leaf == nullptr) {
        // cJSON does not say why it failed; an allocation failure is the
        // caller's to tell apart (it watches the allocator).
        return 0;
    }
    cJSON_Delete(leaf);
    return static_cast<size_t>(end - start);
}

bool value_at(Scan& s, size_t* offset);

// The root and the containers directly inside it are remembered with their
// element counts.
void remember_outer(const Scan& s, size_t start, size_t end, size_t count) {
    if (s.depth > 1 || g_outer_count == kOuterEnds) return;
    const char* text = reinterpret_cast<const char*>(s.text);
    g_outer[g_outer_count++] = KnownEnd{text + start, text + end, text + (s.size - 1), count};
}

bool array_at(Scan& s, size_t* offset) {
    if (s.depth >= CJSON_NESTING_LIMIT) return false;
    ++s.depth;
    size_t count = 0;
    size_t at = skip_whitespace(s, *offset + 1);
    if (byte_at(s, at) != ']') {
        for (;;) {
            if (!value_at(s, &at)) return false;
            ++count;
            at = skip_whitespace(s, at);
            if (byte_at(s, at) != ',' || at + 1 >= s.size) break;
            at = skip_whitespace(s, at + 1);
        }
        if (byte_at(s, at) != ']' || at + 1 >= s.size) return false;
    }
    --s.depth;
    remember_outer(s, *offset, at + 1, count);
    *offset = at + 1;
    return true;
}

bool object_at(Scan& s, size_t* offset) {
    if (s.depth >= CJSON_NESTING_LIMIT) return false;
    ++s.depth;
    size_t count = 0;
    size_t at = skip_whitespace(s, *offset + 1);
    if (byte_at(s, at) != '}') {
        for (;;) {
            ++count;
            if (byte_at(s, at) != '"') return false;
            size_t n = plain_string(s, at);
            if (n == 0) n = leaf_by_cjson(s, at);
            if (n == 0) return false;
            at = skip_whitespace(s, at + n);
            if (byte_at(s, at) != ':' || at + 1 >= s.size) return false;
            at = skip_whitespace(s, at + 1);
            if (!value_at(s, &at)) return false;
            at = skip_whitespace(s, at);
            if (byte_at(s, at) != ',' || at + 1 >= s.size) break;
            at = skip_whitespace(s, at + 1);
        }
        if (byte_at(s, at) != '}' || at + 1 >= s.size) return false;
    }
    --s.depth;
    remember_outer(s, *offset, at + 1, count);
    *offset = at + 1;
    return true;
}

// One value at *offset (cJSON's order of tests); *offset moves past it.
bool value_at(Scan& s, size_t* offset) {
    const size_t at = *offset;
    const unsigned char c = byte_at(s, at);
    if ((c == 'n' && literal_at(s, at, "null")) || (c == 't' && literal_at(s, at, "true"))) {
        *offset = at + 4;
        return true;
    }
    if (c == 'f' && literal_at(s, at, "false")) {
        *offset = at + 5;
        return true;
    }
    if (at + 1 >= s.size) return false;
    size_t n = 0;
    if (c == '"') {
        n = plain_string(s, at);
        if (n == 0) n = leaf_by_cjson(s, at);
    } else if (c == '-' || is_digit(c)) {
        n = plain_number(s, at);
        if (n == 0) n = leaf_by_cjson(s, at);
    } else if (c == '[') {
        return array_at(s, offset);
    } else if (c == '{') {
        return object_at(s, offset);
    }
    if (n == 0) return false;
    *offset = at + n;
    return true;
}

bool g_out_of_memory = false;

void* watched_malloc(size_t size) {
    void* p = std::malloc(size);
    if (p == nullptr) g_out_of_memory = true;
    return p;
}

void watched_free(void* p) { std::free(p); }

// Runs `work` with cJSON's allocations watched; true when one failed.
template <typename Work>
bool watching_allocations(Work work) {
    g_out_of_memory = false;
    cJSON_Hooks hooks{watched_malloc, watched_free};
    cJSON_InitHooks(&hooks);
    work();
    cJSON_InitHooks(nullptr);
    return g_out_of_memory;
}

// --- Walking validated text ---

const char* skip_space(const char* p, const char* end) {
    while (p < end && json_space(static_cast<unsigned char>(*p))) ++p;
    return p;
}

const char* string_end(const char* p, const char* end) {
    for (++p; p < end && *p != '"'; ++p) {
        if (*p == '\\') ++p;
    }
    return p + 1;
}

// One past the container at `start`, counting its elements (or members) on
// the way; remembered for the next time it is asked for.
const char* container_end(const char* start, const char* end) {
    if (const KnownEnd* known = known_end(start, end)) return known->end;
    size_t depth = 0;
    size_t commas = 0;
    bool empty = true;
    for (const char* p = start; p < end; ++p) {
        const char c = *p;
        if (static_cast<unsigned char>(c) > 32 && depth == 1 && c != ']' && c != '}') empty = false;
        if (c == '"') {
            p = string_end(p, end) - 1;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) {
                remember_end(start, p + 1, end, empty ? 0 : commas + 1);
                return p + 1;
            }
        } else if (c == ',' && depth == 1) {
            ++commas;
        }
    }
    return end;
}

}  // namespace

JsonValidation json_text_validate(const char* text, size_t length) {
    JsonValidation result{JsonValidity::kInvalid, nullptr, nullptr};
    Scan s{reinterpret_cast<const unsigned char*>(text), length + 1, 0, false};
    forget_ends();
    size_t at = 0;
    // cJSON steps over a UTF-8 byte order mark at the start.
    if (s.size > 4 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) at = 3;
    at = skip_whitespace(s, at);
    const size_t root = at;
    bool valid = false;
    const bool out_of_memory = watching_allocations([&] { valid = value_at(s, &at); });
    if (out_of_memory) {
        forget_ends();
        result.validity = JsonValidity::kOutOfMemory;
        return result;
    }
    if (!valid || at > length) {
        forget_ends();
        return result;
    }
    result.validity = JsonValidity::kValid;
    result.root = text + root;
    result.value_end = text + at;
    // Values are walked within the root value, which ends here.
    for (size_t i = 0; i < g_outer_count; ++i) g_outer[i].bound = result.value_end;
    return result;
}

JsonKind json_kind(JsonValue v) {
    if (v.at == nullptr) return JsonKind::kAbsent;
    switch (*v.at) {
        case 'n':
            return JsonKind::kNull;
        case 'f':
            return JsonKind::kFalse;
        case 't':
            return JsonKind::kTrue;
        case '"':
            return JsonKind::kString;
        case '[':
            return JsonKind::kArray;
        case '{':
            return JsonKind::kObject;
        default:
            return JsonKind::kNumber;
    }
}

const char* json_value_end(JsonValue v) {
    const char* p = v.at;
    switch (json_kind(v)) {
        case JsonKind::kAbsent:
            return nullptr;
        case JsonKind::kNull:
        case JsonKind::kTrue:
            return p + 4;
        case JsonKind::kFalse:
            return p + 5;
        case JsonKind::kString:
            return string_end(p, v.end);
        case JsonKind::kArray:
        case JsonKind::kObject:
            return container_end(p, v.end);
        case JsonKind::kNumber:
            break;
    }
    while (p < v.end && static_cast<unsigned char>(*p) > 32 && *p != ',' && *p != ']' && *p != '}') ++p;
    return p;
}

JsonValue json_first(JsonValue array) {
    if (json_kind(array) != JsonKind::kArray) return {nullptr, array.end};
    const char* p = skip_space(array.at + 1, array.end);
    if (p >= array.end || *p == ']') return {nullptr, array.end};
    return {p, array.end};
}

JsonValue json_next(JsonValue element) {
    if (element.at == nullptr) return element;
    return json_next_after(element, json_value_end(element));
}

JsonValue json_next_after(JsonValue element, const char* element_end) {
    if (element.at == nullptr) return element;
    const char* p = skip_space(element_end, element.end);
    if (p >= element.end || *p != ',') return {nullptr, element.end};
    return {skip_space(p + 1, element.end), element.end};
}

size_t json_count(JsonValue array, size_t limit) {
    if (json_kind(array) == JsonKind::kArray) {
        const KnownEnd* known = known_end(array.at, array.end);
        if (known != nullptr && known->count != kUnknownCount) return known->count <= limit ? known->count : limit + 1;
    }
    size_t n = 0;
    for (JsonValue e = json_first(array); e.at != nullptr && n <= limit; e = json_next(e)) ++n;
    return n;
}

JsonMember json_first_member(JsonValue object) {
    JsonMember m{{nullptr, object.end}, {nullptr, object.end}, object.at};
    if (json_kind(object) != JsonKind::kObject) return m;
    const char* p = skip_space(object.at + 1, object.end);
    if (p >= object.end || *p != '"') {
        if (p < object.end) remember_end(object.at, p + 1, object.end, 0);
        return m;
    }
    m.name = {p, object.end};
    const char* colon = skip_space(string_end(p, object.end), object.end);
    m.value = {skip_space(colon + 1, object.end), object.end};
    return m;
}

JsonMember json_next_member(JsonMember member) {
    JsonMember m{{nullptr, member.value.end}, {nullptr, member.value.end}, member.object};
    if (member.value.at == nullptr) return m;
    const char* end = member.value.end;
    const char* p = skip_space(json_value_end(member.value), end);
    if (p >= end || *p != ',') {
        // The walk has reached the closing brace: the object ends after it.
        if (p < end) remember_end(member.object, p + 1, end, kUnknownCount);
        return m;
    }
    p = skip_space(p + 1, end);
    m.name = {p, end};
    const char* colon = skip_space(string_end(p, end), end);
    m.value = {skip_space(colon + 1, end), end};
    return m;
}

JsonValue json_member(JsonValue object, const char* name) {
    for (JsonMember m = json_first_member(object); m.name.at != nullptr; m = json_next_member(m)) {
        if (json_string_equals(m.name, name)) return m.value;
    }
    return {nullptr, object.end};
}

bool json_plain_integer(const char** p, const char* end, double* out) {
    const char* q = *p;
    const bool negative = q < end && *q == '-';
    if (negative) ++q;
    int64_t whole = 0;
    int digits = 0;
    for (; q < end && is_digit(static_cast<unsigned char>(*q)) && digits <= 15; ++q, ++digits) {
        whole = whole * 10 + (*q - '0');
    }
    if (digits == 0 || digits > 15) return false;
    const double magnitude = static_cast<double>(whole);
    *out = negative ? -magnitude : magnitude;
    *p = q;
    return true;
}

double json_number(JsonValue v) {
    // Most numbers of a replay are short integers: up to 15 digits are exact
    // in a double, so they are what strtod would make of them.
    const char* after = v.at;
    double whole = 0.0;
    if (json_plain_integer(&after, v.end, &whole) &&
        (after == v.end || !number_byte(static_cast<unsigned char>(*after)))) {
        return whole;
    }
    // Otherwise as cJSON reads a number: the bytes that may belong to one
    // (at most 63), the decimal point made the locale's, then strtod.
    char digits[64];
    const char point = std::localeconv()->decimal_point[0];
    size_t n = 0;
    for (const char* p = v.at; p < v.end && n < sizeof digits - 1 && number_byte(static_cast<unsigned char>(*p));
         ++p) {
        digits[n++] = *p == '.' ? point : *p;
    }
    digits[n] = '\0';
    return std::strtod(digits, nullptr);
}

bool json_string(JsonValue v, std::string* out, size_t cap, bool* longer) {
    out->clear();
    *longer = false;
    if (json_kind(v) != JsonKind::kString) return true;
    const char* close = string_end(v.at, v.end) - 1;
    const char* body = v.at + 1;
    if (std::memchr(body, '\\', static_cast<size_t>(close - body)) == nullptr) {
        const char* zero = static_cast<const char*>(std::memchr(body, '\0', static_cast<size_t>(close - body)));
        const size_t length = static_cast<size_t>((zero != nullptr ? zero : close) - body);
        out->assign(body, length < cap ? length : cap);
        *longer = length > cap;
        return true;
    }
    // Escapes are decoded by cJSON itself.
    cJSON* leaf = nullptr;
    const bool out_of_memory = watching_allocations([&] {
        leaf = cJSON_ParseWithLengthOpts(v.at, static_cast<size_t>(close + 1 - v.at), nullptr, false);
    });
    if (leaf == nullptr || out_of_memory) {
        cJSON_Delete(leaf);
        return !out_of_memory;
    }
    const size_t length = std::strlen(leaf->valuestring);
    out->assign(leaf->valuestring, length < cap ? length : cap);
    *longer = length > cap;
    cJSON_Delete(leaf);
    return true;
}

bool json_string_equals(JsonValue v, const char* text) {
    const size_t n = std::strlen(text);
    std::string s;
    bool longer = false;
    return json_string(v, &s, n + 1, &longer) && !longer && s == text;
}
